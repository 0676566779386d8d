#include "print/webView/report_web_view.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QCoro/QCoroSignal>

#include "print/webView/report_page_engine.h"

// Qt's own setter of the process-wide OpenGL share context (exported by Qt GUI, declared only in
// its private headers); Qt WebEngine uses the same one.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace korvel {

namespace {

std::function<bool(const QUrl &)> &externalOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// The web view shares its OpenGL resources with the windows it is shown in, through the one share
// context Qt keeps for the process. Qt makes that context in the application's constructor when
// Qt::AA_ShareOpenGLContexts is set, which loads the OpenGL driver at every start; here it is made
// once, before the engine library (and with it Qt WebEngine) is loaded, and before any window
// has an OpenGL context of its own: widgets windows make one only for a web or Quick view.
void prepareShareContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    // A platform without OpenGL (offscreen without a display) fails here; the engine then draws
    // in software, as it does when Qt made the context at start and failed the same way.
    context->create();
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

struct EngineLibrary {
    CreateReportPageEngineFn create = nullptr;
    QString error;
};

const EngineLibrary &engineLibrary()
{
    static const EngineLibrary library = [] {
        prepareShareContext();
        EngineLibrary result;
        QLibrary module(QDir(moduleFolder()).filePath(QStringLiteral("korvel_report_view")));
        result.create = reinterpret_cast<CreateReportPageEngineFn>(module.resolve(kCreateReportPageEngineSymbol));
        if (!result.create)
            result.error = QStringLiteral("The report view cannot be loaded: ") + module.errorString();
        return result;
    }();
    return library;
}


} // namespace

ReportWebView::ReportWebView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const EngineLibrary &library = engineLibrary();
    if (!library.create) {
        _engineMissing = new QLabel(library.error, this);
        _engineMissing->setObjectName(QStringLiteral("reportEngineMissing"));
        _engineMissing->setWordWrap(true);
        _engineMissing->setAlignment(Qt::AlignCenter);
        _engineMissing->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(_engineMissing);
        return;
    }
    ReportPageEngine::Events events;
    events.loadStarted = [this] {
        _loading = true;
        emit loadingChanged(true);
    };
    events.loadFinished = [this](bool ok) {
        _loading = false;
        emit loadingChanged(false);
        if (!ok)
            emit loadFailed(url().toString() + QLatin1Char('\n') + tr("The page could not be loaded."));
        emit loaded(ok);
    };
    events.openExternal = [](const QUrl &url) { externalOpener()(url); };
    events.downloadRequested = [this](const QString &b, const QString &n, const QString &m) { emit downloadRequested(b, n, m); };
    events.pdfPrinted = [this](const QString &path, bool ok) { emit pdfPrinted(path, ok); };
    _engine = library.create(this, std::move(events));
    layout->addWidget(_engine->widget());
}

ReportWebView::~ReportWebView()
{
    // The engine reports to this object: it goes while this object is still whole.
    if (_engine)
        delete _engine->widget();
}

void ReportWebView::setExternalOpener(std::function<bool(const QUrl &)> opener) { externalOpener() = std::move(opener); }

void ReportWebView::failWithoutEngine()
{
    // As a page that failed to load, on the loop's next turn like the engine's own answer.
    QTimer::singleShot(0, this, [this] {
        emit loadFailed(_engineMissing->text());
        emit loaded(false);
    });
}

void ReportWebView::loadReport(const QUrl &url, const QString &accessToken)
{
    if (!_engine) {
        failWithoutEngine();
        return;
    }
    const QUrl origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    _engine->load(url, origin, accessToken.toLatin1());
}

void ReportWebView::showError(const QString &text)
{
    if (!_engine) {
        _engineMissing->setText(_engineMissing->text() + QStringLiteral("\n\n") + text);
        return;
    }
    _engine->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre>") +
                     text.toHtmlEscaped() + QStringLiteral("</pre></body></html>"));
}

void ReportWebView::runScript(const QString &script, std::function<void(const QVariant &)> done)
{
    if (!_engine) {
        if (done)
            done(QVariant());
        return;
    }
    _engine->runScript(script, std::move(done));
}

void ReportWebView::printWithDialog()
{
    if (_engine)
        _engine->printWithDialog();
}

QPageLayout ReportWebView::pageLayoutFor(const QString &paper)
{
    const bool landscape = paper.endsWith(QLatin1String("_landscape"));
    QPageSize size(QPageSize::A4);
    if (paper.startsWith(QLatin1String("a5")))
        size = QPageSize(QPageSize::A5);
    else if (paper == QLatin1String("thermal80"))
        size = QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("thermal80"));
    // The page's own style sheet sets the margins.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

QCoro::Task<bool> ReportWebView::printToPdf(QString filePath, QString paper)
{
    if (!_engine)
        co_return false;
    _engine->printToPdf(filePath, pageLayoutFor(paper));
    for (;;) {
        const auto result = co_await qCoro(this, &ReportWebView::pdfPrinted, std::chrono::seconds(60));
        if (!result)
            co_return false;
        const auto &[path, ok] = *result;
        if (QDir::cleanPath(path) == QDir::cleanPath(filePath))
            co_return ok;
    }
}

QUrl ReportWebView::url() const { return _engine ? _engine->url() : QUrl(); }

} // namespace korvel
