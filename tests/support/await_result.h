#pragma once
// Runs the event loop until a task has finished and gives its result or rethrows its exception,
// also for tasks that finish before the first suspension (where a nested loop that quits on
// completion would wait for ever). A task still running after timeoutMs throws.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace korvel::test {

template <typename T>
T awaitResult(QCoro::Task<T> task, int timeoutMs = 30000)
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> out{};
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                out.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    QCoro::Task<void> running = wrapper();
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out);
}

} // namespace korvel::test
