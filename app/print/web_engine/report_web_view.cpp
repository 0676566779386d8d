/*
 * A Qt WebEngine preview widget that navigates only to the origin of the URL given to loadReport,
 * and to data: and about: URLs, adding the access token as an X-Report-Token header to requests
 * for that origin. Main-frame http(s) links to anywhere else go to a shared external opener. Files
 * leave the page only through the "korvelBridge" channel object, whose downloadFile emits
 * downloadRequested; the page's own downloads, permission requests and bad certificates are all
 * refused. Load start and end emit loadingChanged, and a finished load emits loadFailed on
 * failure, then loaded. printToPdf starts a PDF print and waits for the pdfPrinted signal carrying
 * its own path.
 */
#include "print/web_engine/report_web_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QCoro/QCoroSignal>

namespace korvel {

namespace {

// A function-local static shared by every ReportWebView, so setExternalOpener changes it for all
// views, open ones included; the bool it returns is ignored here.
std::function<bool(const QUrl &)> &externalOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

class TokenInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    QUrl origin;
    QByteArray token;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!token.isEmpty() && origin.isValid() && sameOrigin(info.requestUrl(), origin))
            info.setHttpHeader("X-Report-Token", token);
    }
};

class ReportPage : public QWebEnginePage {
public:
    ReportPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}
    QUrl origin;

protected:
    // Runs for frames as well as the main frame; data: and about: are let through so inline
    // documents such as about:blank frames can load.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about"))
            return true;
        if (origin.isValid() && sameOrigin(url, origin))
            return true;
        // Everything else leaves the preview: http(s) links open in the system browser.
        if (isMainFrame && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            externalOpener()(url);
        // Blocks every other navigation inside the preview; a non-main-frame http(s) link is
        // dropped without being opened.
        return false;
    }
    // Refuses every new window the page asks for, such as target=_blank links.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

// The page's side of "downloadFile".
class PageBridge : public QObject {
    Q_OBJECT
public:
    explicit PageBridge(ReportWebView *view) : _view(view) {}
    // The page calls window.korvelBridge.downloadFile({base64, filename, mimeType}); note the key
    // is "filename" in lower case.
    Q_INVOKABLE void downloadFile(const QVariant &argument)
    {
        const QVariantMap m = argument.toMap();
        for (const char *key : {"base64", "filename", "mimeType"})
            if (!m.contains(QLatin1String(key)) || m.value(QLatin1String(key)).typeId() != QMetaType::QString)
                return; // not the three strings: nothing is cached or saved
        // Emitted on the view, so listeners connect to ReportWebView and never see the bridge.
        emit _view->downloadRequested(m.value(QStringLiteral("base64")).toString(), m.value(QStringLiteral("filename")).toString(),
                                      m.value(QStringLiteral("mimeType")).toString());
    }

private:
    ReportWebView *_view;
};

} // namespace

// The engine objects; the profile, channel and bridge are parented to the widget, while the view
// and page are deleted explicitly in the destructor.
class ReportWebView::Private {
public:
    QWebEngineProfile *profile = nullptr;
    TokenInterceptor interceptor;
    ReportPage *page = nullptr;
    QWebEngineView *view = nullptr;
    QWebChannel *channel = nullptr;
    PageBridge *bridge = nullptr;
};

