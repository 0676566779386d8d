#pragma once
// SIGTERM, SIGINT and SIGHUP (log-out, `kill`, Ctrl+C) become an orderly close on the event loop,
// so the app module flushes exactly as when the window is closed.
#include <QObject>

class QSocketNotifier;

namespace korvel::runner {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    bool isActive() const { return _notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier *_notifier = nullptr;
};

} // namespace korvel::runner
