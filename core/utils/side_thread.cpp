/*
 * Keeps one helper thread, made on first use and joined when the process's statics are destroyed,
 * and hands it one job at a time. runSideBySide takes the caller lock without waiting, posts a
 * pointer to its job, runs its own half and then waits for the done flag and any captured
 * exception. Both handoffs pass through one mutex and one condition variable.
 */
#include "utils/side_thread.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace korvel {

namespace {

class SideThread {
public:
    static SideThread &instance()
    {
        static SideThread side;
        return side;
    }

    ~SideThread()
    {
        {
            const std::lock_guard lock(_mutex);
            _stop = true;
        }
        _changed.notify_all();
        _thread.join();
    }

    // Taken by a caller for the whole of its call.
    std::mutex taken;

    void start(const std::function<void()> &job)
    {
        {
            const std::lock_guard lock(_mutex);
            // Only a pointer is kept: the caller's function outlives the job because runSideBySide
            // reaches wait on every path after start, including when `here` throws.
            _job = &job;
            _done = false;
        }
        _changed.notify_all();
    }

    std::exception_ptr wait()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _done; });
        return std::exchange(_failure, nullptr);
    }

private:
    SideThread() : _thread([this] { run(); }) {}

    void run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _changed.wait(lock, [this] { return _job || _stop; });
            if (!_job)
                return;
            const std::function<void()> *job = std::exchange(_job, nullptr);
            // The job runs unlocked so the caller can enter wait meanwhile; its exception is
            // recorded under the lock again.
            lock.unlock();
            std::exception_ptr failure;
            try {
                (*job)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            _failure = failure;
            _done = true;
            _changed.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    const std::function<void()> *_job = nullptr;
    bool _done = true;
    bool _stop = false;
    std::exception_ptr _failure;
    std::thread _thread; // last: it starts once everything above is made
};

} // namespace

void runSideBySide(const std::function<void()> &beside, const std::function<void()> &here)
{
    if (std::thread::hardware_concurrency() < 2) {
        here();
        beside();
        return;
    }
    SideThread &side = SideThread::instance();
    // try_to_lock instead of waiting: a second caller, or a nested call made from inside `beside`
    // on the helper, would block for good on this lock; it runs both parts on its own thread
    // instead.
    std::unique_lock taken(side.taken, std::try_to_lock);
    if (!taken.owns_lock()) {
        here();
        beside();
        return;
    }
    side.start(beside);
    std::exception_ptr hereFailure;
    try {
        here();
    } catch (...) {
        hereFailure = std::current_exception();
    }
    const std::exception_ptr besideFailure = side.wait();
    if (hereFailure)
        std::rethrow_exception(hereFailure);
    if (besideFailure)
        std::rethrow_exception(besideFailure);
}

} // namespace korvel
