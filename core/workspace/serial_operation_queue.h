#pragma once
// Runs asynchronous operations one at a time, in the order they were asked for. An operation
// starts when the one before it has finished, whether that one succeeded or failed; each caller
// receives only its own operation's value or error.
#include <QObject>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace korvel {

namespace detail {
// One place in the queue; the next operation waits for its finished() signal.
class SerialTurn : public QObject {
    Q_OBJECT
public:
    bool done = false;
signals:
    void finished();
};
} // namespace detail

class SerialOperationQueue {
public:
    // Queues op and completes with its outcome. The operation must not enqueue into the same
    // queue and wait for it: that would wait for itself.
    template <typename T>
    QCoro::Task<T> enqueue(std::function<QCoro::Task<T>()> op)
    {
        std::shared_ptr<detail::SerialTurn> previous = _tail;
        auto mine = std::make_shared<detail::SerialTurn>();
        _tail = mine;
        ++_pending;

        if (previous && !previous->done)
            co_await qCoro(previous.get(), &detail::SerialTurn::finished);

        std::exception_ptr error;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await op();
            } catch (...) {
                error = std::current_exception();
            }
            finish(mine);
            if (error)
                std::rethrow_exception(error);
        } else {
            std::optional<T> value;
            try {
                value.emplace(co_await op());
            } catch (...) {
                error = std::current_exception();
            }
            finish(mine);
            if (error)
                std::rethrow_exception(error);
            co_return std::move(*value);
        }
    }

    // Operations queued or running.
    int pending() const { return _pending; }

private:
    void finish(const std::shared_ptr<detail::SerialTurn> &turn);

    std::shared_ptr<detail::SerialTurn> _tail;
    int _pending = 0;
};

} // namespace korvel
