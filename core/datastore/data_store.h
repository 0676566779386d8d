#pragma once
// One complete synchronisation of the workspace database with the backend: the changed rows of
// every syncable table go in one request, and the answer is applied table by table, each in one
// transaction, with the table's cursors advanced and its content checked against the server's
// checksum afterwards.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "datastore/datastore_db.h"
#include "datastore/datastore_models.h"
#include "datastore/datastore_config.h"

class QNetworkAccessManager;

namespace korvel {

class DataStore {
public:
    using LogSink = std::function<void(const QString &)>;
    using ProgressSink = std::function<void(const SyncProgress &)>;

    static constexpr int requestTimeoutMs = 300'000;

    // Never throws once the request is built; reading the local database before that may throw.
    // verifiedChecksums (optional, kept by the caller between runs): each table's checksum as
    // last verified; a table in which nothing moved and whose server checksum is unchanged is
    // not hashed again.
    static QCoro::Task<SyncResult> sync(DatastoreDb &db, QString apiToken, DatastoreConfig config, QString licenseId,
                                        LogSink onLog, ProgressSink onProgress, QNetworkAccessManager *network,
                                        int timeoutMs = requestTimeoutMs,
                                        std::shared_ptr<QHash<QString, QString>> verifiedChecksums = {});

    // The checksum of a table's live synced rows (uuid, changed_at, sync_ver by uuid): MD5 of the
    // lower-cased compact JSON in UTF-16LE; "" without such rows.
    static QString computeChecksum(DatastoreDb &db, const QString &table);
    // The same rule over rows already in hand (the server side of tests uses it too).
    static QString checksumOfRows(const nlohmann::ordered_json &rows);

    // A stored value as it travels, and back.
    static nlohmann::ordered_json toJsonValue(const SqlValue &value);
    static SqlValue fromJsonValue(const nlohmann::ordered_json &value);
};

} // namespace korvel
