/*
 * Writes trace lines to standard output when KORVEL_RUNNER_TRACE is non-empty, and watches a
 * window for its first paint. FirstFrameWatch filters the native window's events. When an expose
 * leaves the window exposed, it queues a zero-delay call to fire(), which runs the callback,
 * removes the filter and deletes the watch. afterFirstFrame adds a limit timer that calls the same
 * fire(), so whichever comes first wins. traceFirstFrame uses a watch alone to log the time.
 */
#include "runner_trace.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

namespace korvel::runner {

bool traceEnabled()
{
    return !qEnvironmentVariableIsEmpty("KORVEL_RUNNER_TRACE");
}

void trace(const QString &line)
{
    if (!traceEnabled())
        return;
    std::fprintf(stdout, "korvel-runner: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

namespace {

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWindow *window, std::function<void()> then) : QObject(window), _window(window), _then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Expose && _window->isExposed())
            // The expose paints the window before the loop turns again: this follows the frame.
            QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

    void fire()
    {
        // Several exposes and the limit timer can each reach fire(); the flag lets the callback
        // run only once.
        if (_done)
            return;
        _done = true;
        _window->removeEventFilter(this);
        _then();
        deleteLater();
    }

private:
    QWindow *_window;
    std::function<void()> _then;
    bool _done = false;
};

} // namespace

void afterFirstFrame(QWidget *window, std::function<void()> then, int limitMs)
{
    QWindow *handle = window->windowHandle();
    // Without a native window no expose can be seen, so the callback simply waits out the full
    // limit.
    if (!handle) {
        QTimer::singleShot(limitMs, window, std::move(then));
        return;
    }
    auto *watch = new FirstFrameWatch(handle, std::move(then));
    QTimer::singleShot(limitMs, watch, [watch] { watch->fire(); });
}

void traceFirstFrame(QWidget *window)
{
    if (!traceEnabled() || !window->windowHandle())
        return;
    new FirstFrameWatch(window->windowHandle(), [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        trace(QStringLiteral("first frame %1").arg(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    });
}

} // namespace korvel::runner
