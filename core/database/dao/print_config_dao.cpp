/*
 * Wraps the generic BaseDao reads and writes of the print configuration in catchToResult, so each
 * error reaches the caller as a Result instead of an exception.
 */
#include "database/dao/print_config_dao.h"

namespace korvel {

Result<std::optional<OrderedJson>> PrintConfigDao::getConfig()
{
    return catchToResult([&]() -> std::optional<OrderedJson> {
        const auto rows = getAll();
        if (rows.empty())
            return std::nullopt;
        // Only the first row is read; later live rows are ignored.
        return rows.front().toJson();
    });
}

Result<QString> PrintConfigDao::insertConfig(const PrintConfigEntityCompanion &row)
{
    return catchToResult([&] { return insertOne(row); });
}

Result<bool> PrintConfigDao::updateConfig(const PrintConfigEntityCompanion &row)
{
    return catchToResult([&] { return updateOne(row); });
}

} // namespace korvel
