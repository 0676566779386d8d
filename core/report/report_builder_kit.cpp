/*
 * Ties the template registry, the local report server and the render engine into one facility
 * registered with KorvelGlobal. At startup, ensureTemplatesReady and startServer log and return
 * false instead of throwing. renderTemplate checks the selection's size against the limits and
 * waits for that startup when this kit is the registered one. It then points the server at the
 * template's extracted folder with a fresh access token, assembles the data envelope and metadata,
 * has the engine render and returns the preview page's address. The locale provider chosen at
 * construction feeds the registry, the currency names and the page's language.
 */
#include "report/report_builder_kit.h"

#include "database/app_database.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "model/currency_enum.h"
#include "report/report_profile_images.h"

#include <QCoreApplication>

namespace korvel {

namespace {

// The interface language from the global state, or "fa" when none is set.
QString currentLanguage()
{
    const QString code = KorvelGlobal::instance()->appLocale();
    return code.isEmpty() ? QStringLiteral("fa") : code;
}

} // namespace

nlohmann::ordered_json ReportBuilderKit::reportLabels()
{
    // The catalogue answers in the interface language, as the rest of the page does.
    const S &s = S::current();
    // Each fixed metadata key carries its catalogue text, so "sheba_number" holds shebaNumber().
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["address"] = s.address().toStdString();
    o["tel"] = s.phoneNumber().toStdString();
    o["card_number"] = s.cardNumber().toStdString();
    o["account_number"] = s.accountNumber().toStdString();
    o["sheba_number"] = s.shebaNumber().toStdString();
    o["logo"] = s.logo().toStdString();
    o["stamp"] = s.stamp().toStdString();
    o["signature"] = s.signature().toStdString();
    return o;
}

// An empty provider falls back to currentLanguage, and an empty asset folder to
// defaultAssetFolder(). _registry is built with _localeProvider, which is initialized first
// because it is declared first. The engine is given the registry's address.
ReportBuilderKit::ReportBuilderKit(QString assetFolder, QString templatesFolder, LocaleProvider localeProvider)
    : _localeProvider(localeProvider ? std::move(localeProvider) : LocaleProvider(currentLanguage)),
      _registry(assetFolder.isEmpty() ? defaultAssetFolder() : assetFolder, _localeProvider, templatesFolder),
      _server(std::make_unique<ReportLocalServer>(std::make_shared<KorvelReportQueryExecutor>())), _engine(&_registry)
{
}

ReportBuilderKit::~ReportBuilderKit() = default;

QString ReportBuilderKit::defaultAssetFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/templates");
}

std::shared_ptr<ReportBuilderKit> ReportBuilderKit::shared()
{
    KorvelGlobal *g = KorvelGlobal::instance();
    // The registered facility is reused only when it is a ReportBuilderKit. Otherwise, or when
    // none is registered, a new kit with default folders is made and registered.
    if (auto kit = std::dynamic_pointer_cast<ReportBuilderKit>(g->reportBuilderKit()))
        return kit;
    auto kit = std::make_shared<ReportBuilderKit>();
    g->setReportFacility(kit);
    return kit;
}

FileCacheManager &ReportBuilderKit::exportCache() { return KorvelGlobal::reportExportCacheManager(); }

