/*
 * Holds the state of one print and moves it through its steps: loadTemplates fills the list for
 * templateCategory, selectTemplate picks one and brings back its title, getPrintConfig reads the
 * stored configuration and initData sets profile, paper, font and size from the global store, and
 * renderReport turns all of it into one render request. Each setter writes its choice both here
 * and to KorvelGlobal so the next print starts from it, and most changes emit changed so every
 * screen sharing this object redraws.
 */
#include "print/template/template_controller.h"

#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "report/report_export_bridge.h"

namespace korvel {

// An empty pointer falls back to ReportBuilderKit::shared(), so every later _kit call goes to the
// handed kit or the shared one.
TemplateController::TemplateController(std::shared_ptr<ReportBuilderKit> kit, QObject *parent)
    : QObject(parent), _kit(kit ? std::move(kit) : ReportBuilderKit::shared())
{
}

void TemplateController::loadTemplates()
{
    listLoading = true;
    templates.clear();
    listError.clear();
    // The first changed makes the list rebuild with its indicator and without the old rows; the
    // second, after listLoading is false, shows the templates or listError.
    emit changed();
    try {
        _kit->registry().ensureExtractedNow(false);
        templates = _kit->registry().getByCategory(templateCategory);
    } catch (const std::exception &e) {
        listError = QString::fromUtf8(e.what());
    }
    listLoading = false;
    emit changed();
}

std::optional<ReportPrintConfig> TemplateController::getPrintConfig()
{
    const auto stored = _repository.getConfig();
    // A failed read and a read with no stored row both give nullopt and leave printConfig and the
    // current choices untouched.
    if (stored.isFailure() || !stored.value())
        return std::nullopt;
    printConfig = stored.value()->second;
    initData(*printConfig);
    emit changed();
    return printConfig;
}

void TemplateController::initData(const ReportPrintConfig &config)
{
    const KorvelGlobal *g = KorvelGlobal::instance();
    selectedProfile.reset();
    // The profile chosen is the one whose id equals the stored profile id; when none matches,
    // selectedProfile stays empty and the render gets no profile.
    for (const auto &p : config.profiles)
        if (p.id == g->profileId()) {
            selectedProfile = p;
            break;
        }
    paper = g->printPaper();
    font = g->printFont();
    fontSize = reportFontSizeFromJson(g->printFontSize());
}

void TemplateController::selectTemplate(const ReportTemplateModel &model)
{
    selectedTemplate = model;
    reportTitle = KorvelGlobal::reportTitleForTemplate(model.id);
    emit changed();
}

void TemplateController::setReportTitle(const QString &title)
{
    reportTitle = title;
    // An emptied field keeps the stored title for the next time; this print uses the template's.
    // Without a chosen template there is no id to keep it under.
    if (selectedTemplate)
        KorvelGlobal::setReportTitleForTemplate(selectedTemplate->id, title);
}

void TemplateController::setProfile(const PrintBusinessProfile &profile)
{
    selectedProfile = profile;
    KorvelGlobal::instance()->setProfileId(profile.id);
    emit changed();
}

void TemplateController::setPaper(const QString &value)
{
    paper = value;
    KorvelGlobal::instance()->setPrintPaper(value);
    emit changed();
}

void TemplateController::setFont(const QString &value)
{
    font = value;
    KorvelGlobal::instance()->setPrintFont(value);
    emit changed();
}

void TemplateController::setFontSize(ReportFontSize value)
{
    fontSize = value;
    KorvelGlobal::instance()->setPrintFontSize(reportFontSizeWire(value));
    emit changed();
}

void TemplateController::setDoNotShow(bool value)
{
    doNotShow = value;
    KorvelGlobal::instance()->setDoNotShowPrintSetting(value);
    emit changed();
}

QCoro::Task<Result<QString>> TemplateController::renderReport()
{
    // A missing template becomes a failure result here instead of the logic_error that
    // renderSelectedTemplate would throw.
    if (!selectedTemplate)
        co_return FailureModel(QStringLiteral("Exception: ") + S::current().webViewTemplateEmpty());
    try {
        // Any std::exception from the render becomes a FailureModel, so callers only check the
        // result.
        co_return co_await renderSelectedTemplate();
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

Result<QString> TemplateController::cacheDownload(const QString &base64, const QString &fileName)
{
    return catchToResult([&] {
        ReportExportBridge bridge(KorvelGlobal::reportExportCacheManager());
        return bridge.handleDownload(base64, fileName);
    });
}

Result<QString> TemplateController::reserveExportFile(const QString &fileName)
{
    return catchToResult([&] {
        ReportExportBridge bridge(KorvelGlobal::reportExportCacheManager());
        return bridge.reserveFile(fileName);
    });
}

QCoro::Task<QString> TemplateController::renderSelectedTemplate()
{
    if (!selectedTemplate)
        throw std::logic_error("No template selected.");
    ReportRenderRequest request;
    request.templateModel = *selectedTemplate;
    request.data.ids = ids;
    request.data.custom = custom;
    request.config = printConfig;
    request.selectedProfile = selectedProfile;
    request.options.paper = paper;
    request.options.font = font;
    request.options.fontSize = fontSize;
    request.reportTitle = reportTitle;
    // Every choice is copied into the request at this moment, so a setter called later affects
    // only the next render.
    const QString url = co_await _kit->renderTemplate(std::move(request));
    // The token is read after the render; the preview sends it with every request of the page it
    // loads.
    lastAccessToken = _kit->server().accessToken();
    co_return url;
}

} // namespace korvel
