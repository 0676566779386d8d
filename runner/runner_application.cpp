/*
 * Guards event delivery: notify() wraps Qt's own delivery in deliverGuarded, which turns any
 * exception into a report instead of letting it leave the loop. Reports go to the handler set
 * through setErrorHandler, held in a function-local static, or to standard error when none is set.
 */
#include "runner_application.h"

#include <cstdio>
#include <exception>

namespace korvel::runner {

namespace {

RunnerApplication::ErrorHandler &errorHandler()
{
    static RunnerApplication::ErrorHandler handler;
    return handler;
}

// If the handler itself throws, the report falls back to standard error, so the error is still
// written and nothing escapes.
void report(const QString &error, const QString &where)
{
    if (const auto &handler = errorHandler()) {
        // The handler must not take the loop down either.
        try {
            handler(error, where);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "korvel: uncaught error (%s): %s\n", qPrintable(where), qPrintable(error));
    std::fflush(stderr);
}

} // namespace

RunnerApplication::RunnerApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void RunnerApplication::setErrorHandler(ErrorHandler handler)
{
    errorHandler() = std::move(handler);
}

QString RunnerApplication::describe(QObject *receiver, QEvent *event)
{
    // A QWidget named panel receiving event type 12 reads as "QWidget 'panel' handling event 12";
    // the type is printed as its number.
    QString text = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("no receiver");
    if (receiver && !receiver->objectName().isEmpty())
        text += QStringLiteral(" '") + receiver->objectName() + QLatin1Char('\'');
    if (event)
        text += QStringLiteral(" handling event ") + QString::number(int(event->type()));
    return text;
}

bool RunnerApplication::deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()), describe(receiver, event));
    } catch (...) {
        report(QStringLiteral("unknown error"), describe(receiver, event));
    }
    // Reached only after an exception; the event counts as not accepted.
    return false;
}

bool RunnerApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

} // namespace korvel::runner