QCoro::Task<bool> ReportBuilderKit::ensureTemplatesReady(bool force)
{
    // A failed extraction is logged and answered with false, so the session goes on without
    // templates.
    try {
        co_await _registry.ensureExtracted(force);
        co_return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ Report templates unavailable this session (") + QString::fromUtf8(e.what()) +
                                  QStringLiteral(").");
        co_return false;
    }
}

bool ReportBuilderKit::startServer(quint16 port)
{
    try {
        _server->start(port);
        return true;
    } catch (const std::exception &e) {
        // A nonzero port that fails logs a retry on an OS-assigned port. A failure on port 0 logs
        // that export and preview are off until restart. Either way false is returned and nothing
        // is thrown.
        if (port != 0)
            qDebug().noquote() << QStringLiteral("⚠️ Report server could not bind port ") + QString::number(port) +
                                      QStringLiteral(" (") + QString::fromUtf8(e.what()) +
                                      QStringLiteral("); retrying on an OS-assigned port.");
        else
            qDebug().noquote() << QStringLiteral("❌ Report server unavailable this session (") + QString::fromUtf8(e.what()) +
                                      QStringLiteral("). Report export/preview will not work until the next restart.");
        return false;
    }
}

ReportSelectionSize ReportBuilderKit::measureSelection(AppDatabase &db, const QStringList &ids)
{
    ReportSelectionSize size;
    // records counts every id, whether or not it names a cheque or invoice group. An empty list
    // never touches the database.
    size.records = ids.size();
    if (ids.isEmpty())
        return size;
    nlohmann::json list = nlohmann::json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    // The ids travel as one JSON array parameter, for example ["a","b"], which SQLite's json_each
    // unpacks, so any number of ids binds a single value.
    const QString idsJson = QString::fromStdString(list.dump());
    // The rows the templates read: the live ones of the selected groups.
    for (const auto &[table, parent] : {std::pair{"CheckDetails", "check_group_id"}, std::pair{"InvoiceDetails", "invoice_group_id"}}) {
        // The descriptions are measured as BLOB, so the sum counts bytes rather than characters.
        // coalesce gives 0 when nothing matches, and both tables add into the same totals.
        const SqlRows rows = db.select(
            QStringLiteral("SELECT count(*) AS \"rows\", coalesce(sum(length(CAST(\"description\" AS BLOB))), 0) AS \"bytes\" "
                           "FROM \"%1\" WHERE \"is_deleted\" = 0 AND \"%2\" IN (SELECT \"value\" FROM json_each(?))")
                .arg(QLatin1String(table), QLatin1String(parent)),
            {idsJson});
        // An aggregate without GROUP BY returns exactly one row, even when no detail row matches.
        size.rows += rows.at(0).integer(u"rows");
        size.descriptionBytes += rows.at(0).integer(u"bytes");
    }
    return size;
}

QCoro::Task<QString> ReportBuilderKit::renderTemplate(ReportRenderRequest request)
{
    // Make sure the folder is known even when nothing was extracted in this process yet.
    if (request.templateModel.id.isEmpty())
        throw std::logic_error("No template selected.");
    // A selection the page could not carry is told to the user now, in plain words, instead of
    // failing inside the template's script.
    if (!request.data.ids.isEmpty()) {
        // Measuring happens only when ids are given, so an empty selection is never refused here.
        std::optional<ReportSelectionSize> size;
        try {
            size = measureSelection(*AppDatabase::appDB(), request.data.ids);
        } catch (const std::exception &e) {
            // Without a workspace the page's own queries report it; nothing is refused here.
            ZvLogger::warning(QStringLiteral("Could not measure the report's selection"), QStringLiteral("Print"),
                              QString::fromUtf8(e.what()));
        }
        // When measuring failed, size stays empty and the print goes ahead. Example: 100 rows with
        // 10,000 description bytes count as 100 × 256 + 10,000 = 35,600 against maxAnswerBytes.
        if (size && !_selectionLimits.allows(*size))
            throw ReportSelectionTooLarge(S::current().reportSelectionTooLarge(size->records, size->rows).toStdString());
    }
    // The application starts its report facility after the first window; a render asked before
    // that start has ended waits for it, so it never reads half-extracted templates or meets the
    // server restarting under it.
    KorvelGlobal *global = KorvelGlobal::instance();
    // Only the kit registered with the global state waits for the startup; a kit constructed apart
    // from it renders at once.
    if (global->reportBuilderKit().get() == this)
        co_await global->reportFacilityReady();
    _registry.getAll();
    // For this render the server serves files from the chosen template's extracted folder.
    _server->setBasePath(_registry.extractedPathFor(request.templateModel.id));
    // When the startup left no server running, this render starts one on port 9521.
    if (!_server->isRunning())
        _server->start(9521);
    // Each render replaces the previous token; the same value reaches the page as
    // meta.accessToken.
    const QString token = ReportLocalServer::newAccessToken();
    _server->setAccessToken(token);

    nlohmann::ordered_json data = ReportRenderEngine::buildDataEnvelope(request.data.ids);
    // A custom value that is not an object becomes {}, so the page always finds an object under
    // "custom".
    data["custom"] = request.data.custom.is_object() ? request.data.custom : nlohmann::ordered_json::object();

    KorvelGlobal *g = KorvelGlobal::instance();
    ReportRenderMeta meta;
    meta.appSource = appSourceName(g->appSourceKey());
    meta.buildNumber = g->buildNumber();
    meta.apiServerUrl = _server->baseUrl().value_or(QString());
    const CurrencyEnum currency = g->defaultCurrency();
    meta.currency = currencyLocalizedName(currency, CurrencyForm::Full, _localeProvider());
    meta.currencyShort = currencyLocalizedName(currency, CurrencyForm::Short, _localeProvider());
    // Rial and Toman get no fraction digits; every other currency gets two.
    meta.currencyFractionCount = (currency == CurrencyEnum::Rial || currency == CurrencyEnum::Toman) ? 0 : 2;
    meta.customTitle = request.reportTitle;
    meta.languageCode = _localeProvider();
    meta.accessToken = token;
    // Without a configuration the fallback record is used. The pictures come from the selected
    // profile, else from the record's active profile.
    const ReportPrintConfig config = request.config.value_or(fallbackConfig());
    auto pictures = ReportProfileImages::forProfile(request.selectedProfile.value_or(config.activeProfile()));
    // The pictures are awaited here, so the metadata is complete before the engine starts.
    meta.profileImages = co_await std::move(pictures);
    meta.labels = reportLabels();

    co_await _engine.render(std::move(data), meta, config, request.selectedProfile,
                            request.options, request.templateModel);
    // The result is the server's base URL with /preview.html appended.
    co_return *_server->baseUrl() + QStringLiteral("/preview.html");
}

} // namespace korvel
