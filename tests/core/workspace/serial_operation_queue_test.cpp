// The manager's operation queue: one operation at a time, in arrival order, each caller getting
// its own outcome, a failure not stopping the next.
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

#include "workspace/serial_operation_queue.h"

using namespace korvel;
using namespace std::chrono_literals;

namespace {
QCoro::Task<void> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Collects the outcome of a queued operation without awaiting it at once.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, QStringList *log, QString name)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            log->append(name + ":ok");
        } else {
            const T value = co_await task;
            log->append(name + ":" + QString::number(value));
        }
    } catch (const std::exception &e) {
        log->append(name + ":error " + QString::fromUtf8(e.what()));
    }
}
} // namespace

TEST(SerialOperationQueueTest, RunsOneAtATimeInArrivalOrderAndIsolatesFailures)
{
    SerialOperationQueue queue;
    QStringList events;
    QStringList outcomes;
    int running = 0;
    int maxRunning = 0;

    auto op = [&](QString name, int ms, bool failing) {
        return [&, name, ms, failing]() -> QCoro::Task<int> {
            return [](QString n, int t, bool f, QStringList *ev, int *run, int *maxRun) -> QCoro::Task<int> {
                ev->append(n + " start");
                *maxRun = std::max(*maxRun, ++*run);
                co_await sleepMs(t);
                --*run;
                ev->append(n + " end");
                if (f)
                    throw std::runtime_error("boom " + n.toStdString());
                co_return int(n.size());
            }(name, ms, failing, &events, &running, &maxRunning);
        };
    };

    // The slow first operation must not be overtaken by the quick later ones.
    auto a = collect(queue.enqueue<int>(op("a", 40, false)), &outcomes, "a");
    auto b = collect(queue.enqueue<int>(op("bb", 5, true)), &outcomes, "bb");
    auto c = collect(queue.enqueue<int>(op("ccc", 1, false)), &outcomes, "ccc");
    EXPECT_EQ(queue.pending(), 3);
    QCoro::waitFor(std::move(c));
    QCoro::waitFor(std::move(a));
    QCoro::waitFor(std::move(b));

    EXPECT_EQ(events, (QStringList{"a start", "a end", "bb start", "bb end", "ccc start", "ccc end"}));
    EXPECT_EQ(maxRunning, 1);
    EXPECT_EQ(outcomes, (QStringList{"a:1", "bb:error boom bb", "ccc:3"}));
    EXPECT_EQ(queue.pending(), 0);
}

TEST(SerialOperationQueueTest, AnOperationQueuedAfterAllFinishedStartsAtOnce)
{
    SerialOperationQueue queue;
    QCoro::waitFor(queue.enqueue<void>([]() -> QCoro::Task<void> { co_return; }));
    bool ran = false;
    auto task = queue.enqueue<void>([&ran]() -> QCoro::Task<void> {
        ran = true;
        co_return;
    });
    EXPECT_TRUE(ran); // no trip through the event loop needed
    QCoro::waitFor(std::move(task));
}
