/*
 * Simulates the datastore's sync endpoint and a media store on top of FakeBackend. Rows live per
 * team and table in Table objects that keep each row's stored JSON text, its checksum entry and a
 * version index. Every change takes the next number from a per-team version counter, which also
 * serves as the cursor the client sends back. answerSync checks the team's token, merges the
 * client's records into the tables and writes the reply straight into one byte buffer, reusing the
 * stored row text. Checksums are cached per table, and the cached entry is dropped wherever this
 * file changes that table's rows.
 */
#include "support/json_document_sink.h"
#include "support/fake_datastore.h"

#include "datastore/json_event_reader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace korvel::test {

using Json = FakeDatastore::Json;

namespace {

// Non-string values, null included, become an empty QString.
QString qs(const Json &v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// Missing or non-numeric members read as 0; a floating value is truncated, so 12.9 gives 12.
qint64 num(const Json &row, const char *key)
{
    auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return 0;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

// Everything of a row but its version, to tell a re-sent copy from a change.
Json withoutVersion(Json row)
{
    row.erase("sync_ver");
    return row;
}

// The request body as a document; a discarded value when it is not JSON.
// The request's document. The tables' schemas are read but left out: nothing here looks at them.
Json parseBody(const QByteArray &body)
{
    std::optional<Json> document = JsonDocumentSink::read(body.constData(), body.constData() + body.size(), "schema");
    // A failed read gives a discarded value, which answerSync's is_object() test rejects.
    return document ? std::move(*document) : Json(Json::value_t::discarded);
}

struct Part {
    QByteArray name, fileName, body;
};

// Unlike parseMultipart, this removes every quote from the boundary and lets a part run up to the
// next bare delimiter. The CRLFs around each part are trimmed afterwards.
std::vector<Part> multipart(const FakeBackend::Request &request)
{
    std::vector<Part> parts;
    const QByteArray type = request.headers.value("content-type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    boundary.replace('"', "");
    const QByteArray delimiter = "--" + boundary;
    const QList<QByteArray> chunks = request.body.split('\n'); // not used for binary safety
    (void)chunks;
    qsizetype pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        const qsizetype start = pos + delimiter.size();
        // Two dashes after the delimiter close the form.
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf(delimiter, start);
        if (next < 0)
            break;
        QByteArray chunk = request.body.mid(start, next - start);
        // Strips the CRLF after this delimiter and the one before the next, leaving headers, blank
        // line and body.
        if (chunk.startsWith("\r\n"))
            chunk.remove(0, 2);
        if (chunk.endsWith("\r\n"))
            chunk.chop(2);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        Part p;
        const QByteArray headers = chunk.left(headerEnd);
        p.body = chunk.mid(headerEnd + 4);
        const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
        const QString h = QString::fromUtf8(headers);
        if (auto m = file.match(h); m.hasMatch())
            p.fileName = m.captured(1).toUtf8();
        // "name=" also matches inside "filename="; take the first plain one.
        for (auto it = name.globalMatch(h); it.hasNext();) {
            auto m = it.next();
            // Example: in a header with filename="a.png" ahead of name="file", the first hit is
            // preceded by "file" and is skipped, and the second gives "file".
            if (m.capturedStart() >= 4 && h.mid(m.capturedStart() - 4, 4) == QLatin1String("file"))
                continue;
            p.name = m.captured(1).toUtf8();
            break;
        }
        parts.push_back(p);
        // The next search starts at the delimiter that ended this part.
        pos = next;
    }
    return parts;
}

} // namespace

// _backend is kept for serveFile, and the handlers capture this, so the backend and this object
// must both outlive the requests.
FakeDatastore::FakeDatastore(FakeBackend &backend) : _backend(backend)
{
    backend.on(syncPath, [this](const FakeBackend::Request &r) { return handleSync(r); });
    backend.on(mediaPath + QStringLiteral("/upload"), [this](const FakeBackend::Request &r) { return handleUpload(r); });
    backend.on(mediaPath + QStringLiteral("/stat"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        const QString token = qs(body.value("apiToken", Json()));
        // A token of any team is accepted here, unlike sync, which checks the token against the
        // request's licenseId.
        if (token.isEmpty() || !_tokens.values().contains(token))
            return FakeBackend::json(Json{{"status", -11}, {"error", "invalid session"}});
        qint64 bytes = 0;
        for (const auto &[key, stored] : _media)
            bytes += stored.bytes.size();
        // Sizes here are binary megabytes: 3,145,728 stored bytes report 3.0.
        return FakeBackend::json(Json{{"status", 0},
                                      {"data",
                                       {{"currentFileCount", qint64(_media.size())},
                                        {"maxFileCount", 500},
                                        {"totalSizeMB", double(bytes) / (1024.0 * 1024.0)},
                                        {"maxTotalSizeMB", 100.0}}}});
    });
    backend.on(mediaPath + QStringLiteral("/delete"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        QStringList keys;
        for (const Json &k : body.value("hollbexMediaKeys", Json::array()))
            keys << qs(k);
        // Every delete request is recorded before the failure switch is checked, so a refused
        // delete still shows up in _deleteRequests.
        _deleteRequests.push_back(keys);
        if (_failDeletes)
            return FakeBackend::json(Json{{"status", 7}, {"message", "media store unavailable"}}, 503);
        // Keys that are not stored are ignored.
        for (const QString &k : keys)
            _media.erase(k);
        return FakeBackend::json(Json{{"status", 0}});
    });
}

void FakeDatastore::rejectWithStatus(int status, const Json &error, const Json &errorLocalized)
{
    // Only takes effect when no raw body is set, since answerSync checks the raw body first.
    _reject = std::make_tuple(status, error, errorLocalized);
}

void FakeDatastore::clearSwitches()
{
    // Stored rows, tombstones, tokens and media stay; only the switches are reset.
    _warnings.clear();
    _tableFailures.clear();
    _corrupt.clear();
    _dropped.clear();
    _unasked.clear();
    _reject.reset();
    _rawBody.clear();
    _failUploads = _failDeletes = _uploadWithoutUrl = false;
}

namespace {

// The compact JSON text of a value, appended; plain text and integers without a detour.
void appendValue(std::string &out, const Json &value)
{
    // Integers and plain strings are written directly; every other value goes through dump().
    if (value.is_number_integer()) {
        out += std::to_string(value.get<qint64>());
        return;
    }
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        bool plain = true;
        // A string is plain when it holds no control character, quote or backslash, so putting it
        // between quotes gives the same text that dump() would.
        for (const char c : text)
            plain = plain && c >= 0x20 && c != '"' && c != '\\';
        if (plain) {
            out += '"';
            out += text;
            out += '"';
            return;
        }
    }
    out += value.dump();
}

const Json &member(const Json &row, const char *key)
{
    // A missing member reads as null, which appendValue writes through dump().
    static const Json null;
    auto it = row.find(key);
    return it == row.end() ? null : *it;
}

// Appends the compact text of an object; the member named `spliced` is written by `write`.
void appendObject(QByteArray &out, const Json &object, const char *spliced, const std::function<void()> &write)
{
    out += '{';
    // Keys are escaped through dump(); the value of the member named by spliced is ignored, and
    // write() emits that member's text instead.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it != object.begin())
            out += ',';
        out += QByteArray::fromStdString(Json(it.key()).dump());
        out += ':';
        if (it.key() == spliced)
            write();
        else
            out += QByteArray::fromStdString(it.value().dump());
    }
    out += '}';
}

} // namespace

