/*
 * Crash capture for the whole process. It keeps a single CatcherState holding both option sets, an
 * optional page hook, an optional clock and the last report time of each error text. Each error
 * source feeds reportUiError or reportPlatformError, which drop offline image failures, pass the
 * rest through fileReport's de-duplication, console print and report page, and log to ZvLogger.
 * The sources are the terminate handler, the host's event-loop hook, background tasks and screen
 * builders. Options are built lazily on first use when init was not called.
 */
#include "_core/handlers/catcher_handler.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "_core/handlers/catcher_views.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

struct CatcherState {
    CatcherOptions release;
    CatcherOptions debug;
    bool ready = false;
    std::function<void(const CatcherTexts &, const QString &)> page;
    std::function<qint64()> clock;
    // Entries are only added or cleared with the clock, never pruned, so it holds one entry per
    // distinct error text seen.
    QHash<QString, qint64> lastReported; // error text -> time of its last report
};

CatcherState &state()
{
    static CatcherState s;
    return s;
}

// The settable clock lets tests drive the repeat interval.
qint64 nowMs() { return state().clock ? state().clock() : QDateTime::currentMSecsSinceEpoch(); }

QHash<QString, CatcherTexts> pageTexts()
{
    const QString title = QStringLiteral("خطایی رخ داد");
    const QString description = QStringLiteral("خطایی در نمایش اطلاعات رخ داد ، لطفا با پشتیبانی تماس بگیرید.");
    // The English entry reuses the Persian title and description and differs only in its button
    // texts.
    return {{QStringLiteral("fa"), {title, description, QStringLiteral("تایید"), QStringLiteral("کنسل")}},
            {QStringLiteral("en"), {title, description, QStringLiteral("Accept"), QStringLiteral("Cancel")}}};
}

// The report page over the page in front. Posted, so a report filed while a screen is being
// built never opens a dialog in the middle of that build.
void showPage(const CatcherTexts &texts, const QString &trace)
{
    // A page hook set by tests or the root view takes over completely, and nothing is posted.
    if (state().page) {
        state().page(texts, trace);
        return;
    }
    // A non-widget application, such as a console or GUI-only one, shows no page.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [texts, trace] {
        QWidget *context = AppNavigator::root() ? AppNavigator::root()->currentPage() : nullptr;
        if (!context)
            context = QApplication::activeWindow();
        if (!context)
            return;
        // The close callback is built before the route exists, so it reaches the route through
        // this shared holder filled in just after.
        auto holder = std::make_shared<QPointer<ModalRoute>>();
        // Nothing is sent anywhere: Accept and Cancel both only close the page.
        auto *page = new CatcherReportPage(texts, trace, [holder](bool) {
            if (*holder)
                (*holder)->close();
        });
        *holder = openAppDialog(page, context, /*isDismissible=*/false);
    });
}

void onTerminate()
{
    // Called with no active exception, errorText yields "unknown error".
    const QString what = CatcherHandler::errorText(std::current_exception());
    ZvLogger::error(QStringLiteral("The app hit an unexpected error"), QStringLiteral("Crash"), what);
    std::abort();
}

} // namespace

void CatcherHandler::init()
{
    CatcherOptions common;
    common.texts = pageTexts();
    state().release = common;
    // The silent flags are read once here; later changes to the global settings do not reach these
    // copies.
    state().release.silent = KorvelGlobal::instance()->useReporterReleaseSilentMode();
    state().debug = common;
    state().debug.silent = KorvelGlobal::instance()->useReporterDebugSilentMode();
    state().debug.consoleHandler = true;
    state().ready = true;
}

const CatcherOptions &CatcherHandler::releaseOptions()
{
    if (!state().ready)
        init();
    return state().release;
}

const CatcherOptions &CatcherHandler::debugOptions()
{
    if (!state().ready)
        init();
    return state().debug;
}

const CatcherOptions &CatcherHandler::options()
{
#ifdef NDEBUG
    return releaseOptions();
#else
    return debugOptions();
#endif
}

void CatcherHandler::installErrorHooks(platform::HostServices *host)
{
    std::set_terminate(&onTerminate);
    if (host)
        host->setUncaughtErrorHandler([](const QString &error, const QString &where) {
            reportPlatformError(error, QStringLiteral("caught at the event loop: ") + where);
        });
}

