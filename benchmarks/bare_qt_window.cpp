// The yardstick of the start-up benchmark: a bare Qt Widgets window of the main window's size with
// one line of text. With KORVEL_RUNNER_TRACE set it prints "first frame <microseconds since the
// epoch>" once the window is exposed and painted, as korvel does, and runs until it is terminated.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWindow *window) : _window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Expose && _window->isExposed() && !_seen) {
            _seen = true;
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("bare-window: first frame %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    QWindow *_window;
    bool _seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setCentralWidget(new QLabel(QStringLiteral("A bare Qt Widgets window"), &window));
    window.move(10, 10);
    window.resize(1280, 720);
    window.winId();
    if (!qEnvironmentVariableIsEmpty("KORVEL_RUNNER_TRACE"))
        new FirstFrame(window.windowHandle());
    window.show();
    return app.exec();
}
