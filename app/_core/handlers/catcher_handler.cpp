#include "_core/handlers/catcher_handler.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "global/korvel_global.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

struct CatcherState {
    CatcherOptions release;
    CatcherOptions debug;
    bool ready = false;
    std::function<void(const CatcherTexts &, const QString &)> page;
    std::function<qint64()> clock;
    QHash<QString, qint64> lastReported; // error text -> time of its last report
};

CatcherState &state()
{
    static CatcherState s;
    return s;
}

qint64 nowMs() { return state().clock ? state().clock() : QDateTime::currentMSecsSinceEpoch(); }

QHash<QString, CatcherTexts> pageTexts()
{
    const QString title = QStringLiteral("خطایی رخ داد");
    const QString description = QStringLiteral("خطایی در نمایش اطلاعات رخ داد ، لطفا با پشتیبانی تماس بگیرید.");
    return {{QStringLiteral("fa"), {title, description, QStringLiteral("تایید"), QStringLiteral("کنسل")}},
            {QStringLiteral("en"), {title, description, QStringLiteral("Accept"), QStringLiteral("Cancel")}}};
}

void showPage(const CatcherTexts &texts, const QString &trace)
{
    if (state().page) {
        state().page(texts, trace);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::Critical, texts.pageTitle, texts.pageDescription, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setDetailedText(trace);
    box.addButton(texts.accept, QMessageBox::AcceptRole);
    box.addButton(texts.cancel, QMessageBox::RejectRole);
    box.exec();
}

void onTerminate()
{
    QString what = QStringLiteral("unknown error");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    ZvLogger::error(QStringLiteral("The app hit an unexpected error"), QStringLiteral("Crash"), what);
    std::abort();
}

} // namespace

void CatcherHandler::init()
{
    CatcherOptions common;
    common.texts = pageTexts();
    state().release = common;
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

void CatcherHandler::installErrorHooks() { std::set_terminate(&onTerminate); }

bool CatcherHandler::_isOfflineNetworkSvg(const std::optional<QString> &error, const std::optional<QString> &stackTrace)
{
    if (!error || !stackTrace)
        return false;
    return error->contains(QLatin1String("SocketException")) && stackTrace->contains(QLatin1String("SvgNetworkLoader"));
}

void CatcherHandler::setReportPage(std::function<void(const CatcherTexts &, const QString &)> page)
{
    state().page = std::move(page);
}

void CatcherHandler::setClock(std::function<qint64()> msClock)
{
    state().clock = std::move(msClock);
    state().lastReported.clear();
}

void CatcherHandler::fileReport(const QString &error, const std::optional<QString> &stackTrace)
{
    const CatcherOptions &opts = options();
    // The same error again within the interval is dropped.
    const qint64 now = nowMs();
    const auto last = state().lastReported.constFind(error);
    if (last != state().lastReported.constEnd() && now - *last < opts.repeatedReportIntervalMs)
        return;
    state().lastReported.insert(error, now);
    if (opts.consoleHandler)
        std::fprintf(stderr, "Crash: %s\n%s\n", error.toUtf8().constData(), stackTrace.value_or(QString()).toUtf8().constData());
    if (opts.silent)
        return;
    const QString lang = KorvelGlobal::instance()->appLocale();
    showPage(opts.texts.value(opts.texts.contains(lang) ? lang : QStringLiteral("en")), stackTrace.value_or(error));
}

void CatcherHandler::reportUiError(const QString &error, const QString &library, const std::optional<QString> &stackTrace)
{
    if (_isOfflineNetworkSvg(error, stackTrace))
        return;
    fileReport(error, stackTrace);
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
