#pragma once
// The state of one print, shared by the template list, the print settings screen and the
// preview: what to print, the chosen template and its title, paper, font, size and business
// profile, and the loaded print configuration.
#include <QObject>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

#include "report/print_setting_repository.h"
#include "report/report_builder_kit.h"
#include "shared/failure_model.h"

namespace korvel {

class TemplateController : public QObject {
    Q_OBJECT
public:
    explicit TemplateController(std::shared_ptr<ReportBuilderKit> kit = {}, QObject *parent = nullptr);

    ReportBuilderKit &kit() const { return *_kit; }

    QStringList ids;
    nlohmann::ordered_json custom = nlohmann::ordered_json::object();
    QString templateCategory;
    std::vector<ReportTemplateModel> templates;
    bool listLoading = true;
    QString listError;
    std::optional<ReportTemplateModel> selectedTemplate;
    QString reportTitle;
    QString paper = QStringLiteral("a4");
    QString font = QStringLiteral("iranYekan");
    ReportFontSize fontSize = ReportFontSize::medium;
    std::optional<PrintBusinessProfile> selectedProfile;
    bool doNotShow = false;
    std::optional<ReportPrintConfig> printConfig;
    QString lastAccessToken;
    // Whether the preview's web view is loading a page.
    bool pageLoading = false;

    // Extracts what is missing and lists the category's templates.
    void loadTemplates();
    // The stored configuration and the print choices; none when there is no row or it fails.
    std::optional<ReportPrintConfig> getPrintConfig();
    void initData(const ReportPrintConfig &config);
    // Makes the template the chosen one and brings back the title last typed for it.
    void selectTemplate(const ReportTemplateModel &model);

    // Choices made on the settings screen, stored for the next print.
    void setReportTitle(const QString &title);
    void setProfile(const PrintBusinessProfile &profile);
    void setPaper(const QString &value);
    void setFont(const QString &value);
    void setFontSize(ReportFontSize value);
    void setDoNotShow(bool value);

    // Renders the selected template; the page's address.
    QCoro::Task<QString> renderSelectedTemplate();
    // The same for the preview: a failure (no template chosen, a render that failed) carries the
    // text the preview shows.
    QCoro::Task<Result<QString>> renderReport();
    // A file the report's page hands over for download, kept in the export cache; its path.
    static Result<QString> cacheDownload(const QString &base64, const QString &fileName);
    // A free path in the export cache for a file of that name.
    static Result<QString> reserveExportFile(const QString &fileName);

signals:
    void changed();

private:
    std::shared_ptr<ReportBuilderKit> _kit;
    PrintSettingRepository _repository;
};

} // namespace korvel