ReportWebView::ReportWebView(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // A profile of its own, kept in memory: no cookies, cache or history survive the preview.
    d->profile = new QWebEngineProfile(this);
    // Every request of this profile passes through the interceptor, which reads origin and token
    // afresh for each request.
    d->profile->setUrlRequestInterceptor(&d->interceptor);
    d->page = new ReportPage(d->profile, this);
    d->view = new QWebEngineView(this);
    d->view->setPage(d->page);
    // Paper colour under the page until its first frame, never the compositor's black.
    d->page->setBackgroundColor(Qt::white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);

    QWebEngineSettings *s = d->page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    d->channel = new QWebChannel(this);
    d->bridge = new PageBridge(this);
    // The PageBridge constructor takes no parent, so the widget is made its owner here.
    d->bridge->setParent(this);
    // This name must match the one the injected script reads from c.objects.
    d->channel->registerObject(QStringLiteral("korvelBridge"), d->bridge);
    d->page->setWebChannel(d->channel);
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelJs.open(QIODevice::ReadOnly)) {
        QWebEngineScript script;
        script.setName(QStringLiteral("korvelChannel"));
        script.setSourceCode(QString::fromUtf8(channelJs.readAll()) +
                             QStringLiteral("\nnew QWebChannel(qt.webChannelTransport, function (c) { window.korvelBridge = c.objects.korvelBridge; });"));
        // Injected at document creation in the main world, so each new document sets up
        // window.korvelBridge; if the resource cannot be opened, no page can reach downloadFile.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        d->page->scripts().insert(script);
    }

    connect(d->page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                d->page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(d->page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
        auto e = error;
        // The signal passes a const reference and rejectCertificate is non-const, hence the copy.
        e.rejectCertificate();
    });
    connect(d->profile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest *download) {
        download->cancel(); // files leave the page only through the export path
    });
    connect(d->page, &QWebEnginePage::loadStarted, this, [this] {
        _loading = true;
        emit loadingChanged(true);
    });
    // Order for listeners: loadingChanged(false), then loadFailed on failure only, then loaded in
    // both cases.
    connect(d->page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        _loading = false;
        emit loadingChanged(false);
        if (!ok)
            emit loadFailed(d->page->url().toString() + QLatin1Char('\n') + tr("The page could not be loaded."));
        emit loaded(ok);
    });
    // A page calling window.print() gets the same dialog as the app's print action.
    connect(d->view, &QWebEngineView::printRequested, this, &ReportWebView::printWithDialog);
    // Fires for every PDF print of the page, from the dialog's file output as well as from
    // printToPdf.
    connect(d->page, &QWebEnginePage::pdfPrintingFinished, this, &ReportWebView::pdfPrinted);
}

// The view goes before the page it shows, and the page before the profile, which is deleted later
// as a child of the widget.
ReportWebView::~ReportWebView()
{
    // The page must go before its profile.
    delete d->view;
    d->view = nullptr;
    delete d->page;
    d->page = nullptr;
}

void ReportWebView::setExternalOpener(std::function<bool(const QUrl &)> opener) { externalOpener() = std::move(opener); }

void ReportWebView::loadReport(const QUrl &url, const QString &accessToken)
{
    QUrl origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    d->interceptor.origin = origin;
    // toLatin1 turns characters outside Latin-1 into '?'.
    d->interceptor.token = accessToken.toLatin1();
    d->page->origin = origin;
    d->page->load(url);
}

// Escaped inside <pre> so markup in the message shows as text and its line breaks are kept.
void ReportWebView::showError(const QString &text)
{
    d->page->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre>") +
                     text.toHtmlEscaped() + QStringLiteral("</pre></body></html>"));
}

void ReportWebView::runScript(const QString &script, std::function<void(const QVariant &)> done)
{
    d->page->runJavaScript(script, [done](const QVariant &v) {
        if (done)
            done(v);
    });
}

void ReportWebView::printWithDialog()
{
    // On the heap because view->print is asynchronous; it is freed on cancel, after a PDF file
    // print, or when printFinished fires once.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return;
    }
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // Printing to a file goes through the browser's own PDF output: the printer path would
        // rasterise the page into one picture per sheet.
        d->page->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
        delete printer;
        return;
    }
    connect(d->view, &QWebEngineView::printFinished, this, [printer](bool) { delete printer; }, Qt::SingleShotConnection);
    d->view->print(printer);
}

// "a5…" gives A5, exactly "thermal80" gives 80×297 mm, anything else A4; a "_landscape" suffix
// turns it; e.g. "thermal80_landscape" is A4 landscape, since the thermal match is exact.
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

// Parameters are taken by value because the coroutine outlives the caller's arguments.
QCoro::Task<bool> ReportWebView::printToPdf(QString filePath, QString paper)
{
    d->page->printToPdf(filePath, pageLayoutFor(paper));
    for (;;) {
        const auto result = co_await qCoro(this, &ReportWebView::pdfPrinted, std::chrono::seconds(60));
        // An empty result means no pdfPrinted came within 60 s.
        if (!result)
            co_return false;
        const auto &[path, ok] = *result;
        // Other prints of the page may finish first and are skipped; each wait gets a fresh 60 s,
        // so the whole call can take longer.
        if (QDir::cleanPath(path) == QDir::cleanPath(filePath))
            co_return ok;
    }
}

QUrl ReportWebView::url() const { return d->page->url(); }

} // namespace korvel

#include "report_web_view.moc"
