// The report preview's web engine (Qt WebEngine), built into the library korvel_report_view that
// the app module loads with the first preview: it loads pages only from the local report server,
// adding the render's token to every request there; other links are handed back to be opened in
// the system browser (http and https only); permission requests and bad certificates are refused;
// the page's own downloads are cancelled, files come back only through "downloadFile".
//
// A report page is loaded out of sight and shown once it has loaded, in the fonts it names: while
// it is hidden the engine draws no frames, so a long report is not laid out again and again as it
// is parsed, and the faces of the page's own font families are fetched once it is parsed; it is
// shown when they are in, so its first frame is in them and no late font lays it out anew.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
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

#include "print/webView/report_page_engine.h"

namespace korvel {

namespace {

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
    ReportPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> openExternal, QObject *parent)
        : QWebEnginePage(profile, parent), _openExternal(std::move(openExternal))
    {
    }
    QUrl origin;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about"))
            return true;
        if (origin.isValid() && sameOrigin(url, origin))
            return true;
        // Everything else leaves the preview: http(s) links open in the system browser.
        if (isMainFrame && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            _openExternal(url);
        return false;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    std::function<void(const QUrl &)> _openExternal;
};

// The page's side of "downloadFile".
class PageBridge : public QObject {
    Q_OBJECT
public:
    explicit PageBridge(std::function<void(const QString &, const QString &, const QString &)> deliver, QObject *parent)
        : QObject(parent), _deliver(std::move(deliver))
    {
    }
    Q_INVOKABLE void downloadFile(const QVariant &argument)
    {
        const QVariantMap m = argument.toMap();
        for (const char *key : {"base64", "filename", "mimeType"})
            if (!m.contains(QLatin1String(key)) || m.value(QLatin1String(key)).typeId() != QMetaType::QString)
                return; // not the three strings: nothing is cached or saved
        _deliver(m.value(QStringLiteral("base64")).toString(), m.value(QStringLiteral("filename")).toString(),
                 m.value(QStringLiteral("mimeType")).toString());
    }

private:
    std::function<void(const QString &, const QString &, const QString &)> _deliver;
};

class ReportPageEngineView : public QWidget, public ReportPageEngine {
public:
    ReportPageEngineView(QWidget *parent, Events events) : QWidget(parent), _events(std::move(events))
    {
        // A profile of its own, kept in memory: no cookies, cache or history survive the preview.
        _profile = new QWebEngineProfile(this);
        _profile->setUrlRequestInterceptor(&_interceptor);
        _page = new ReportPage(_profile, [this](const QUrl &url) { _events.openExternal(url); }, this);
        _view = new QWebEngineView(this);
        _view->setPage(_page);
        // Paper colour under the page until its first frame, never the compositor's black.
        _page->setBackgroundColor(Qt::white);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(_view);

        QWebEngineSettings *s = _page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);

        auto *channel = new QWebChannel(this);
        channel->registerObject(QStringLiteral("korvelBridge"),
                                new PageBridge([this](const QString &b, const QString &n, const QString &m) {
                                    _events.downloadRequested(b, n, m);
                                }, this));
        _page->setWebChannel(channel);
        QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (channelJs.open(QIODevice::ReadOnly)) {
            QWebEngineScript script;
            script.setName(QStringLiteral("korvelChannel"));
            script.setSourceCode(QString::fromUtf8(channelJs.readAll()) +
                                 QStringLiteral("\nnew QWebChannel(qt.webChannelTransport, function (c) { window.korvelBridge = c.objects.korvelBridge; });"));
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setWorldId(QWebEngineScript::MainWorld);
            _page->scripts().insert(script);
        }

        // In a world of its own: the page's scripts and its DOM (what the HTML export saves) see
        // nothing of it.
        QWebEngineScript fonts;
        fonts.setName(QStringLiteral("korvelPageFonts"));
        // Asked for at DOMContentLoaded, not sooner through a mutation watcher on the root: once a
        // document has had a watcher for its children, the engine checks every node the parser
        // inserts for watchers up its ancestors, and a report of 5000 groups parsed some 0.8 s
        // slower. Faces asked for this late can still be loading when the load ends; the view is
        // shown once they are in (see showOnceFontsAreIn).
        fonts.setSourceCode(QStringLiteral(R"(document.addEventListener('DOMContentLoaded', function () {
  if (!document.body) return;
  var unquote = function (name) { return name.trim().replace(/^["']|["']$/g, '').toLowerCase(); };
  var families = getComputedStyle(document.body).fontFamily.split(',').map(unquote);
  document.fonts.forEach(function (face) {
    if (face.status === 'unloaded' && families.indexOf(unquote(face.family)) >= 0) face.load().catch(function () {});
  });
});)"));
        fonts.setInjectionPoint(QWebEngineScript::DocumentCreation);
        fonts.setWorldId(QWebEngineScript::ApplicationWorld);
        _page->scripts().insert(fonts);

        connect(_page, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    _page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(_page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
            auto e = error;
            e.rejectCertificate();
        });
        connect(_profile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest *download) {
            download->cancel(); // files leave the page only through the export path
        });
        connect(_page, &QWebEnginePage::loadStarted, this, [this] {
            ++_loadSerial;
            _events.loadStarted();
        });
        connect(_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (ok)
                showOnceFontsAreIn(_loadSerial, QDeadlineTimer(kFontWaitMs));
            else
                finishLoad(false);
        });
        connect(_view, &QWebEngineView::printRequested, this, [this] { printWithDialog(); });
        connect(_page, &QWebEnginePage::pdfPrintingFinished, this,
                [this](const QString &path, bool ok) { _events.pdfPrinted(path, ok); });
    }

