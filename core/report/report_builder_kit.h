#pragma once
// The report facility of the process: the template registry, the local report server and the
// render engine, created once and kept for the life of the process.
#include "report/report_local_server.h"
#include "report/report_print_config.h"
#include "report/report_render_engine.h"
#include "report/report_template_registry.h"
#include "report/template_data_model.h"
#include "global/app_facilities.h"

#include <memory>

namespace korvel {

class FileCacheManager;

// One print as the render needs it.
struct ReportRenderRequest {
    ReportTemplateModel templateModel;
    TemplateDataModel data;
    std::optional<ReportPrintConfig> config; // none: the default record with no profiles
    std::optional<PrintBusinessProfile> selectedProfile;
    PrintProfileModel options;
    QString reportTitle;
};

class ReportBuilderKit : public ReportFacility {
public:
    // assetFolder: where the template packages are ("<data>/assets/templates" by default);
    // templatesFolder: where they are extracted (documents/report_templates by default).
    explicit ReportBuilderKit(QString assetFolder = QString(), QString templatesFolder = QString(),
                              LocaleProvider localeProvider = {});
    ~ReportBuilderKit() override;

    QCoro::Task<bool> ensureTemplatesReady(bool force) override;
    bool startServer(quint16 port) override;

    // Renders the chosen template for this print and returns the page's address on the server.
    QCoro::Task<QString> renderTemplate(ReportRenderRequest request);

    ReportTemplateRegistry &registry() { return _registry; }
    ReportLocalServer &server() { return *_server; }
    ReportRenderEngine &renderEngine() { return _engine; }
    FileCacheManager &exportCache();

    static QString defaultAssetFolder();
    // The kit registered with the global state, created there on first use.
    static std::shared_ptr<ReportBuilderKit> shared();

    // "labels" of the render metadata: the catalogue's texts for the profile's lines and pictures.
    static nlohmann::ordered_json reportLabels();

    // The record used when no configuration was loaded.
    static ReportPrintConfig fallbackConfig() { return {}; }

private:
    LocaleProvider _localeProvider;
    ReportTemplateRegistry _registry;
    std::unique_ptr<ReportLocalServer> _server;
    ReportRenderEngine _engine;
};

} // namespace korvel
