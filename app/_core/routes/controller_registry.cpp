#include "_core/routes/controller_registry.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <deque>
#include <new>

namespace korvel {

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

void ControllerRegistry::quarantine(void *memory)
{
    // Never destroyed: controllers released while the process exits still come through here.
    static auto *held = new std::deque<void *>();
    constexpr std::size_t keep = 16;
    held->push_back(memory);
    while (held->size() > keep) {
        ::operator delete(held->front());
        held->pop_front();
    }
}

void ControllerRegistry::deleteAll()
{
    // Instances are released after the map no longer holds them, so a controller whose
    // destructor looks something up finds a consistent registry.
    QList<std::shared_ptr<void>> dropped;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.permanent) {
            ++it;
            continue;
        }
        dropped.append(it->second.instance);
        it = _entries.erase(it);
    }
    for (auto &instance : _released)
        dropped.append(std::move(instance));
    _released.clear();
    dropped.clear();
}

void ControllerRegistry::release(std::shared_ptr<void> instance)
{
    if (!instance)
        return;
    if (!QCoreApplication::instance()) {
        instance.reset();
        return;
    }
    const bool scheduled = !_released.empty();
    _released.push_back(std::move(instance));
    if (scheduled)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        std::vector<std::shared_ptr<void>> done;
        done.swap(_released);
        done.clear();
    });
}

} // namespace korvel
