#pragma once
// Where and how the table sync talks to the backend.
#include <QString>

namespace korvel {

struct DatastoreConfig {
    QString syncUrl; // backend base address + "/public/datastore/sync"
    QString appKey = QStringLiteral("korvel");
    QString apiKey;  // a setting of the deployment, never logged
};

} // namespace korvel
