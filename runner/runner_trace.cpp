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
    explicit FirstFrameWatch(QWindow *window) : QObject(window), _window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Expose && _window->isExposed() && !_seen) {
            _seen = true;
            // The expose paints the window before the loop turns again: the line follows the frame.
            QTimer::singleShot(0, this, [this] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                trace(QStringLiteral("first frame %1")
                          .arg(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                deleteLater();
            });
        }
        return false;
    }

private:
    QWindow *_window;
    bool _seen = false;
};

} // namespace

void traceFirstFrame(QWidget *window)
{
    if (!traceEnabled() || !window->windowHandle())
        return;
    new FirstFrameWatch(window->windowHandle());
}

} // namespace korvel::runner
