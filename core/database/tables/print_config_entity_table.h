#pragma once
// "PrintConfig": the workspace's print configuration as one JSON text. Unlike every other table,
// uuid stands last, after config.
#include "database/table/syncable_entity.h"
#include "model/records/print_config.h"

namespace korvel {

class PrintConfigEntityTable : public TableBase<PrintConfigEntityTable> {
public:
    using Record = PrintConfig;
    using Companion = PrintConfigEntityCompanion;
    static constexpr const char *sqlName = "PrintConfig";
    static constexpr const char *recordName = "PrintConfig";
    static constexpr const char *companionName = "PrintConfigEntityCompanion";
    using TableBase::TableBase;

    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        static const auto cols = std::tuple_cat(
            syncableLeadColumns<R, C>(),
            std::make_tuple(column("config", "config", ColumnKind::Text, &R::config, &C::config, QString())),
            syncableUuidColumn<R, C>());
        return cols;
    }
};

} // namespace korvel