    ~ReportPageEngineView() override
    {
        _closing = true; // a font poll the page answers as it goes ends here
        // Nothing more reaches the preview, and the page goes before its profile.
        disconnect(_page, nullptr, this, nullptr);
        disconnect(_view, nullptr, this, nullptr);
        delete _view;
        delete _page;
        _profile->setUrlRequestInterceptor(nullptr);
    }

    QWidget *widget() override { return this; }

    void load(const QUrl &url, const QUrl &origin, const QByteArray &token) override
    {
        _interceptor.origin = origin;
        _interceptor.token = token;
        _page->origin = origin;
        ++_loadSerial; // a font poll of the page before ends without showing anything
        _page->load(url);
        // Until it has loaded: no frames while it is parsed. (After the call: a load it cuts short
        // may report its end at once, and that end shows the view.)
        _view->setVisible(false);
    }

    void setHtml(const QString &html) override
    {
        ++_loadSerial;
        _page->setHtml(html);
    }

    void runScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        _page->runJavaScript(script, [done = std::move(done)](const QVariant &v) {
            if (done)
                done(v);
        });
    }

    void printWithDialog() override
    {
        auto *printer = new QPrinter(QPrinter::HighResolution);
        QPrintDialog dialog(printer, this);
        if (dialog.exec() != QDialog::Accepted) {
            delete printer;
            return;
        }
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
            // Printing to a file goes through the browser's own PDF output: the printer path would
            // rasterise the page into one picture per sheet.
            _page->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
            delete printer;
            return;
        }
        connect(_view, &QWebEngineView::printFinished, this, [printer](bool) { delete printer; }, Qt::SingleShotConnection);
        _view->print(printer);
    }

    void printToPdf(const QString &filePath, const QPageLayout &layout) override { _page->printToPdf(filePath, layout); }

    QUrl url() const override { return _page->url(); }

private:
    // The longest the view stays hidden for faces still loading after the load has ended: a face
    // that never answers must not keep the report out of sight.
    static constexpr int kFontWaitMs = 5000;

    // The load has ended; faces asked for at DOMContentLoaded may still be coming. The view is
    // shown and the load reported once none is loading, so the first frame is in the page's own
    // fonts and no late face lays the page out anew on screen.
    void showOnceFontsAreIn(quint64 serial, QDeadlineTimer deadline)
    {
        _page->runJavaScript(QStringLiteral("document.fonts.status"), QWebEngineScript::ApplicationWorld,
                             [self = QPointer<ReportPageEngineView>(this), serial, deadline](const QVariant &status) {
                                 if (!self || self->_closing || serial != self->_loadSerial)
                                     return; // gone, or another page is loading now
                                 if (status.toString() == QLatin1String("loading") && !deadline.hasExpired()) {
                                     QTimer::singleShot(10, self, [self, serial, deadline] {
                                         if (serial == self->_loadSerial)
                                             self->showOnceFontsAreIn(serial, deadline);
                                     });
                                     return;
                                 }
                                 self->finishLoad(true);
                             });
    }

    void finishLoad(bool ok)
    {
        _view->setVisible(true);
        _events.loadFinished(ok);
    }

    Events _events;
    quint64 _loadSerial = 0;
    bool _closing = false;
    QWebEngineProfile *_profile = nullptr;
    TokenInterceptor _interceptor;
    ReportPage *_page = nullptr;
    QWebEngineView *_view = nullptr;
};

} // namespace

} // namespace korvel

extern "C" Q_DECL_EXPORT korvel::ReportPageEngine *korvel_create_report_page_engine(QWidget *parent,
                                                                                     korvel::ReportPageEngine::Events events)
{
    return new korvel::ReportPageEngineView(parent, std::move(events));
}

#include "report_page_engine_view.moc"