// Keeps three derived things in step with the row: its compact text, which the sync reply reuses
// verbatim; its checksum entry; and the byte totals with the version index. Each text adds its
// length plus one for a separator, and replacing a row subtracts the old row's share first.
void FakeDatastore::Table::put(const QString &uuid, StoredRow row)
{
    row.text = QByteArray::fromStdString(row.row.dump());
    row.checksumEntry.clear();
    // Deleted rows, and rows without a positive sync_ver, get an empty entry, which
    // computeChecksum skips but which still counts one byte in checksumBytes.
    if (num(row.row, "is_deleted") == 0 && num(row.row, "sync_ver") > 0) {
        // Example: uuid "a", changed_at 5 and sync_ver 7 give
        // {"uuid":"a","changed_at":5,"sync_ver":7}.
        row.checksumEntry = "{\"uuid\":";
        appendValue(row.checksumEntry, member(row.row, "uuid"));
        row.checksumEntry += ",\"changed_at\":";
        appendValue(row.checksumEntry, member(row.row, "changed_at"));
        row.checksumEntry += ",\"sync_ver\":";
        appendValue(row.checksumEntry, member(row.row, "sync_ver"));
        row.checksumEntry += '}';
    }
    textBytes += std::size_t(row.text.size()) + 1;
    checksumBytes += row.checksumEntry.size() + 1;
    auto existing = rows.find(uuid);
    if (existing != rows.end()) {
        textBytes -= std::size_t(existing->second.text.size()) + 1;
        checksumBytes -= existing->second.checksumEntry.size() + 1;
        // The old version's index entry is dropped before the new one is added, so byVersion holds
        // one entry per stored row.
        byVersion.erase(existing->second.version);
        existing->second = std::move(row);
        byVersion[existing->second.version] = uuid;
    } else {
        byVersion[row.version] = uuid;
        rows.emplace(uuid, std::move(row));
    }
}

