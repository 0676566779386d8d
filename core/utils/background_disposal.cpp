#include "utils/background_disposal.h"

#include <QThreadPool>

namespace korvel::background_disposal_detail {

namespace {
QThreadPool &pool()
{
    // One thread, so releases run one after another and never compete with each other. It is never
    // destroyed: a release still running when the process ends only frees memory.
    static QThreadPool *p = [] {
        auto *created = new QThreadPool();
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(5000);
        return created;
    }();
    return *p;
}
} // namespace

void post(std::function<void()> release)
{
    pool().start(std::move(release));
}

void waitForIdle() { pool().waitForDone(); }

} // namespace korvel::background_disposal_detail
