#pragma once
// "PrintConfig": the workspace's print configuration as one JSON text. Unlike every other table,
// uuid stands last, after config.
#include "model/records/record_support.h"
#include <QString>
#include <optional>

namespace korvel {

struct PrintConfigEntityCompanion;

struct PrintConfig {
    KORVEL_SYNCABLE_FIELDS
    QString config;
    QString uuid;

    KORVEL_RECORD_METHODS(PrintConfig, PrintConfigEntityCompanion)
};

struct PrintConfigEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> config;
    Value<QString> uuid;

    KORVEL_COMPANION_METHODS(PrintConfigEntityCompanion)
    static PrintConfigEntityCompanion insert() { return {}; }
};

} // namespace korvel
