#include "datastore/data_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QStringBuilder>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <QCoro/QCoroNetworkReply>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <cmath>
#include <map>

#include "datastore/datastore_exception.h"
#include "utils/background_disposal.h"

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

const QString kStale = QStringLiteral("STALE_CURSOR_DETECTED");
// The most room taken up front for an answer on the word of its stated length.
constexpr qint64 kMaxReservedAnswerBytes = qint64(256) << 20;

QString jsonText(const Json &json) { return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace)); }

// A text as a JSON string, escaped as the JSON library writes it; printable ASCII without quotes
// or backslashes (every table name) needs no escaping and is written as it is.
void appendJsonText(std::string &out, const QString &text)
{
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\';
    if (plain) {
        out += '"';
        for (const QChar c : text)
            out += char(c.unicode());
        out += '"';
        return;
    }
    out += Json(text.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
}

const QString &uuidOf(const SyncRowSet::Row &element)
{
    if (!element.uuid)
        throw DatastoreException(QStringLiteral("A row of the answer has no uuid"));
    return *element.uuid;
}

DatastoreSyncError::ExceptionKind kindOf(QNetworkReply::NetworkError error, bool timedOut)
{
    if (timedOut || error == QNetworkReply::TimeoutError)
        return DatastoreSyncError::ExceptionKind::timeout;
    if (error >= QNetworkReply::ConnectionRefusedError && error < QNetworkReply::ContentAccessDenied)
        return DatastoreSyncError::ExceptionKind::connection; // connection, proxy and TLS failures
    return DatastoreSyncError::ExceptionKind::other;
}

QString decodeBody(const QByteArray &body, const QString &contentType)
{
    const qsizetype at = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// The end-of-run table of figures.
void logReport(const DataStore::LogSink &log, int status, qint64 durationMs, const std::vector<TableSyncStat> &stats,
               bool stale)
{
    if (stats.empty()) {
        log(QStringLiteral("ℹ️  No tables processed."));
        return;
    }
    static const QString rule(60, QChar(0x2500));
    static const QString dots(60, QChar(0x00B7));
    // A row of the table, gathered into one string.
    auto line = [](const QString &c1, int w1, const QString &c2, const QString &c3, const QString &c4, const QString &c5) {
        return QString(QLatin1String("  ") % c1.leftJustified(w1) % QLatin1Char(' ') % c2.rightJustified(6) % QLatin1Char(' ')
                       % c3.rightJustified(8) % QLatin1Char(' ') % c4.rightJustified(8) % QLatin1Char(' ')
                       % c5.rightJustified(6));
    };
    log(QString());
    log(rule);
    log(QStringLiteral("  SYNC COMPLETE  |  Status: %1  |  %2ms").arg(status).arg(durationMs));
    log(rule);
    log(line(QStringLiteral("Table"), 20, QStringLiteral("↗sent"), QStringLiteral("↓client"), QStringLiteral("↑server"),
             QStringLiteral("✗del")));
    log(dots);
    qint64 s = 0, r = 0, v = 0, d = 0;
    for (const TableSyncStat &t : stats) {
        log(line(t.table + QLatin1Char(' ') + (t.checksumOk ? QStringLiteral("✅") : QStringLiteral("❌")), 22,
                 QString::number(t.sent), QString::number(t.received), QString::number(t.resolved), QString::number(t.deleted)));
        s += t.sent;
        r += t.received;
        v += t.resolved;
        d += t.deleted;
    }
    log(dots);
    log(line(QStringLiteral("TOTAL"), 22, QString::number(s), QString::number(r), QString::number(v), QString::number(d)));
    log(rule);
    if (stale)
        log(QStringLiteral("  ⚠️  STALE_CURSOR_DETECTED — cursors reset, full sync on next run"));
}

} // namespace

Json DataStore::toJsonValue(const SqlValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return Json(*i);
    if (const auto *d = std::get_if<double>(&value))
        return Json(*d);
    if (const auto *s = std::get_if<QString>(&value))
        return Json(s->toStdString());
    if (const auto *b = std::get_if<QByteArray>(&value))
        return Json(b->toBase64().toStdString());
    return Json(nullptr);
}

SqlValue DataStore::fromJsonValue(const Json &value)
{
    if (value.is_null())
        return std::monostate{};
    if (value.is_boolean())
        return qint64(value.get<bool>() ? 1 : 0);
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return jsonText(value);
}

namespace {

// MD5 of the lower-cased text in UTF-16LE, as hex.
QString checksumOfText(const QString &text)
{
    const QString lower = text.toLower();
    QByteArray utf16le(lower.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(lower.utf16(), lower.size(), utf16le.data());
    return QString::fromLatin1(QCryptographicHash::hash(utf16le, QCryptographicHash::Md5).toHex());
}

// The MD5 of an ASCII text lower-cased and widened to UTF-16LE (the same bytes as through a
// QString), over pieces of the text handed over in order. From the second piece on (a large
// text) the widening and hashing run on a worker thread, so the caller goes on producing the next
// pieces meanwhile; at most a few pieces wait at a time. A piece with any other character makes
// the text no longer ASCII (asciiOnly()), and its hash is then of no use.
class LowerUtf16Md5 {
public:
    LowerUtf16Md5() = default;
    LowerUtf16Md5(const LowerUtf16Md5 &) = delete;
    LowerUtf16Md5 &operator=(const LowerUtf16Md5 &) = delete;
    ~LowerUtf16Md5() { finish(); }

    // Takes the piece's text, leaving `piece` empty.
    void add(std::string &piece)
    {
        if (!_worker.joinable() && _pieces++ == 0) {
            hash(piece);
            piece.clear();
            return;
        }
        if (!_worker.joinable() && !_inline) {
            try {
                _worker = std::thread([this] { work(); });
            } catch (const std::system_error &) {
                _inline = true; // no thread to be had: hashed here
            }
        }
        if (_inline) {
            hash(piece);
            piece.clear();
            return;
        }
        std::unique_lock lock(_mutex);
        _roomLeft.wait(lock, [this] { return _queue.size() < 4; });
        _queue.emplace_back().swap(piece);
        _pending.notify_one();
    }
    bool asciiOnly()
    {
        finish();
        return _ascii;
    }
    QByteArray result()
    {
        finish();
        return _md5.result();
    }

private:
    void hash(const std::string &piece)
    {
        if (!_ascii)
            return;
        _widened.resize(qsizetype(2 * piece.size()));
        char *out = _widened.data();
        bool ascii = true;
        for (const char c : piece) {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            *out++ = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            *out++ = 0;
        }
        _ascii = ascii;
        if (ascii)
            _md5.addData(_widened);
    }
    void work()
    {
        for (;;) {
            std::string piece;
            {
                std::unique_lock lock(_mutex);
                _pending.wait(lock, [this] { return !_queue.empty() || _closed; });
                if (_queue.empty())
                    return;
                piece = std::move(_queue.front());
                _queue.pop_front();
                _roomLeft.notify_one();
            }
            hash(piece);
        }
    }
    void finish()
    {
        if (!_worker.joinable())
            return;
        {
            const std::lock_guard lock(_mutex);
            _closed = true;
        }
        _pending.notify_one();
        _worker.join();
    }

    QCryptographicHash _md5{QCryptographicHash::Md5};
    QByteArray _widened;
    bool _ascii = true; // the worker's once it runs; read after it was joined
    bool _inline = false;
    int _pieces = 0;
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _pending, _roomLeft;
    std::deque<std::string> _queue;
    bool _closed = false;
};

// Appends the compact JSON of a cell as toJsonValue gives it: plain ASCII text and integers
// directly, anything else through the JSON library.
void appendCell(std::string &out, const SqlCursor &row, int i, bool truncateReal)
{
    switch (row.type(i)) {
    case SqlCellType::integer: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, row.integer(i)).ptr;
        out.append(digits, std::size_t(end - digits));
        return;
    }
    case SqlCellType::real:
        if (truncateReal) {
            out += std::to_string(qint64(std::trunc(row.real(i))));
            return;
        }
        break;
    case SqlCellType::text: {
        const QByteArrayView bytes = row.utf8(i);
        bool plain = true;
        for (const char c : bytes)
            plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
        if (plain) {
            out += '"';
            out.append(bytes.data(), std::size_t(bytes.size()));
            out += '"';
            return;
        }
        break;
    }
    default:
        break;
    }
    out += DataStore::toJsonValue(row.value(i)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

QString DataStore::checksumOfRows(const Json &rows)
{
    if (rows.empty())
        return QString();
    return checksumOfText(jsonText(rows));
}

namespace {

// The text checksumOfRows would hash for a table's live synced rows, written straight from the
// statement and handed to `take` in pieces of about 128 KB, in order (it may take the text out).
// False for a table without such rows (nothing is handed over).
template <typename Take>
bool writeChecksumText(DatastoreDb &db, const QString &table, Take &&take)
{
    constexpr std::size_t pieceBytes = 128 * 1024;
    std::string piece;
    piece.reserve(pieceBytes + 256);
    piece += '[';
    bool any = false;
    db.rawQueryEach(QStringLiteral("SELECT uuid, changed_at, sync_ver FROM ") + DatastoreDb::quote(table)
                        + QStringLiteral(" WHERE is_deleted = 0 AND sync_ver > 0 ORDER BY uuid"),
                    {}, [&](const SqlCursor &row) {
                        if (any)
                            piece += ',';
                        any = true;
                        piece += "{\"uuid\":";
                        appendCell(piece, row, 0, false);
                        piece += ",\"changed_at\":";
                        appendCell(piece, row, 1, true);
                        piece += ",\"sync_ver\":";
                        appendCell(piece, row, 2, true);
                        piece += '}';
                        if (piece.size() >= pieceBytes) {
                            take(piece);
                            piece.clear();
                            piece.reserve(pieceBytes + 256);
                        }
                    });
    if (!any)
        return false;
    piece += ']';
    take(piece);
    return true;
}

} // namespace

QString DataStore::computeChecksum(DatastoreDb &db, const QString &table)
{
    // ASCII text (the usual case) is hashed a piece at a time as it is written, a large table's
    // pieces on a worker thread while the next rows are read. Text with other characters is
    // written again, whole, and hashed through a QString, whose lower-casing knows them: nothing
    // waits in between, so the rows read are the same.
    LowerUtf16Md5 md5;
    if (!writeChecksumText(db, table, [&](std::string &piece) { md5.add(piece); }))
        return QString();
    if (md5.asciiOnly())
        return QString::fromLatin1(md5.result().toHex());
    std::string text;
    writeChecksumText(db, table, [&](const std::string &piece) { text += piece; });
    return checksumOfText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QCoro::Task<SyncResult> DataStore::sync(DatastoreDb &db, QString apiToken, DatastoreConfig config, QString licenseId,
                                        LogSink onLog, ProgressSink onProgress, QNetworkAccessManager *network,
                                        int timeoutMs, std::shared_ptr<QHash<QString, QString>> verifiedChecksums)
{
    const auto log = [&](const QString &line) {
        if (onLog)
            onLog(line);
    };
    const auto progress = [&](const SyncProgress &p) {
        if (onProgress)
            onProgress(p);
    };
    SyncResult result;

    // 1. Nothing leaves without an account and a team.
    if (licenseId.trimmed().isEmpty() || apiToken.trimmed().isEmpty()) {
        log(QStringLiteral("⚠️  No signed-in team account — nothing was sent."));
        result.errors << QStringLiteral("You are not signed in to a team account. Please sign in to sync your data.");
        co_return result;
    }

    // 2.–6. Read everything to send. A run with nothing to send reads the database in four
    // statements: the tables with their columns, the cursors, the version and one test of every
    // table for rows to send.
    // The reads run in one read transaction: each statement outside one takes and drops the file
    // lock on its own, and that costs more than the statements of an idle run.
    DatastoreDb::TableCache known;
    std::map<QString, SyncCursorRecord> storedCursors;
    qint64 version = 0;
    std::map<QString, SyncCursorRecord> cursorsBefore;
    std::vector<bool> pending; // per syncable table: whether it has rows to send
    const QString where = QStringLiteral(" WHERE changed_at > ? OR sync_ver <= 0");
    db.runInTransaction([&] {
        known = SqliteManager::tables(db);
        const auto &allTables = *known.tables;
        const auto readCursors = [&] {
            storedCursors.clear();
            for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT * FROM sync_cursor"))) {
                SyncCursorRecord record;
                record.table = row.text(u"table_name");
                record.clientDate = row.integer(u"sync_client_date");
                record.serverDate = row.integer(u"sync_server_date");
                storedCursors[record.table] = record;
            }
        };
        bool cursorsComplete = false;
        for (const auto &[name, schema] : allTables)
            cursorsComplete = cursorsComplete || name == QLatin1String("sync_cursor");
        if (cursorsComplete) {
            readCursors();
            for (const auto &[name, schema] : allTables)
                cursorsComplete = cursorsComplete && (name == QLatin1String("sync_cursor") || storedCursors.count(name) > 0);
        }
        if (!cursorsComplete) {
            // Every table gets its cursor row.
            DataStoreCursorManager::initSyncCursorTable(db);
            readCursors();
        }
        version = SqliteManager::getDatabaseVersion(db);
        const auto &syncable = *known.syncable;
        for (const auto &[table, tableSchema] : syncable) {
            SyncCursorRecord cursor;
            if (auto stored = storedCursors.find(table); stored != storedCursors.end())
                cursor = stored->second;
            else
                cursor = DataStoreCursorManager::getSyncCursorForTable(db, table);
            cursorsBefore[table] = cursor;
        }
        // Which tables have rows to send, in one statement (the changed_at and unsynced indexes
        // answer each test without reading the table).
        if (!syncable.empty()) {
            // Written once per schema and kept with the tables it tests.
            const bool cached = db.tableCache.tables == known.tables;
            QString sql = cached ? db.tableCache.pendingTestSql : QString();
            if (sql.isEmpty()) {
                QStringList tests;
                for (const auto &[table, tableSchema] : syncable)
                    tests << QStringLiteral("EXISTS (SELECT 1 FROM ") + DatastoreDb::quote(table) + where + QLatin1Char(')');
                sql = QStringLiteral("SELECT ") + tests.join(QStringLiteral(", "));
                if (cached)
                    db.tableCache.pendingTestSql = sql;
            }
            SqlArgs dates;
            for (const auto &[table, tableSchema] : syncable)
                dates.push_back(cursorsBefore[table].clientDate);
            const SqlRows answer = db.rawQuery(sql, dates);
            for (int i = 0; i < int(syncable.size()); ++i)
                pending.push_back(!answer.empty() && std::get_if<qint64>(&answer.front().at(i))
                                  && std::get<qint64>(answer.front().at(i)) != 0);
        }
    });
    log(QStringLiteral("ℹ️  Database version (PRAGMA user_version): %1").arg(version));
    const auto &tablesWithSchemas = *known.syncable;
    QStringList tables;
    for (const auto &[name, schema] : tablesWithSchemas)
        tables << name;
    log(QStringLiteral("ℹ️  Found %1 syncable table(s): %2").arg(tables.size()).arg(tables.join(QStringLiteral(", "))));
    const qint64 clientDate = QDateTime::currentMSecsSinceEpoch();

    std::map<QString, qint64> sentPerTable;
    qint64 rowsInRequest = 0;
    // The request is written as text as it is built: the tables' schemas are kept as text, and a
    // run with nothing to send is mostly them.
    std::string tablesText = "[";
    for (std::size_t index = 0; index < tablesWithSchemas.size(); ++index) {
        const QString &table = tablesWithSchemas[index].first;
        const SyncCursorRecord &cursor = cursorsBefore[table];
        qint64 sending = 0;
        if (index > 0)
            tablesText += ',';
        tablesText += "{\"name\":";
        appendJsonText(tablesText, table);
        tablesText += ",\"records\":";
        if (pending[index]) {
            Json records = Json::array();
            for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT * FROM ") + DatastoreDb::quote(table) + where,
                                                 {cursor.clientDate})) {
                Json record = Json::object();
                for (int i = 0; i < row.size(); ++i)
                    record[row.names().at(i).toStdString()] = toJsonValue(row.at(i));
                records.push_back(std::move(record));
            }
            sending = qint64(records.size());
            tablesText += records.dump(-1, ' ', false, Json::error_handler_t::replace);
        } else {
            tablesText += "[]";
        }
        log(QStringLiteral("  [") + table + QStringLiteral("] cursor=(client:") + QString::number(cursor.clientDate)
            + QStringLiteral(", server:") + QString::number(cursor.serverDate) + QStringLiteral(") | records to send: ")
            + QString::number(sending));
        sentPerTable[table] = sending;
        rowsInRequest += sending;
        tablesText += ",\"sync_client_date\":";
        tablesText += std::to_string(cursor.clientDate);
        tablesText += ",\"sync_server_date\":";
        tablesText += std::to_string(cursor.serverDate);
        tablesText += ",\"schema\":";
        tablesText += (*known.schemaTexts)[index];
        tablesText += '}';
    }
    tablesText += ']';

    // 7.
    if (tables.isEmpty()) {
        log(QStringLiteral("ℹ️  No syncable tables found, skipping sync."));
        result.success = true;
        co_return result;
    }

    // 8.–9. The members in the order the server has always been sent them.
    std::string request = "{\"licenseId\":";
    appendJsonText(request, licenseId);
    request += ",\"appKey\":";
    appendJsonText(request, config.appKey);
    request += ",\"client_date\":";
    request += std::to_string(clientDate);
    request += ",\"tables\":";
    request += tablesText;
    tablesText = std::string(); // the copy can be large
    request += ",\"apiToken\":";
    appendJsonText(request, apiToken);
    request += ",\"databaseVersion\":";
    request += std::to_string(version);
    request += '}';
    log(QStringLiteral("🔄 Sending sync request to %1 ...").arg(config.syncUrl));
    progress({SyncPhase::sendingRequest, QString(), 0, 0, 0, int(tables.size()), 0, rowsInRequest});

    const auto fail = [&](DatastoreSyncError::ExceptionKind kind, const QString &error) {
        const QString text = DatastoreSyncError::messageForException(kind);
        result.errors << text;
        log(QStringLiteral("❌ Sync error — ") + error);
        log(QStringLiteral("   → ") + text);
        result.success = false;
        result.durationMs = 0;
    };

    const QUrl url(config.syncUrl);
    if (!url.isValid() || url.scheme().isEmpty()) {
        fail(DatastoreSyncError::ExceptionKind::connection, QStringLiteral("no sync address configured"));
        co_return result;
    }
    QNetworkRequest http(url);
    http.setRawHeader("Content-Type", "application/json; charset=utf-8");
    http.setRawHeader("api-key", config.apiKey.toUtf8());
    const QByteArray body = QByteArray::fromStdString(request);
    request = std::string();
    QPointer<QNetworkReply> reply = network->post(http, body);
    auto timedOut = std::make_shared<bool>(false);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply.data(), [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    });
    // The answer is gathered as it arrives, into one buffer sized from its stated length: a large
    // answer is then not copied together from its pieces once it is complete.
    auto received = std::make_shared<QByteArray>();
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [reply, received] {
        if (!reply)
            return;
        if (received->isEmpty()) {
            const qint64 stated = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (stated > 0 && stated <= kMaxReservedAnswerBytes)
                received->reserve(qsizetype(stated));
        }
        received->append(reply->readAll());
    });
    guard.start(timeoutMs);
    co_await reply.get();
    guard.stop();
    if (!reply) {
        fail(DatastoreSyncError::ExceptionKind::other, QStringLiteral("request dropped"));
        co_return result;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid() || *timedOut) {
        fail(kindOf(reply->error(), *timedOut), reply->errorString());
        co_return result;
    }
    const int status = statusAttr.toInt();
    received->append(reply->readAll());
    const QByteArray answer = std::move(*received);

    // 10.–11.
    log(QStringLiteral("📡 HTTP %1").arg(status));
    progress({SyncPhase::receivingResponse, QString(), 0, 0, 0, int(tables.size()), 0, 0});
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // UTF-8 (the usual case) is parsed straight from the bytes; another declared charset is
    // decoded first.
    const bool utf8 = !contentType.contains(QStringLiteral("charset="), Qt::CaseInsensitive)
                      || contentType.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive);
    const QString bodyHead = decodeBody(answer.left(2000), contentType).left(500);
    if (status != 200) {
        const QString text = DatastoreSyncError::messageForHttp(status);
        result.errors << text;
        log(QStringLiteral("❌ Sync failed — HTTP %1").arg(status));
        log(QStringLiteral("   → ") + text);
        log(QStringLiteral("   Body: ") + bodyHead);
        co_return result;
    }

    // 12.
    SyncResponse response;
    try {
        if (utf8) {
            response = SyncResponse::parse(answer.constData(), answer.constData() + answer.size());
        } else {
            const std::string text = decodeBody(answer, contentType).toStdString();
            response = SyncResponse::parse(text.data(), text.data() + text.size());
        }
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        result.errors << QStringLiteral("Failed to parse sync response: ") + error + QStringLiteral("\nBody: ") + bodyHead;
        log(QStringLiteral("❌ Failed to parse sync response — ") + error);
        log(QStringLiteral("   Body: ") + bodyHead);
        co_return result;
    }

    // 13.
    if (response.status != 0) {
        const QString text = DatastoreSyncError::messageFor(response.error, response.errorLocalized, response.status);
        result.errors << text;
        log(QStringLiteral("❌ Server rejected sync — status %1").arg(response.status));
        if (response.error)
            log(QStringLiteral("   error: ") + *response.error);
        if (response.errorLocalized)
            log(QStringLiteral("   error_localized: ") + *response.errorLocalized);
        log(QStringLiteral("   → ") + text);
        result.durationMs = response.durationMs;
        co_return result;
    }

    // 14.–15. From here to the end nothing waits: local edits cannot slip in between a table's
    // check for them and its commit.
    qint64 overallTotal = 0;
    for (const SyncTableResponse &t : response.tables)
        overallTotal += qint64(t.newToClient.size() + t.newToServer.size() + t.deleted.size());
    qint64 overallDone = 0;
    bool stale = false;
    bool stopped = false;
    const int tableCount = int(response.tables.size());
    for (int index = 0; index < tableCount; ++index) {
        SyncTableResponse &t = response.tables[std::size_t(index)];
        const qint64 statements = qint64(t.newToClient.size() + t.newToServer.size() + t.deleted.size());
        if (!sentPerTable.count(t.name))
            continue; // not asked about: nothing is written for it
        if (t.status != 0) {
            result.errors << QStringLiteral("Some data (%1) could not be synced. Please try again.").arg(t.name);
            log(QStringLiteral("❌ Table [%1] error (status %2): %3").arg(t.name).arg(t.status).arg(t.error.value_or(QStringLiteral("no detail"))));
            overallDone += statements;
            continue;
        }
        try {
            QElapsedTimer watch;
            watch.start();
            const qint64 step = std::clamp<qint64>(qint64(std::ceil(double(statements) / 100.0)), 1, qint64(1) << 30);
            qint64 done = 0;
            const auto advance = [&] {
                ++done;
                if (done == statements || done % step == 0)
                    progress({SyncPhase::updatingTable, t.name, int(done), int(statements), index + 1, tableCount,
                              overallDone + done, overallTotal});
            };
            int kept = 0;
            // A table with nothing received writes nothing.
            if (statements > 0) {
                const QString quoted = DatastoreDb::quote(t.name);
                // Rows edited here since the request was built are newer than the answer: they stay
                // and go out with the next run.
                QSet<QString> editedMeanwhile;
                for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT uuid FROM ") + quoted + QStringLiteral(" WHERE changed_at > ?"),
                                                     {clientDate}))
                    editedMeanwhile.insert(row.text(u"uuid"));
                auto batch = db.batch();
                // Each distinct key sequence of the received rows has its statement, built once.
                std::vector<QString> insertSql;
                for (const QStringList &columns : t.newToClient.shapes)
                    insertSql.push_back(DatastoreDb::insertSql(t.name, columns, DatastoreConflict::replace));
                for (SyncRowSet::Row &element : t.newToClient.rows) {
                    if (element.shape < 0)
                        throw DatastoreException(QStringLiteral("A row of new_to_client for %1 is not an object").arg(t.name));
                    if (editedMeanwhile.contains(uuidOf(element)))
                        ++kept;
                    else
                        batch->rawUpdate(insertSql[std::size_t(element.shape)], std::move(element.values));
                    advance();
                }
                const QString ackSql = QStringLiteral("UPDATE ") + quoted + QStringLiteral(" SET \"sync_ver\" = ? WHERE \"uuid\" = ?");
                const QString syncVer = QStringLiteral("sync_ver");
                for (const SyncRowSet::Row &ack : t.newToServer.rows) {
                    // (No conditional expressions over temporaries in this coroutine: the compiler
                    // destroys their results twice.)
                    SqlValue version;
                    if (const SqlValue *ver = t.newToServer.value(ack, syncVer))
                        version = *ver;
                    batch->rawUpdate(ackSql, {version, uuidOf(ack)});
                    advance();
                }
                const QString deleteSql = QStringLiteral("DELETE FROM ") + quoted + QStringLiteral(" WHERE \"uuid\" = ?");
                for (const SyncRowSet::Row &element : t.deleted.rows) {
                    if (element.shape < 0)
                        throw DatastoreException(QStringLiteral("A row of deleted for %1 is not an object").arg(t.name));
                    const QString uuid = uuidOf(element);
                    if (editedMeanwhile.contains(uuid))
                        ++kept;
                    else
                        batch->rawUpdate(deleteSql, {uuid});
                    advance();
                }
                batch->commit();
            }
            if (kept > 0)
                log(QStringLiteral("  [%1] kept %2 row(s) edited during the sync; they go out next time").arg(t.name).arg(kept));

            if (t.warnings.contains(kStale)) {
                log(QStringLiteral("⚠️  STALE_CURSOR_DETECTED for table [%1] — cursors will be reset").arg(t.name));
                stale = true;
            }
            // A table in which nothing moved keeps its cursors as they are: no row changed locally
            // between the old client cursor and this run (it would have been sent), so moving it
            // would change nothing but cost a write.
            const SyncCursorRecord &before = cursorsBefore[t.name];
            const bool idle = statements == 0 && sentPerTable[t.name] == 0 && before.serverDate == t.syncServerDate;
            if (stale)
                DataStoreCursorManager::saveSyncCursorForTable(db, t.name, 0, 0);
            else if (!idle || before.clientDate == 0)
                DataStoreCursorManager::saveSyncCursorForTable(db, t.name, clientDate, t.syncServerDate);

            QString local;
            bool checksumOk = false;
            if (idle && verifiedChecksums && verifiedChecksums->contains(t.name) && verifiedChecksums->value(t.name) == t.checksum) {
                local = t.checksum; // nothing moved on either side since it was verified
                checksumOk = true;
            } else {
                local = computeChecksum(db, t.name);
                checksumOk = local == t.checksum;
            }
            if (verifiedChecksums) {
                if (checksumOk && kept == 0)
                    verifiedChecksums->insert(t.name, local);
                else
                    verifiedChecksums->remove(t.name);
            }
            if (!checksumOk && kept > 0) {
                // The kept rows differ from the server's copy by design; they are checked after
                // they were sent.
                log(QStringLiteral("  [%1] checksum check deferred until the kept rows are sent").arg(t.name));
                checksumOk = true;
            } else if (!checksumOk) {
                result.errors << QStringLiteral("Data verification failed for %1. It will re-sync next time.").arg(t.name);
                log(QStringLiteral("❌ Checksum MISMATCH [%1] — server: %2 | client: %3").arg(t.name, t.checksum, local));
                // Without this the next run would ask only for newer rows and never repair the table.
                DataStoreCursorManager::resetSyncCursorForTable(db, t.name);
            }
            result.tables.push_back({t.name, sentPerTable[t.name], qint64(t.newToClient.size()), qint64(t.newToServer.size()),
                                     qint64(t.deleted.size()), checksumOk, watch.elapsed()});
            overallDone += statements;
        } catch (const std::exception &e) {
            fail(DatastoreSyncError::ExceptionKind::other, errorText(e));
            stopped = true;
            break;
        }
    }

    // 16.–17.
    if (!stopped)
        logReport(log, response.status, response.durationMs, result.tables, stale);
    result.success = result.errors.isEmpty();
    result.durationMs = response.durationMs;
    result.staleCursorReset = stale;
    if (overallTotal >= 512)
        releaseInBackground(std::move(response)); // the received rows, let go of off the event loop
    co_return result;
}

} // namespace korvel
