/*
 * Keeps the workspace's print configuration as JSON text in a database row reached through
 * PrintConfigDao. The repository turns DAO failures and bad stored text into failed Results by
 * throwing inside catchToResult. The handler builds on it to look up the row and insert a default
 * one when there is none. Records are written with ReportPrintConfig::toJson and read back with
 * fromJson.
 */
#include "report/print_setting_repository.h"

#include "database/app_database.h"
#include "database/dao/print_config_dao.h"
#include "media_store/uuid_utils.h"

namespace korvel {

Result<PrintSettingRepository::Stored> PrintSettingRepository::getConfig() const
{
    return catchToResult([]() -> Stored {
        PrintConfigDao dao(AppDatabase::appDB());
        Result<std::optional<OrderedJson>> row = dao.getConfig();
        if (row.isFailure())
            throw std::runtime_error(row.failure().message().toStdString());
        if (!row.value())
            return std::nullopt;
        const OrderedJson &r = *row.value();
        // A missing "config" member reads as empty text, which fails to parse and is then reported
        // as not being a JSON object.
        const std::string text = r.value("config", std::string());
        // With no callback and exceptions off, bad text gives a discarded value instead of
        // throwing.
        const auto config = OrderedJson::parse(text, nullptr, false);
        if (config.is_discarded() || !config.is_object())
            throw std::runtime_error("The stored print configuration is not a JSON object");
        // A row without a uuid member yields an empty uuid rather than a failure.
        return std::make_pair(QString::fromStdString(r.value("uuid", std::string())), ReportPrintConfig::fromJson(config));
    });
}

Result<QString> PrintSettingRepository::insertConfig(const PrintConfigEntityCompanion &row) const
{
    return catchToResult([&] {
        Result<QString> r = PrintConfigDao(AppDatabase::appDB()).insertConfig(row);
        if (r.isFailure())
            throw std::runtime_error(r.failure().message().toStdString());
        return r.value();
    });
}

Result<void> PrintSettingRepository::updateConfig(const PrintConfigEntityCompanion &row) const
{
    return catchToResult([&] {
        Result<bool> r = PrintConfigDao(AppDatabase::appDB()).updateConfig(row);
        if (r.isFailure())
            throw std::runtime_error(r.failure().message().toStdString());
        // The DAO's false means no row was changed; it is made a failure so a caller never takes
        // it as saved.
        if (!r.value())
            throw std::runtime_error("No print configuration row with that uuid");
    });
}

PrintConfigEntityCompanion PrintSettingRepository::configUpdateDto(const QString &uuid, const ReportPrintConfig &config)
{
    PrintConfigEntityCompanion row;
    row.uuid = uuid;
    // The whole record is stored as one compact JSON text, replacing the config the row held.
    row.config = QString::fromStdString(config.toJson().dump());
    return row;
}

PrintConfigEntityCompanion PrintConfigHandler::configInsertDto()
{
    // Starts from the companion's insert form, then fills in a fresh uuid and the default record
    // serialized as configUpdateDto does.
    PrintConfigEntityCompanion row = PrintConfigEntityCompanion::insert();
    row.uuid = UuidUtils::generate();
    row.config = QString::fromStdString(ReportPrintConfig::defaultRecord().toJson().dump());
    return row;
}

Result<PrintSettingRepository::Stored> PrintConfigHandler::getConfig() const
{
    return catchToResult([this]() -> PrintSettingRepository::Stored {
        const auto db = AppDatabase::appDB();
        // Look, insert and re-read share one transaction. Any failure is thrown out of this lambda
        // and becomes a failed Result through the outer catchToResult.
        return db->transaction([&]() -> PrintSettingRepository::Stored {
            Result<PrintSettingRepository::Stored> existing = _repository.getConfig();
            if (existing.isFailure())
                throw std::runtime_error(existing.failure().message().toStdString());
            if (existing.value())
                return existing.value();
            Result<QString> inserted = _repository.insertConfig(configInsertDto());
            if (inserted.isFailure())
                throw std::runtime_error(inserted.failure().message().toStdString());
            // The row is read back after the insert rather than built from the insert DTO, so the
            // returned pair is what the database holds.
            Result<PrintSettingRepository::Stored> again = _repository.getConfig();
            if (again.isFailure())
                throw std::runtime_error(again.failure().message().toStdString());
            return again.value();
        });
    });
}

} // namespace korvel
