/*
 * Shows the rendered report of one print and offers printing, export and a way back to the print
 * settings. The constructor builds the bar and a web view with a loading panel stacked over it; on
 * the next loop turn init asks the controller to render and loads the returned address with the
 * controller's token. The panel and the print and export buttons follow updateLoading, which
 * counts the page as ready only after a first loaded signal and while no load is running. Exports
 * either run the page's exportTo script, or print the page to PDF here; a file from the page or
 * the PDF is cached first and then copied to the download folder.
 */
#include "print/webView/web_view_screen.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QVBoxLayout>

#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/core/global_utils.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "print/print_choice_sheet.h"
#include "print/print_entry.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"
#include "print/webView/report_web_view.h"
#include "report/report_export_bridge.h"

namespace korvel {

WebViewScreen::WebViewScreen(QPointer<TemplateController> controller, QWidget *parent)
    : QWidget(parent), _c(controller ? controller : QPointer<TemplateController>(new TemplateController({}, this)))
{
    setObjectName(QStringLiteral("webViewScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CustomAppBarOptions bar;
    bar.title = s.webViewTitle();
    auto *closeButton = kitIconButton(QStringLiteral("close"), [this] { close(); }, 20, this);
    closeButton->setObjectName(QStringLiteral("closePreview"));
    bar.leading = closeButton;
    // The export button exists only when the template selected at construction has exports;
    // otherwise _export stays null, which updateLoading checks.
    if (_c->selectedTemplate && !_c->selectedTemplate->exports.empty()) {
        _export = AppButton::outlined([this] { openExportSheet(); }, s.webViewExport(), {}, this);
        _export->setObjectName(QStringLiteral("export"));
        bar.actions << _export;
    }
    auto *print = AppButton::outlined([this] { printReport(); }, s.printOutput(), {}, this);
    print->setObjectName(QStringLiteral("printOutput"));
    _print = print;
    auto *settings = AppButton::outlined([this] {
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/printMainSetting"), {}, {}, RouteState::handOver(_c));
    }, s.printProfileSettings(), {}, this);
    settings->setObjectName(QStringLiteral("printProfileSettings"));
    bar.actions << print << settings;
    outer->addWidget(new CustomAppBar(bar, this));
    // The web view and, over it, the loading panel: the view has nothing to show (and the
    // compositor shows black) until the render is done and the page has loaded.
    auto *body = new QWidget(this);
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    _web = new ReportWebView(body);
    stack->addWidget(_web, 0, 0);
    _loadingPanel = new QWidget(body);
    _loadingPanel->setObjectName(QStringLiteral("reportLoading"));
    _loadingPanel->setAutoFillBackground(true);
    QPalette panelPalette = _loadingPanel->palette();
    // The panel paints the theme's background so the empty view beneath it does not show through.
    panelPalette.setColor(QPalette::Window, appTheme().colors().backgroundColor);
    _loadingPanel->setPalette(panelPalette);
    auto *panel = new QVBoxLayout(_loadingPanel);
    panel->addStretch(1);
    panel->addWidget(new AppProgressRing(36, 3, {}, _loadingPanel), 0, Qt::AlignHCenter);
    auto *loadingText = AppText::bodyMedium(s.nowLoading(), {}, _loadingPanel);
    loadingText->setObjectName(QStringLiteral("reportLoadingText"));
    panel->addWidget(loadingText, 0, Qt::AlignHCenter);
    panel->addStretch(1);
    stack->addWidget(_loadingPanel, 0, 0);
    // Both widgets share grid cell 0,0; raise keeps the panel above the view.
    _loadingPanel->raise();
    outer->addWidget(body, 1);
    // loaded comes whether the load succeeded or not, so a failed page also drops the panel; the
    // failure itself reaches the user as a toast through loadFailed.
    connect(_web, &ReportWebView::loaded, this, [this] {
        _pageShown = true;
        updateLoading();
    });
    connect(_web, &ReportWebView::loadingChanged, this, [this](bool loading) {
        // The view's loading state is mirrored into the controller's pageLoading.
        _c->pageLoading = loading;
        updateLoading();
    });
    // Applies the initial state before any signal arrives.
    updateLoading();

    connect(_web, &ReportWebView::loadFailed, this, [this](const QString &text) { KorvelToast::showErrorToast(this, text); });
    connect(_web, &ReportWebView::downloadRequested, this, [this](const QString &b, const QString &n, const QString &m) {
        // The save runs as its own coroutine and is not awaited, so the signal handler returns at
        // once.
        QCoro::connect(handleFileDownload(b, n, m), this, [] {});
    });
    // Deferred to the next loop turn: a render that fails without suspending would otherwise emit
    // rendered inside the constructor, before the creator could connect to it.
    QTimer::singleShot(0, this, [this] { QCoro::connect(init(), this, [] {}); });
}

QCoro::Task<void> WebViewScreen::init()
{
    // self tells whether the screen survived the await; _c is checked again because the controller
    // may be deleted while the render runs.
    QPointer<WebViewScreen> self(this);
    if (!_c)
        co_return; // the print's controller went with the page that owned it
    const Result<QString> url = co_await _c->renderReport();
    if (!self || !_c)
        co_return;
    // A failed render shows its message in the view instead of a page and reports rendered(false).
    if (url.isFailure()) {
        ZvLogger::error(QStringLiteral("render template failed"), QStringLiteral("Print"), url.failure().message());
        _web->showError(url.failure().message());
        emit rendered(false);
        co_return;
    }
    ZvLogger::log(QStringLiteral("show Template ==> ") + url.value());
    // The view sends this token with every request to the url's origin.
    _web->loadReport(QUrl(url.value()), _c->lastAccessToken);
    emit rendered(true);
}

void WebViewScreen::updateLoading()
{
    // Loading until the first page has finished once, and again during any later load: after the
    // first loaded, a new load that sets isLoading brings the panel back.
    const bool loading = !_pageShown || _web->isLoading();
    _loadingPanel->setVisible(loading);
    // Nothing to print or export before the page is there.
    _print->setEnabled(!loading);
    if (_export)
        _export->setEnabled(!loading);
}

// Printing is left to the page's own window.debugPrint; nothing waits for its result.
void WebViewScreen::printReport() { _web->runScript(QStringLiteral("window.debugPrint()")); }

void WebViewScreen::exportTo(const QString &key)
{
    // PDF is made here from the page itself; every other key goes to the page's exportTo script.
    if (key == QLatin1String("pdf")) {
        QCoro::connect(exportPdf(), this, [] {});
        return;
    }
    const QString name = ReportExportBridge::exportFileName(_c->selectedTemplate ? _c->selectedTemplate->title() : QString());
    // The name goes in as a JSON string literal: a one-element array is serialized and its
    // brackets cut off, so quotes in the title are escaped. Example: key k and name a"b give
    // ["a\"b"], then "a\"b", and the script exportTo('k',"a\"b");.
    const QString script = QStringLiteral("exportTo('") + key + QStringLiteral("',") +
                           QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1) +
                           QStringLiteral(");");
    _web->runScript(script, [](const QVariant &v) { qDebug().noquote() << v.toString(); });
}

void WebViewScreen::openExportSheet()
{
    if (!_c->selectedTemplate)
        return;
    // The list is copied into the callback so the chosen index maps to these entries even if the
    // selected template changes before the sheet answers.
    const auto exports = _c->selectedTemplate->exports;
    PrintChoice choice;
    choice.title = S::current().webViewExport();
    for (const auto &e : exports)
        choice.entries << e.title;
    openPrintChoiceSheet(this, choice, [this, exports](int i) {
        // An index outside the list does nothing.
        if (i >= 0 && i < int(exports.size()))
            exportTo(exports[std::size_t(i)].key);
    });
}

QCoro::Task<void> WebViewScreen::handleFileDownload(QString base64, QString fileName, QString mimeType)
{
    QPointer<WebViewScreen> self(this);
    // The page's base64 is first written into the export cache; only a cached file is copied on to
    // the download folder.
    Result<QString> saved = TemplateController::cacheDownload(base64, fileName);
    if (saved.isOk()) {
        ZvLogger::event(QStringLiteral("file saved"), QStringLiteral("Print"),
                        {{QStringLiteral("file"), saved.value()}, {QStringLiteral("mime"), mimeType}});
        if (!self)
            co_return;
        saved = co_await saveToDownloads(saved.value());
    }
    // A cache failure and a download-folder failure both end here: logged with name and mime, then
    // reported through exportFailed when the screen still exists.
    if (saved.isFailure()) {
        ZvLogger::error(QStringLiteral("file save failed"), QStringLiteral("Print"),
                        QStringLiteral("name=") + fileName + QStringLiteral(" mime=") + mimeType + QStringLiteral(" ") +
                            saved.failure().message());
        if (self)
            emit self->exportFailed();
    }
}

QCoro::Task<Result<QString>> WebViewScreen::saveToDownloads(QString cachedFile)
{
    QPointer<WebViewScreen> self(this);
    // The confirmation names the saved file and opens its folder.
    const Result<QString> saved = co_await GlobalUtils::saveInDownloadFolderInWindows(cachedFile, this);
    // fileSaved is emitted only while the screen still exists; the result is returned either way.
    if (saved.isOk() && self)
        emit self->fileSaved(saved.value());
    co_return saved;
}

QCoro::Task<void> WebViewScreen::exportPdf()
{
    QPointer<WebViewScreen> self(this);
    if (!_c)
        co_return;
    // Name and paper are taken before any await, so a later change on the controller does not
    // alter this export.
    const QString name = ReportExportBridge::exportFileName(_c->selectedTemplate ? _c->selectedTemplate->title() : QString()) +
                         QStringLiteral(".pdf");
    const QString paper = _c->paper;
    // A path is reserved in the export cache and the page is printed straight into it.
    Result<QString> saved = TemplateController::reserveExportFile(name);
    if (saved.isOk()) {
        const QString cached = saved.value();
        // false means no engine, no matching pdfPrinted within 60 seconds, or an unsuccessful
        // print.
        const bool written = co_await _web->printToPdf(cached, paper);
        if (!self)
            co_return;
        if (!written) {
            saved = FailureModel(QStringLiteral("The page could not be printed to PDF"));
        } else {
            ZvLogger::event(QStringLiteral("file saved"), QStringLiteral("Print"),
                            {{QStringLiteral("file"), cached}, {QStringLiteral("mime"), QStringLiteral("application/pdf")}});
            saved = co_await saveToDownloads(cached);
        }
    }
    // A failure at any step (reserve, print or copy) is logged, and while the screen exists it
    // shows a generic error toast and emits exportFailed.
    if (saved.isFailure()) {
        ZvLogger::error(QStringLiteral("file save failed"), QStringLiteral("Print"),
                        QStringLiteral("name=") + name + QStringLiteral(" mime=application/pdf ") + saved.failure().message());
        if (self) {
            KorvelToast::showErrorToast(self, S::current().somethingWentWrong());
            emit self->exportFailed();
        }
    }
}

void WebViewScreen::close()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    // A return route set on PrintEntry pops back to that route; with none set only this page is
    // popped.
    const QString back = PrintEntry::webViewReturnRoute;
    if (!back.isEmpty())
        nav->popUntil(back);
    else
        nav->pop();
}

} // namespace korvel
