#pragma once
// The backend's table sync and media store as a real server keeps them for several devices:
// rows per team and table, a server version counted up on every accepted write, other devices'
// newer rows and purged rows returned by the client's server cursor, and each table's checksum
// computed over the server's own copy. Media files are stored in memory and served by GET.
// Switches make tables fail or warn, corrupt a checksum, or reject a request.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "support/fake_backend.h"

namespace korvel::test {

class FakeDatastore {
public:
    using Json = nlohmann::ordered_json;
    static inline const QString syncPath = QStringLiteral("/public/datastore/sync");
    static inline const QString mediaPath = QStringLiteral("/public/datastore/media");

    explicit FakeDatastore(FakeBackend &backend);

    // The token a team's requests must carry.
    void allowTeam(const QString &team, const QString &apiToken) { _tokens[team] = apiToken; }

    // ---- sync switches ----
    void warnTable(const QString &table, const QString &warning) { _warnings[table] = warning; }
    void failTable(const QString &table, int status) { _tableFailures[table] = status; }
    void corruptChecksum(const QString &table) { _corrupt.insert(table); }
    void dropTableFromAnswer(const QString &table) { _dropped.insert(table); }
    // An extra table the client did not ask about.
    void addUnaskedTable(const QString &table) { _unasked = table; }
    void rejectWithStatus(int status, const Json &error = nullptr, const Json &errorLocalized = nullptr);
    void answerWithBody(const QByteArray &body) { _rawBody = body; }
    void clearSwitches();
    // Runs when a sync request has been read, before it is answered (a user editing meanwhile).
    std::function<void()> onSyncRequest;

    // ---- server-side state ----
    // Removes a row for good; clients behind the cursor receive it under "deleted".
    void purgeRow(const QString &team, const QString &table, const QString &uuid);
    // An edit made by another client: the row gets a new version.
    void editRow(const QString &team, const QString &table, const QString &uuid, const std::string &column, const Json &value,
                 qint64 changedAt);
    // Stores rows as if other devices had sent them (bulk set-up for large syncs).
    void seedRows(const QString &team, const QString &table, const std::vector<Json> &rows);
    std::optional<Json> row(const QString &team, const QString &table, const QString &uuid) const;
    int rowCount(const QString &team, const QString &table) const;
    qint64 version(const QString &team) const { return _version.value(team); }
    int syncRequests() const { return _syncRequests; }
    qint64 lastSyncHandlingMs() const { return _lastHandlingMs; }
    QString checksum(const QString &team, const QString &table) const;
    QString computeChecksum(const QString &team, const QString &table) const;

    // ---- media ----
    void failUploads(bool fail) { _failUploads = fail; }
    void failDeletes(bool fail) { _failDeletes = fail; }
    void answerUploadsWithoutUrl(bool on) { _uploadWithoutUrl = on; }
    int mediaCount() const { return int(_media.size()); }
    bool hasMedia(const QString &key) const { return _media.count(key) > 0; }
    // The file name a stored file was uploaded under ("" for an unknown key), and the names of
    // every stored file in name order, one entry per file.
    QString mediaFileName(const QString &key) const;
    QStringList mediaFileNames() const;
    int uploads() const { return _uploads; }
    const std::vector<QStringList> &deleteRequests() const { return _deleteRequests; }
    // Adds a file at a path of the server (for download tests), returning its URL.
    QString serveFile(const QString &path, const QByteArray &bytes);

private:
    // A row as the server keeps it: the document, its version and its wire text, written once
    // when the row is stored and sent as it is to every client that asks for it.
    struct StoredRow {
        Json row;
        qint64 version = 0;
        QByteArray text;
        std::string checksumEntry; // {"uuid":…,"changed_at":…,"sync_ver":…}; empty when not counted
    };
    struct Tombstone {
        QString uuid;
        qint64 version = 0;
    };
    // The rows by uuid (byte order) and by version, so that "newer than the cursor" is a range
    // read rather than a scan of every row.
    struct Table {
        std::map<QString, StoredRow> rows;
        std::map<qint64, QString> byVersion;
        std::size_t textBytes = 0, checksumBytes = 0; // the stored texts' sizes, to size answers up front
        void put(const QString &uuid, StoredRow row);
        bool erase(const QString &uuid);
    };

    FakeBackend::Response handleSync(const FakeBackend::Request &request);
    FakeBackend::Response answerSync(const FakeBackend::Request &request);
    FakeBackend::Response handleUpload(const FakeBackend::Request &request);
    const Table *table(const QString &team, const QString &table) const;
    static void appendNewerRows(QByteArray &out, const Table &rows, qint64 cursor, const QSet<QString> &acked,
                                const QSet<QString> &returnAnyway);

    FakeBackend &_backend;
    QHash<QString, QString> _tokens;
    QHash<QString, qint64> _version;
    std::map<QString, std::map<QString, Table>> _rows;                  // team → table → rows
    std::map<QString, std::map<QString, std::vector<Tombstone>>> _purged; // team → table → removed rows
    QHash<QString, QString> _warnings;
    QHash<QString, int> _tableFailures;
    QSet<QString> _corrupt, _dropped;
    QString _unasked;
    std::optional<std::tuple<int, Json, Json>> _reject;
    QByteArray _rawBody;
    int _syncRequests = 0;
    qint64 _lastHandlingMs = 0;
    mutable std::map<std::pair<QString, QString>, QString> _checksums; // (team, table), dropped on a write

    // One entry per stored file: every upload is stored under a key of its own.
    struct StoredMedia {
        QString fileName;
        QByteArray bytes;
    };
    std::map<QString, StoredMedia> _media;
    int _nextKey = 1;
    int _uploads = 0;
    bool _failUploads = false, _failDeletes = false, _uploadWithoutUrl = false;
    std::vector<QStringList> _deleteRequests;
};

} // namespace korvel::test
