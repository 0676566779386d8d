#include "print/webView/web_view_screen.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QVBoxLayout>

#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_core/handlers/global_utils.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "print/print_choice_sheet.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"
#include "print/web_engine/report_web_view.h"
#include "report/report_export_bridge.h"

namespace korvel {

WebViewScreen::WebViewScreen(QWidget *parent) : QWidget(parent), _c(TemplateListScreen::controller())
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
    if (_c->selectedTemplate && !_c->selectedTemplate->exports.empty()) {
        _export = AppButton::outlined([this] { openExportSheet(); }, s.webViewExport(), {}, this);
        _export->setObjectName(QStringLiteral("export"));
        bar.actions << _export;
    }
    auto *print = AppButton::outlined([this] { printReport(); }, s.printOutput(), {}, this);
    print->setObjectName(QStringLiteral("printOutput"));
    auto *settings = AppButton::outlined([this] {
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/printMainSetting"));
    }, s.printProfileSettings(), {}, this);
    settings->setObjectName(QStringLiteral("printProfileSettings"));
    bar.actions << print << settings;
    outer->addWidget(new CustomAppBar(bar, this));
    _web = new ReportWebView(this);
    outer->addWidget(_web, 1);

    connect(_web, &ReportWebView::loadFailed, this, [this](const QString &text) { KorvelToast::showErrorToast(this, text); });
    connect(_web, &ReportWebView::downloadRequested, this, [this](const QString &b, const QString &n, const QString &m) {
        QCoro::connect(handleFileDownload(b, n, m), this, [] {});
    });
    QTimer::singleShot(0, this, [this] { QCoro::connect(init(), this, [] {}); });
}

QCoro::Task<void> WebViewScreen::init()
{
    QPointer<WebViewScreen> self(this);
    try {
        if (!_c->selectedTemplate)
            throw std::runtime_error(("Exception: " + S::current().webViewTemplateEmpty()).toStdString());
        const QString url = co_await _c->renderSelectedTemplate();
        if (!self)
            co_return;
        ZvLogger::log(QStringLiteral("show Template ==> ") + url);
        _web->loadReport(QUrl(url), _c->lastAccessToken);
        emit rendered(true);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        ZvLogger::error(QStringLiteral("render template failed"), QStringLiteral("Print"), QString::fromUtf8(e.what()));
        _web->showError(QString::fromUtf8(e.what()));
        emit rendered(false);
    }
}

void WebViewScreen::printReport() { _web->runScript(QStringLiteral("window.debugPrint()")); }

void WebViewScreen::exportTo(const QString &key)
{
    const QString name = ReportExportBridge::exportFileName(_c->selectedTemplate ? _c->selectedTemplate->title() : QString());
    const QString script = QStringLiteral("exportTo('") + key + QStringLiteral("',") +
                           QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1) +
                           QStringLiteral(");");
    _web->runScript(script, [](const QVariant &v) { qDebug().noquote() << v.toString(); });
}

void WebViewScreen::openExportSheet()
{
    if (!_c->selectedTemplate)
        return;
    const auto exports = _c->selectedTemplate->exports;
    PrintChoice choice;
    choice.title = S::current().webViewExport();
    for (const auto &e : exports)
        choice.entries << e.title;
    openPrintChoiceSheet(this, choice, [this, exports](int i) {
        if (i >= 0 && i < int(exports.size()))
            exportTo(exports[std::size_t(i)].key);
    });
}

QCoro::Task<void> WebViewScreen::handleFileDownload(QString base64, QString fileName, QString mimeType)
{
    QPointer<WebViewScreen> self(this);
    try {
        ReportExportBridge bridge(KorvelGlobal::reportExportCacheManager());
        const QString cached = bridge.handleDownload(base64, fileName);
        const Result<QString> saved = co_await GlobalUtils::saveInDownloadFolderInWindows(cached, self.data());
        if (saved.isFailure())
            throw std::runtime_error(saved.failure().message().toStdString());
        ZvLogger::event(QStringLiteral("file saved"), QStringLiteral("Print"));
        if (self)
            emit self->fileSaved(saved.value());
    } catch (const std::exception &e) {
        ZvLogger::error(QStringLiteral("file save failed"), QStringLiteral("Print"),
                        QStringLiteral("name=") + fileName + QStringLiteral(" mime=") + mimeType + QStringLiteral(" ") + QString::fromUtf8(e.what()));
    }
}

void WebViewScreen::close()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    const QString back = KorvelGlobal::instance()->webViewReturnRoute;
    if (!back.isEmpty())
        nav->popUntil(back);
    else
        nav->pop();
}

} // namespace korvel
