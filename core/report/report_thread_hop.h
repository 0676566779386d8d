#pragma once
// The report server's threads ask the window's thread for what lives there (the mounted workspace,
// the live settings, the network client): the work is queued to an object of that thread and the
// server's thread waits for its result, at most for a while, and not at all once the server stops.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace korvel {

class ReportThreadHop {
public:
    // `context` is the object whose thread does the work; none: the application object.
    explicit ReportThreadHop(QObject *context = nullptr) : _context(context), _state(std::make_shared<State>()) {}

    // Runs start(done) on the context's thread; start (or what it starts) calls done once, from
    // that thread, with the result. Nothing when the result did not come within the timeout or the
    // hop was cancelled. Called on the context's own thread, start runs at once and must finish
    // there and then.
    template <typename T>
    std::optional<T> call(std::function<void(std::function<void(T)>)> start, std::chrono::milliseconds timeout) const
    {
        struct Slot {
            std::optional<T> value;
        };
        auto slot = std::make_shared<Slot>();
        auto state = _state;
        auto done = [slot, state](T value) {
            std::lock_guard lock(state->mutex);
            slot->value = std::move(value);
            state->changed.notify_all();
        };
        QObject *context = _context ? _context.data() : QCoreApplication::instance();
        if (!context || context->thread() == QThread::currentThread()) {
            start(done);
            std::lock_guard lock(state->mutex);
            return std::move(slot->value);
        }
        {
            std::lock_guard lock(state->mutex);
            if (state->cancelled)
                return std::nullopt;
        }
        QMetaObject::invokeMethod(context, [start = std::move(start), done] { start(done); }, Qt::QueuedConnection);
        std::unique_lock lock(state->mutex);
        state->changed.wait_for(lock, timeout, [&] { return slot->value.has_value() || state->cancelled; });
        return std::move(slot->value);
    }

    // Wakes every waiting call with nothing; later calls return nothing at once until resume().
    void cancel()
    {
        std::lock_guard lock(_state->mutex);
        _state->cancelled = true;
        _state->changed.notify_all();
    }
    void resume()
    {
        std::lock_guard lock(_state->mutex);
        _state->cancelled = false;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool cancelled = false;
    };
    QPointer<QObject> _context;
    std::shared_ptr<State> _state;
};

} // namespace korvel