// Returns whether the uuid was stored, so callers only act on a real removal.
bool FakeDatastore::Table::erase(const QString &uuid)
{
    auto existing = rows.find(uuid);
    if (existing == rows.end())
        return false;
    textBytes -= std::size_t(existing->second.text.size()) + 1;
    checksumBytes -= existing->second.checksumEntry.size() + 1;
    byVersion.erase(existing->second.version);
    rows.erase(existing);
    return true;
}

const FakeDatastore::Table *FakeDatastore::table(const QString &team, const QString &name) const
{
    auto t = _rows.find(team);
    if (t == _rows.end())
        return nullptr;
    auto tb = t->second.find(name);
    return tb == t->second.end() ? nullptr : &tb->second;
}

void FakeDatastore::purgeRow(const QString &team, const QString &table, const QString &uuid)
{
    _checksums.erase({team, table});
    // operator[] creates the team and table if they are missing. A tombstone is written only when
    // a row was really removed, and it gets a fresh version, so clients whose cursor is below that
    // version are told of the deletion.
    if (_rows[team][table].erase(uuid))
        _purged[team][table].push_back({uuid, ++_version[team]});
}

// Makes a server-side change: copies the existing row or starts from an empty object, sets one
// column, changed_at and sync_ver, and stores the result under the next team version, so the next
// sync sends it out.
void FakeDatastore::editRow(const QString &team, const QString &table, const QString &uuid, const std::string &column,
                            const Json &value, qint64 changedAt)
{
    _checksums.erase({team, table});
    Table &rows = _rows[team][table];
    StoredRow stored;
    if (auto existing = rows.rows.find(uuid); existing != rows.rows.end())
        stored.row = existing->second.row;
    stored.version = ++_version[team];
    stored.row[column] = value;
    stored.row["changed_at"] = changedAt;
    stored.row["sync_ver"] = stored.version;
    rows.put(uuid, std::move(stored));
}

void FakeDatastore::seedRows(const QString &team, const QString &table, const std::vector<Json> &rows)
{
    _checksums.erase({team, table});
    Table &stored = _rows[team][table];
    for (const Json &r : rows) {
        // Each seeded row takes its own version in input order; a later row with the same uuid
        // replaces an earlier one, and a row without a string uuid is stored under the empty uuid.
        StoredRow row{r, ++_version[team], {}, {}};
        row.row["sync_ver"] = row.version;
        stored.put(qs(r.value("uuid", Json())), std::move(row));
    }
}

std::optional<Json> FakeDatastore::row(const QString &team, const QString &table, const QString &uuid) const
{
    const Table *rows = this->table(team, table);
    if (!rows)
        return std::nullopt;
    auto r = rows->rows.find(uuid);
    if (r == rows->rows.end())
        return std::nullopt;
    return r->second.row;
}

int FakeDatastore::rowCount(const QString &team, const QString &table) const
{
    const Table *rows = this->table(team, table);
    return rows ? int(rows->rows.size()) : 0;
}

// The cache is keyed by team and table; a cached value is reused only until this file next changes
// that table's rows.
QString FakeDatastore::checksum(const QString &team, const QString &table) const
{
    if (auto cached = _checksums.find({team, table}); cached != _checksums.end())
        return cached->second;
    QString sum = computeChecksum(team, table);
    _checksums[{team, table}] = sum;
    return sum;
}


