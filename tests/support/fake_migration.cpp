/*
 * Fakes the phone-number sign-in and the legacy database migration: an SMS request, a PIN check
 * that hands out a per-number auth token, and a multipart upload. The upload must carry a verified
 * token, its own number and an SQLite file. Verification fills _verified, which migrate checks, so
 * a test must verify before it migrates. Accepted databases are read with SQLite, and their check
 * and invoice groups are added to teamTables under licenseId, whose row counts the answer reports.
 * failNext arranges a one-shot error answer for any of the three paths.
 */
#include "support/fake_migration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <sqlite3.h>

namespace korvel::test {

namespace {

const QString generatePath = QStringLiteral("/payment-api/auth/pin/generate");
const QString verifyPath = QStringLiteral("/payment-api/auth/pin/verify");
const QString migratePath = QStringLiteral("/public/migration/korvel");

// Every envelope has error_localized, empty when none is given; args is added only when set.
FakeBackend::Response envelope(int status, const QString &error, const QString &localized = QString(),
                               const nlohmann::ordered_json &args = nlohmann::ordered_json(), int http = 200)
{
    nlohmann::ordered_json body = {{"status", status}, {"error", error.toStdString()}};
    body["error_localized"] = localized.toStdString();
    if (!args.is_null())
        body["args"] = args;
    return FakeBackend::json(body, http);
}

// Reads a parameter from a header value. For `multipart/form-data; boundary=abc` and the name
// "boundary" it returns abc, and for `name="db"` it returns db without the quotes. An absent
// parameter gives an empty array.
QByteArray headerParam(const QByteArray &header, const QByteArray &name)
{
    const QByteArray key = name + "=";
    int at = header.indexOf(key);
    if (at < 0)
        return {};
    at += key.size();
    if (at < header.size() && header[at] == '"') {
        const int end = header.indexOf('"', at + 1);
        return header.mid(at + 1, end - at - 1);
    }
    int end = header.indexOf(';', at);
    return header.mid(at, end < 0 ? -1 : end - at).trimmed();
}

} // namespace

// Linear search returning the first part with that name, or null.
const FakeMigration::Part *FakeMigration::Upload::part(const QString &name) const
{
    for (const auto &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

QStringList FakeMigration::Upload::names() const
{
    QStringList out;
    for (const auto &p : parts)
        out << p.name;
    return out;
}

FakeMigration::Upload FakeMigration::parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    Upload upload;
    // A content type with no boundary leaves just the two dashes, and the upload comes back with
    // no parts.
    const QByteArray boundary = "--" + headerParam(contentType, "boundary");
    if (boundary.size() <= 2)
        return upload;
    int at = body.indexOf(boundary);
    // Each round starts at a boundary. A boundary followed by "--" ends the body; otherwise the
    // CRLF is skipped, the part headers run up to the blank line, and the body runs up to the CRLF
    // before the next boundary. For "--B\r\nH\r\n\r\nX\r\n--B--", one part with headers H and body
    // X comes out.
    while (at >= 0) {
        at += boundary.size();
        if (body.mid(at, 2) == "--")
            break;
        at += 2; // CRLF
        const int headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            break;
        const QByteArray headers = body.mid(at, headersEnd - at);
        const int next = body.indexOf("\r\n" + boundary, headersEnd + 4);
        if (next < 0)
            break;
        Part part;
        for (const QByteArray &line : headers.split('\n')) {
            if (line.toLower().startsWith("content-disposition")) {
                part.name = QString::fromUtf8(headerParam(line, "name"));
                part.fileName = QString::fromUtf8(headerParam(line, "filename"));
            }
        }
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        upload.parts.push_back(part);
        at = next + 2;
    }
    return upload;
}

FakeMigration::FakeMigration(FakeBackend &backend) : _backend(backend)
{
    backend.on(generatePath, [this](const FakeBackend::Request &r) {
        bool failed = false;
        // A pending failure for this path is answered and used up before the request is read.
        auto failure = takeFailure(generatePath, failed);
        if (failed)
            return failure;
        const Json body = r.json();
        smsRequests << QString::fromStdString(body.value("mobile", std::string()));
        return FakeBackend::json({{"status", 0}, {"data", nullptr}});
    });
    backend.on(verifyPath, [this](const FakeBackend::Request &r) {
        bool failed = false;
        auto failure = takeFailure(verifyPath, failed);
        if (failed)
            return failure;
        const Json body = r.json();
        const QString mobile = QString::fromStdString(body.value("mobile", std::string()));
        if (QString::fromStdString(body.value("pin", std::string())) != code)
            return envelope(-313, QStringLiteral("wrong pin"));
        // Reports success with an empty token and does not record the number as verified.
        if (verifyWithoutToken)
            return FakeBackend::json({{"status", 0}, {"data", {{"authToken", ""}}}});
        // The number's token is kept so migrate can check both that a token was issued and which
        // number it was issued to.
        _verified.insert(mobile, authTokenFor(mobile));
        return FakeBackend::json({{"status", 0}, {"data", {{"authToken", authTokenFor(mobile).toStdString()}}}});
    });
    backend.on(migratePath, [this](const FakeBackend::Request &r) { return migrate(r); });
}

void FakeMigration::failNext(const QString &path, int status, const QString &errorLocalized, const Json &args,
                             int httpStatus)
{
    Json body = {{"status", status}, {"error", "injected failure"}, {"error_localized", errorLocalized.toStdString()}};
    if (!args.is_null())
        body["args"] = args;
    _failures[path] = {body, httpStatus};
}

FakeBackend::Response FakeMigration::takeFailure(const QString &path, bool &failed)
{
    auto it = _failures.find(path);
    // Failures are one-shot: the entry is erased when used, so only the next request to the path
    // fails.
    failed = it != _failures.end();
    if (!failed)
        return {};
    auto response = FakeBackend::json(it->second.first, it->second.second);
    _failures.erase(it);
    return response;
}

FakeBackend::Response FakeMigration::migrate(const FakeBackend::Request &request)
{
    Upload upload = parseMultipart(request.headers.value("content-type"), request.body);
    // Recorded before injected failures and checks, so tests can inspect what was sent even when
    // the answer is an error.
    uploads.push_back(upload);
    bool failed = false;
    auto failure = takeFailure(migratePath, failed);
    if (failed)
        return failure;
    const Part *token = upload.part(QStringLiteral("authToken"));
    const Part *mobile = upload.part(QStringLiteral("mobile"));
    if (!token || !mobile)
        return envelope(-2, QStringLiteral("missing fields"), QStringLiteral("Missing fields"));
    const QString number = QString::fromUtf8(mobile->body);
    const QString auth = QString::fromUtf8(token->body);
    // A token issued to no number and a token issued to another number are told apart, each with
    // its own status.
    if (!_verified.values().contains(auth))
        return envelope(-313, QStringLiteral("invalid auth token"));
    if (_verified.value(number) != auth)
        return envelope(-417, QStringLiteral("mobile does not match"));
    const Part *database = upload.part(QStringLiteral("database"));
    if (!database || !database->body.startsWith("SQLite format 3"))
        return envelope(-425, QStringLiteral("invalid database"));
    // The limit is 20 MiB. It is checked after the header test, so a body that is not SQLite is
    // rejected first.
    if (database->body.size() > 20 * 1024 * 1024)
        return envelope(-427, QStringLiteral("database too large"));
    seedTeam(database->body);

    Json tables = Json::object();
    // The counts cover every row stored under licenseId, so rows from an earlier migration to the
    // same license are counted again.
    for (const auto &[name, rows] : teamTables[licenseId])
        tables[name.toStdString()] = rows.size();
    Json data = {{"apiToken", ("api-" + number).toStdString()},
                 {"authToken", ("session-" + number).toStdString()},
                 {"licenseId", licenseId.toStdString()},
                 {"userId", userId.toStdString()},
                 {"databaseVersion", 1},
                 {"migrated", {{"tables", tables}, {"skipped", skipped}, {"warnings", Json::array()}}}};
    return FakeBackend::json({{"status", 0}, {"data", data}});
}

void FakeMigration::seedTeam(const QByteArray &database)
{
    // SQLite opens files, not buffers, so the upload is written into a temporary directory that is
    // removed when this function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upload.db"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(database);
    f.close();
    sqlite3 *db = nullptr;
    // A handle may be allocated even when opening fails, so it is closed on that path too.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    TeamTables &team = teamTables[licenseId];
    const auto copyGroups = [&](const char *legacy, const char *table) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT id, title FROM ") + legacy + " ORDER BY id";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto *title = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
                // A version-5 UUID of the null namespace and "<legacy table>-<id>" makes the ids
                // deterministic: row 7 of T_Checks always maps to the same uuid.
                const QString uuid = QUuid::createUuidV5(QUuid(), QStringLiteral("%1-%2").arg(QLatin1String(legacy)).arg(sqlite3_column_int64(stmt, 0)))
                                         .toString(QUuid::WithoutBraces);
                team[QString::fromLatin1(table)].push_back(
                    Json{{"uuid", uuid.toStdString()}, {"name", title ? title : ""}, {"changed_at", 1}, {"is_deleted", 0},
                         {"sync_ver", 1}});
            }
        }
        // If the legacy table is missing, preparation fails, nothing is added and stmt stays null.
        sqlite3_finalize(stmt);
    };
    copyGroups("T_Checks", "CheckGroups");
    copyGroups("T_Invoices", "InvoiceGroups");
    sqlite3_close(db);
}

} // namespace korvel::test
