#pragma once
// The runner's application object. Every event goes through notify(); an exception that escapes
// an event handler, a timer or a queued call is caught there instead of ending the process, and
// handed to the app module's handler (or written to standard error before there is one).
#include <QApplication>
#include <functional>

namespace korvel::runner {

class RunnerApplication final : public QApplication {
public:
    using ErrorHandler = std::function<void(const QString &error, const QString &where)>;

    RunnerApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    static void setErrorHandler(ErrorHandler handler);

    // One delivery under the guard: `deliver` runs, and what it throws is reported and counted as
    // handled (the event then reads as not taken). Public so the guard can be checked on its own.
    static bool deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver);
    // "<class> '<object name>' handling event <type number>", for the report.
    static QString describe(QObject *receiver, QEvent *event);
};

} // namespace korvel::runner
