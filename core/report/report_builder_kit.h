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
#include <stdexcept>

namespace korvel {

class AppDatabase;
class FileCacheManager;

// What a print of these records hands the page: the records, and the live rows of those that
// are cheque or invoice groups with the bytes of those rows' descriptions.
struct ReportSelectionSize {
    qint64 records = 0;
    qint64 rows = 0;
    qint64 descriptionBytes = 0;
};

// The largest print the render path carries. The page sends the selection's ids with its queries
// (the query endpoint takes 1 MiB of body) and takes each table's rows in one answer, within the
// endpoint's caps on rows and on the answer's size (ReportQueryLimits).
struct ReportSelectionLimits {
    qint64 maxRecords = 10000;
    qint64 maxRows = ReportQueryLimits{}.maxRows;
    qint64 maxAnswerBytes = ReportQueryLimits{}.maxResultBytes;
    // A detail row's share of an answer besides its description, counted as the endpoint counts:
    // the group's id, amount, date, term and flags with their column names.
    static constexpr qint64 rowBytes = 256;
    bool allows(const ReportSelectionSize &size) const
    {
        return size.records <= maxRecords && size.rows <= maxRows &&
               size.rows * rowBytes + size.descriptionBytes <= maxAnswerBytes;
    }
};

// A print refused before it starts because it would not fit the render path; its text is the
// catalogue's message in the interface language, for the user as it is.
class ReportSelectionTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    // A selection beyond the limits is refused before anything runs (ReportSelectionTooLarge).
    QCoro::Task<QString> renderTemplate(ReportRenderRequest request);

    // The size of a print of these ids over the database: one statement per detail table.
    static ReportSelectionSize measureSelection(AppDatabase &db, const QStringList &ids);
    void setSelectionLimits(ReportSelectionLimits limits) { _selectionLimits = limits; }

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
    ReportSelectionLimits _selectionLimits;
};

} // namespace korvel