namespace {

QCoro::Task<void> reportingFailure(QCoro::Task<void> task, QString what)
{
    QString error;
    try {
        // The report is filed after the catch block, using the copied text.
        co_await task;
        co_return;
    } catch (...) {
        error = CatcherHandler::errorText(std::current_exception());
    }
    CatcherHandler::reportPlatformError(error, QStringLiteral("in the background task ") + what);
}

} // namespace

QString CatcherHandler::errorText(std::exception_ptr e)
{
    if (!e)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void CatcherHandler::runInBackground(QCoro::Task<void> task, const QString &what)
{
    QCoro::Task<void> guarded = reportingFailure(std::move(task), what);
    // Hands the task to QCoro with the application as context, so it runs to its end with nobody
    // awaiting it and nothing done afterwards.
    QCoro::connect(std::move(guarded), QCoreApplication::instance(), [] {});
}

QWidget *CatcherHandler::errorView(const QString &details)
{
    const S &s = S::current();
    return new CatcherErrorView(s.somethingWentWrong(), s.contactSupport(), details);
}

QWidget *CatcherHandler::buildOrErrorView(const std::function<QWidget *()> &build, const QString &where)
{
    QString error;
    try {
        return build();
    } catch (...) {
        error = CatcherHandler::errorText(std::current_exception());
    }
    const QString details = error + QStringLiteral("\nwhile building ") + where;
    // Reported under the library name "widgets library", with the screen name in the details.
    reportUiError(error, QStringLiteral("widgets library"), details);
    return errorView(details);
}

bool CatcherHandler::_isOfflineNetworkSvg(const std::optional<QString> &error, const std::optional<QString> &stackTrace)
{
    if (!error || !stackTrace)
        return false;
    // Both texts must be present and both substrings must match.
    return error->contains(QLatin1String("SocketException")) && stackTrace->contains(QLatin1String("SvgNetworkLoader"));
}

void CatcherHandler::setReportPage(std::function<void(const CatcherTexts &, const QString &)> page)
{
    state().page = std::move(page);
}

void CatcherHandler::setClock(std::function<qint64()> msClock)
{
    state().clock = std::move(msClock);
    // Report times from the old clock would be meaningless under the new one, so the history is
    // cleared.
    state().lastReported.clear();
}

void CatcherHandler::fileReport(const QString &error, const std::optional<QString> &stackTrace)
{
    const CatcherOptions &opts = options();
    // The same error again within the interval is dropped.
    const qint64 now = nowMs();
    const auto last = state().lastReported.constFind(error);
    // With a 3000 ms interval, an error at 1000 and again at 3500 is dropped (2500 < 3000), and
    // again at 4500 is filed (3500 ≥ 3000), since a dropped repeat does not update its time.
    if (last != state().lastReported.constEnd() && now - *last < opts.repeatedReportIntervalMs)
        return;
    state().lastReported.insert(error, now);
    // Printed before the silent check, so a silent debug build still prints every accepted report.
    if (opts.consoleHandler)
        std::fprintf(stderr, "Crash: %s\n%s\n", error.toUtf8().constData(), stackTrace.value_or(QString()).toUtf8().constData());
    if (opts.silent)
        return;
    const QString lang = KorvelGlobal::instance()->appLocale();
    // An unknown language falls back to English texts; without a trace the error text itself is
    // shown.
    showPage(opts.texts.value(opts.texts.contains(lang) ? lang : QStringLiteral("en")), stackTrace.value_or(error));
}

void CatcherHandler::reportUiError(const QString &error, const QString &library, const std::optional<QString> &stackTrace)
{
    if (_isOfflineNetworkSvg(error, stackTrace))
        return;
    fileReport(error, stackTrace);
    // Logged even when fileReport dropped the report as a repeat; only the offline image case
    // skips the log.
    ZvLogger::error(QStringLiteral("A screen failed to build or update (") + library + QLatin1Char(')'),
                    QStringLiteral("Crash"), error, stackTrace);
}

void CatcherHandler::reportPlatformError(const QString &error, const std::optional<QString> &stackTrace)
{
    if (_isOfflineNetworkSvg(error, stackTrace))
        return;
    fileReport(error, stackTrace);
    ZvLogger::error(QStringLiteral("The app hit an unexpected error"), QStringLiteral("Crash"), error, stackTrace);
}

} // namespace korvel