QString FakeDatastore::computeChecksum(const QString &team, const QString &table) const
{
    // Rows by uuid in byte order (std::map of QString compares UTF-16 units, the same for ASCII ids).
    std::string text = "[";
    if (const Table *rows = this->table(team, table))
        text.reserve(rows->checksumBytes + 2);
    if (const Table *rows = this->table(team, table))
        for (const auto &[uuid, stored] : rows->rows) {
            if (stored.checksumEntry.empty())
                continue;
            if (text.size() > 1)
                text += ',';
            text += stored.checksumEntry;
        }
    // A table with no live synced rows, or no table at all, gets an empty checksum rather than the
    // hash of "[]".
    if (text.size() == 1)
        return QString();
    text += ']';
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Non-ASCII text takes the slower path: the whole text is lower-cased by QString and encoded
    // as UTF-16LE before hashing.
    if (!ascii) {
        const QString lower = QString::fromStdString(text).toLower();
        QByteArray bytes(lower.size() * 2, Qt::Uninitialized); // UTF-16LE
        qToLittleEndian<quint16>(lower.utf16(), lower.size(), bytes.data());
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    // ASCII, as every id and number is: lower-cased and widened to UTF-16LE a piece at a time on
    // the way into the hash rather than through a copy of the whole text.
    QCryptographicHash md5(QCryptographicHash::Md5);
    // A 64 KiB buffer. Each input char adds two bytes, so the count reaches the buffer size
    // exactly and the check after the second byte is enough.
    std::array<char, 1 << 16> piece;
    std::size_t filled = 0;
    for (const char c : text) {
        // ASCII-only lower-casing is enough for this text, and the zero byte is the high half of
        // each UTF-16LE unit.
        piece[filled++] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        piece[filled++] = 0;
        if (filled == piece.size()) {
            md5.addData(QByteArrayView(piece.data(), qsizetype(filled)));
            filled = 0;
        }
    }
    // Flushes the remainder; an empty remainder adds nothing.
    md5.addData(QByteArrayView(piece.data(), qsizetype(filled)));
    return QString::fromLatin1(md5.result().toHex());
}

FakeBackend::Response FakeDatastore::handleSync(const FakeBackend::Request &request)
{
    // Times only the building of the answer, not the socket I/O.
    QElapsedTimer clock;
    clock.start();
    FakeBackend::Response response = answerSync(request);
    _lastHandlingMs = clock.elapsed();
    return response;
}

FakeBackend::Response FakeDatastore::answerSync(const FakeBackend::Request &request)
{
    // The count and the hook run before any switch is checked, so rejected and raw answers are
    // counted too.
    ++_syncRequests;
    if (onSyncRequest)
        onSyncRequest();
    // A raw body goes out verbatim with HTTP 200 and takes precedence over every other switch.
    if (!_rawBody.isEmpty()) {
        FakeBackend::Response r;
        r.body = _rawBody;
        return r;
    }
    if (_reject) {
        const auto &[status, error, localized] = *_reject;
        return FakeBackend::json(Json{{"status", status}, {"error", error}, {"error_localized", localized}, {"tables", nullptr}});
    }
    const Json body = parseBody(request.body);
    // A body that is not JSON, or one without tables, gets status -2.
    if (!body.is_object() || !body.contains("tables"))
        return FakeBackend::json(Json{{"status", -2}, {"error", "invalid request"}});
    const QString team = qs(body.value("licenseId", Json()));
    const QString token = qs(body.value("apiToken", Json()));
    // A known team with the wrong token is refused the same way as an unknown team.
    if (team.isEmpty() || !_tokens.contains(team) || _tokens.value(team) != token)
        return FakeBackend::json(Json{{"status", -11}, {"error", "invalid session"}, {"tables", nullptr}});

    // The answer is written as text into one buffer: stored rows go out as the text they were
    // stored with.
    QByteArray out;
    const Json head{{"status", 0},
                    {"licenseId", team.toStdString()},
                    {"tables", nullptr},
                    {"error", nullptr},
                    {"error_localized", nullptr},
                    {"duration_ms", 42},
                    {"server_time", 0}};
    // Only the tables member is spliced in; every other head value is a constant.
    appendObject(out, head, "tables", [&] {
        out += '[';
        bool firstTable = true;
        const auto nextTable = [&] {
            if (!firstTable)
                out += ',';
            firstTable = false;
        };
        // Tables are answered in request order; dropped names are skipped entirely, and their
        // records are not merged.
        for (const Json &t : body["tables"]) {
            const QString name = qs(t["name"]);
            if (_dropped.contains(name))
                continue;
            // The client's cursor is the team version it last saw; rows and tombstones above it
            // are new to this client.
            const qint64 cursor = num(t, "sync_server_date");
            // operator[] creates the team and table on first use, so an unknown table name starts
            // out empty.
            Table &rows = _rows[team][name];
            Json acks; // null until a row is acknowledged; written as [] while empty
            QSet<QString> acked, returnAnyway;
            for (const Json &record : t["records"]) {
                const QString uuid = qs(record.value("uuid", Json()));
                auto existing = rows.rows.find(uuid);
                if (existing != rows.rows.end()) {
                    // The same version with the same content apart from sync_ver counts as a
                    // resend: it is acknowledged with the stored version and changes nothing.
                    if (num(record, "sync_ver") == existing->second.version
                        && withoutVersion(record) == withoutVersion(existing->second.row)) {
                        acks.push_back(Json{{"uuid", uuid.toStdString()}, {"sync_ver", existing->second.version}});
                        acked.insert(uuid);
                        continue;
                    }
                    // Example: with a stored changed_at of 100, a record with 90 is returned to
                    // the client, while one with 100 and different content overwrites the stored
                    // row.
                    if (num(record, "changed_at") < num(existing->second.row, "changed_at")) {
                        returnAnyway.insert(uuid); // the server's copy is newer: the client gets it back
                        continue;
                    }
                }
                _checksums.erase({team, name});
                // The record is stored as sent under a new version, and the ack tells the client
                // that version.
                StoredRow stored{record, ++_version[team], {}, {}};
                stored.row["sync_ver"] = stored.version;
                acks.push_back(Json{{"uuid", uuid.toStdString()}, {"sync_ver", stored.version}});
                rows.put(uuid, std::move(stored));
                // Acked rows are kept out of new_to_client even though their version is above the
                // cursor.
                acked.insert(uuid);
            }
            Json deleted;
            // Example: with cursor 10, tombstones of version 11 and up are reported.
            for (const Tombstone &tomb : _purged[team][name])
                if (tomb.version > cursor)
                    deleted.push_back(Json{{"uuid", tomb.uuid.toStdString()}});
            Json warnings;
            if (_warnings.contains(name))
                warnings.push_back(_warnings.value(name).toStdString());
            // A cursor ahead of the team's counter, such as 50 against 30, adds this warning.
            if (cursor > _version.value(team))
                warnings.push_back("STALE_CURSOR_DETECTED");
            QString sum = checksum(team, name);
            // Tables marked corrupt get a fixed hex value in place of the computed checksum.
            if (_corrupt.contains(name))
                sum = QStringLiteral("0123456789abcdef0123456789abcdef");
            const int status = _tableFailures.value(name, 0);
            // The table's answer, member by member, as the JSON library would write it.
            const auto text = [](const Json &value) { return QByteArray::fromStdString(value.dump()); };
            nextTable();
            out += "{\"status\":" + QByteArray::number(status);
            out += status ? ",\"error\":\"table failed\"" : ",\"error\":null";
            out += ",\"name\":" + text(Json(name.toStdString()));
            // The team's current version, which the client sends back as its next cursor.
            out += ",\"sync_server_date\":" + QByteArray::number(_version.value(team));
            out += ",\"sync_client_date\":" + QByteArray::number(num(t, "sync_client_date"));
            out += ",\"schema\":null,\"new_to_client\":[";
            // A failed table sends no rows, acks or deletions, but its records were still merged
            // above.
            if (status == 0)
                appendNewerRows(out, rows, cursor, acked, returnAnyway);
            out += "],\"new_to_server\":";
            out += status || acks.empty() ? QByteArray("[]") : text(acks);
            out += ",\"deleted\":";
            out += status || deleted.empty() ? QByteArray("[]") : text(deleted);
            out += ",\"skipped\":[],\"warnings\":";
            out += warnings.empty() ? QByteArray("[]") : text(warnings);
            out += ",\"checksum\":" + text(Json(sum.toStdString()));
            out += ",\"duration_ms\":3}";
        }
        // When _unasked is set, a table the client never asked for is appended, holding one fixed
        // row.
        if (!_unasked.isEmpty()) {
            nextTable();
            out += QByteArray::fromStdString(Json{{"status", 0}, {"error", nullptr}, {"name", _unasked.toStdString()}, {"sync_server_date", 99},
                        {"sync_client_date", 0}, {"schema", nullptr},
                        {"new_to_client", Json::array({Json{{"uuid", "intruder"}}})}, {"new_to_server", Json::array()},
                        {"deleted", Json::array()}, {"skipped", nullptr}, {"warnings", nullptr}, {"checksum", ""},
                        {"duration_ms", 0}}
                       .dump());
        }
        out += ']';
    });
    FakeBackend::Response response;
    response.body = std::move(out);
    return response;
}

// Chooses between two paths by the number of candidates, counting index entries above the cursor
// plus returnAnyway. Example: 10 candidates against 30 rows (40 > 30) scan every row, while
// against 100 rows the ten uuids are sorted and looked up one by one. Both paths emit rows in uuid
// order and leave the filtering to send.
void FakeDatastore::appendNewerRows(QByteArray &out, const Table &rows, qint64 cursor, const QSet<QString> &acked,
                                    const QSet<QString> &returnAnyway)
{
    // The rows this client has not seen, in uuid order: a few are found through the version
    // index, many are read in one pass.
    bool first = true;
    const auto send = [&](const QString &uuid, const StoredRow &stored) {
        // A row goes out when it is newer than the cursor and was not acked in this request, or
        // when the client's copy lost on changed_at.
        if (!((stored.version > cursor && !acked.contains(uuid)) || returnAnyway.contains(uuid)))
            return;
        if (!first)
            out += ',';
        first = false;
        out += stored.text;
    };
    const auto newer = rows.byVersion.upper_bound(cursor);
    // A uuid can be counted twice when it is both in the index and in returnAnyway; the count only
    // chooses the path.
    const std::size_t candidates = std::size_t(std::distance(newer, rows.byVersion.end())) + std::size_t(returnAnyway.size());
    if (candidates == 0)
        return;
    if (candidates * 4 > rows.rows.size()) {
        out.reserve(out.size() + qsizetype(rows.textBytes) + 4096); // most of the table goes out
        for (const auto &[uuid, stored] : rows.rows)
            send(uuid, stored);
        return;
    }
    QStringList uuids(returnAnyway.begin(), returnAnyway.end());
    for (auto it = newer; it != rows.byVersion.end(); ++it)
        uuids << it->second;
    std::sort(uuids.begin(), uuids.end());
    // Deduplicated so a uuid that is both newer and in returnAnyway is sent once; QString's
    // operator< gives the same order as the map scan.
    uuids.erase(std::unique(uuids.begin(), uuids.end()), uuids.end());
    for (const QString &uuid : uuids)
        if (auto stored = rows.rows.find(uuid); stored != rows.rows.end())
            send(uuid, stored->second);
}

FakeBackend::Response FakeDatastore::handleUpload(const FakeBackend::Request &request)
{
    // Counted even when the upload is refused.
    ++_uploads;
    if (_failUploads)
        return FakeBackend::json(Json{{"status", 5}, {"error_localized", "upload refused"}});
    QByteArray fileName, bytes, token;
    for (const Part &p : multipart(request)) {
        if (p.name == "file") {
            fileName = p.fileName;
            bytes = p.body;
        } else if (p.name == "apiToken") {
            token = p.body;
        }
    }
    // As with stat, a token of any team is accepted.
    if (token.isEmpty() || !_tokens.values().contains(QString::fromUtf8(token)))
        return FakeBackend::json(Json{{"status", -11}, {"error", "invalid session"}});
    if (fileName.isEmpty())
        return FakeBackend::json(Json{{"status", -2}, {"error", "no file"}});
    // The key counter only increases, so a deleted key is not handed out again.
    const QString key = QStringLiteral("mk-%1").arg(_nextKey++);
    _media[key] = StoredMedia{QString::fromUtf8(fileName), bytes};
    // The bytes are made downloadable from the backend even when the answer leaves the url out.
    const QString url = serveFile(QStringLiteral("/files/%1/%2").arg(key, QString::fromUtf8(fileName)), bytes);
    if (_uploadWithoutUrl)
        return FakeBackend::json(Json{{"status", 0}, {"data", {{"hollbexMediaKey", key.toStdString()}}}});
    return FakeBackend::json(Json{{"status", 0}, {"data", {{"hollbexMediaKey", key.toStdString()}, {"url", url.toStdString()}}}});
}

QString FakeDatastore::mediaFileName(const QString &key) const
{
    const auto stored = _media.find(key);
    return stored == _media.end() ? QString() : stored->second.fileName;
}

QStringList FakeDatastore::mediaFileNames() const
{
    QStringList names;
    for (const auto &[key, stored] : _media)
        names << stored.fileName;
    // Sorted so the result does not depend on key order; duplicate file names are kept.
    names.sort();
    return names;
}

QString FakeDatastore::serveFile(const QString &path, const QByteArray &bytes)
{
    // The lambda holds its own copy of the bytes, so a media delete leaves the path served;
    // registering the same path again replaces the earlier handler.
    _backend.on(path, [bytes](const FakeBackend::Request &) {
        FakeBackend::Response r;
        r.body = bytes;
        r.contentType = "application/octet-stream";
        return r;
    });
    return _backend.baseUrl() + path;
}

} // namespace korvel::test
