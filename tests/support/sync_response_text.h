#pragma once
// A sync answer as it was read, written out whole, so two readings of one answer compare as text
// (the tests of the reader in pieces and the differential fuzz target).
#include <string>

#include "datastore/data_store.h"
#include "datastore/datastore_models.h"

namespace korvel::test {

inline std::string describeSyncResponse(const SyncResponse &r)
{
    std::string out = std::to_string(r.status) + "|" + r.error.value_or("-").toStdString() + "|" + std::to_string(r.durationMs);
    const auto rows = [&](const SyncRowSet &set) {
        for (const QStringList &shape : set.shapes)
            out += "\n  shape " + shape.join(',').toStdString();
        for (const SyncRowSet::Row &row : set.rows) {
            out += "\n  " + std::to_string(row.shape) + " uuid=" + row.uuid.value_or("<none>").toStdString() + ":";
            for (const SqlValue &v : row.values)
                out += " " + std::to_string(v.index()) + "=" + DataStore::toJsonValue(v).dump();
        }
    };
    for (const SyncTableResponse &t : r.tables) {
        out += "\n" + t.name.toStdString() + " " + std::to_string(t.status) + " " + std::to_string(t.syncServerDate) + " "
               + t.checksum.toStdString() + " " + t.warnings.join(',').toStdString();
        rows(t.newToClient);
        rows(t.newToServer);
        rows(t.deleted);
    }
    return out;
}

} // namespace korvel::test
