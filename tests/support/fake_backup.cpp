/*
 * Keeps an in-memory list of backup files and answers the five backup endpoints from it, through
 * handlers that the constructor registers on a FakeBackend. Each handler first reads the API
 * token, from a JSON body or from a multipart apiToken field, and refuseToken turns a token that
 * differs from requiredToken into a 401. Only after that does the handler read or change _files.
 * The public switch fields are read on every request, so a test can change them between calls.
 * _files keeps insertion order, which the listing reports, and uploading an existing name moves
 * that file to the end.
 */
#include "support/fake_backup.h"

#include <QRegularExpression>

namespace korvel::test {

namespace {
using Json = nlohmann::ordered_json;

// An application-level failure: HTTP 200 with a non-zero body status, 1 unless given.
FakeBackend::Response failure(const QString &message, int status = 1)
{
    return FakeBackend::json(Json{{"status", status}, {"error", message.toStdString()}});
}
} // namespace

// Walks from delimiter to delimiter. Each part lies between "--boundary" plus CRLF and the next
// CRLF plus "--boundary", and its headers end at the first blank line. The closing "--boundary--"
// stops the loop. A content type without a boundary parameter yields no fields.
std::vector<MultipartField> parseMultipart(const FakeBackend::Request &request)
{
    std::vector<MultipartField> out;
    const QByteArray type = request.headers.value("content-type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return out;
    // 9 skips "boundary="; a quoted value is cut at its closing quote.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        // Two dashes right after a delimiter mark the closing one.
        if (body.mid(start, 2) == "--")
            break;
        start += 2; // CRLF
        // Searching for CRLF plus delimiter keeps the CRLF that comes before the next boundary out
        // of the part body, so binary bodies come through byte for byte.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start, next - start);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        MultipartField field;
        const QString headers = QString::fromUtf8(part.left(headerEnd));
        // Static so the patterns are compiled once across calls; match() returns the leftmost hit,
        // so a name= placed before filename= in the header gives the field name.
        static const QRegularExpression nameRe(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
        field.name = nameRe.match(headers).captured(1);
        field.fileName = fileRe.match(headers).captured(1);
        field.body = part.mid(headerEnd + 4);
        out.push_back(field);
        // Moves to the CRLF before the next delimiter, so the next indexOf finds that delimiter
        // two bytes further on.
        pos = next + 2;
    }
    return out;
}

// Replaces any handlers already on these five paths; each lambda captures this, so this object has
// to outlive every request that reaches them.
FakeBackup::FakeBackup(FakeBackend &backend)
{
    backend.on(listPath, [this](const FakeBackend::Request &r) { return list(r); });
    backend.on(uploadPath, [this](const FakeBackend::Request &r) { return upload(r); });
    backend.on(downloadPath, [this](const FakeBackend::Request &r) { return download(r); });
    backend.on(renamePath, [this](const FakeBackend::Request &r) { return rename(r); });
    backend.on(deletePath, [this](const FakeBackend::Request &r) { return remove(r); });
}

// Appends without checking for a duplicate name or the quota; a size override changes only the
// size the listing reports, not the stored bytes.
void FakeBackup::addFile(const QString &name, const QByteArray &bytes, std::optional<QString> createdAt,
                         std::optional<qint64> size)
{
    _files.push_back(StoredFile{name, bytes, std::move(createdAt), size});
}

QStringList FakeBackup::fileNames() const
{
    QStringList out;
    for (const StoredFile &f : _files)
        out << f.name;
    return out;
}

// Returns the first file with that name, or null; the pointer points into _files, so a later
// upload or delete that changes the vector invalidates it.
const FakeBackup::StoredFile *FakeBackup::file(const QString &name) const
{
    for (const StoredFile &f : _files)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Tries the JSON body first and falls back to the multipart fields; a JSON apiToken counts only
// when it is a string. When neither source carries a token, the result is empty.
QString FakeBackup::tokenOf(const FakeBackend::Request &request)
{
    const Json body = request.json();
    if (body.is_object() && body.contains("apiToken") && body["apiToken"].is_string())
        return QString::fromStdString(body["apiToken"].get<std::string>());
    for (const MultipartField &f : parseMultipart(request))
        if (f.name == QLatin1String("apiToken"))
            return QString::fromUtf8(f.body);
    return QString();
}

std::optional<FakeBackend::Response> FakeBackup::refuseToken(const QString &token) const
{
    // An empty requiredToken accepts any token, a missing one included.
    if (!requiredToken.isEmpty() && token != requiredToken)
        return FakeBackend::json(Json{{"status", 401}, {"error", "invalid api token"}}, 401);
    return std::nullopt;
}

FakeBackend::Response FakeBackup::list(const FakeBackend::Request &request)
{
    if (auto refused = refuseToken(tokenOf(request)))
        return *refused;
    Json files = Json::array();
    double totalBytes = 0;
    for (const StoredFile &f : _files) {
        Json entry;
        entry["name"] = f.name.toStdString();
        // Example: a file stored with 3 bytes and a size override of 5000 is listed with size
        // 5000, but only 3 is added to totalBytes.
        entry["size"] = f.sizeOverride.value_or(f.bytes.size());
        // The date is left out for files without createdAt, and for every file while
        // entriesWithoutDate is set.
        if (f.createdAt && !entriesWithoutDate)
            entry["created_at"] = f.createdAt->toStdString();
        files.push_back(entry);
        totalBytes += double(f.bytes.size());
    }
    if (bareTextEntry)
        files.push_back(bareTextEntry->toStdString());
    Json types = Json::array();
    for (const QString &t : allowedFileTypes)
        types.push_back(t.toStdString());
    // remainingFileSlots is clamped at 0: with maxFileCount 10 and 12 files put in through addFile
    // it reports 0, not -2. totalSizeMB divides by 1e6, so 2,500,000 bytes report 2.5.
    const Json metadata{{"currentFileCount", int(_files.size())},
                        {"maxFileCount", maxFileCount},
                        {"remainingFileSlots", std::max(0, maxFileCount - int(_files.size()))},
                        {"maxFileSizeMB", 50},
                        {"totalSizeMB", totalBytes / 1e6},
                        {"maxTotalSizeMB", maxTotalSizeMB},
                        {"allowedFileTypes", types}};
    // listHttpStatus changes only the HTTP status, and the body still says status 0; since json()
    // only says "OK" for 200, a 201 goes out as "201 Error".
    return FakeBackend::json(Json{{"status", 0}, {"data", Json{{"files", files}, {"metadata", metadata}}}}, listHttpStatus);
}

FakeBackend::Response FakeBackup::upload(const FakeBackend::Request &request)
{
    QString token, name;
    QByteArray bytes;
    bool hasFile = false;
    // When a form repeats a field, the last apiToken or file field wins.
    for (const MultipartField &f : parseMultipart(request)) {
        if (f.name == QLatin1String("apiToken"))
            token = QString::fromUtf8(f.body);
        else if (f.name == QLatin1String("file")) {
            name = f.fileName;
            bytes = f.body;
            hasFile = true;
        }
    }
    if (auto refused = refuseToken(token))
        return *refused;
    // The token is checked before the file, so a bad token with no file still gets 401.
    if (!hasFile)
        return failure(QStringLiteral("no file"));
    auto same = std::find_if(_files.begin(), _files.end(), [&](const StoredFile &f) { return f.name == name; });
    // Replacing an existing name is allowed even at the quota; only a new name is refused once the
    // count reaches maxFileCount, for example an eleventh name when 10 files are stored and
    // maxFileCount is 10.
    if (same == _files.end() && int(_files.size()) >= maxFileCount)
        return failure(QStringLiteral("backup quota is full"));
    if (same != _files.end())
        _files.erase(same);
    // A replacement loses its earlier date and size override and gets uploadTime() instead.
    _files.push_back(StoredFile{name, bytes, uploadTime(), std::nullopt});
    return FakeBackend::json(Json{{"status", 0}});
}

FakeBackend::Response FakeBackup::download(const FakeBackend::Request &request)
{
    if (auto refused = refuseToken(tokenOf(request)))
        return *refused;
    const Json body = request.json();
    // A body that is not JSON has no members, so the name is empty and only a file stored under
    // the empty name would match.
    const QString name = body.contains("fileName") ? QString::fromStdString(body["fileName"].get<std::string>()) : QString();
    const StoredFile *f = file(name);
    if (!f)
        return FakeBackend::json(Json{{"status", 404}, {"error", "file not found"}}, 404);
    // HTTP 200 with the raw stored bytes as octet-stream, with no JSON wrapper.
    FakeBackend::Response r;
    r.contentType = "application/octet-stream";
    r.body = f->bytes;
    // Only the Content-Length header is dropped; the bytes are still written, and the body ends
    // when the connection closes.
    if (downloadWithoutBody)
        r.omitContentLength = true;
    return r;
}

FakeBackend::Response FakeBackup::rename(const FakeBackend::Request &request)
{
    if (auto refused = refuseToken(tokenOf(request)))
        return *refused;
    const Json body = request.json();
    // value() with a default gives empty names when a member is missing.
    const QString oldName = QString::fromStdString(body.value("oldFileName", std::string()));
    const QString newName = QString::fromStdString(body.value("newFileName", std::string()));
    // Renames the first match in place, so its position, bytes and date stay.
    for (StoredFile &f : _files)
        if (f.name == oldName) {
            f.name = newName;
            return FakeBackend::json(Json{{"status", 0}});
        }
    return FakeBackend::json(Json{{"status", 404}, {"error", "file not found"}}, 404);
}

FakeBackend::Response FakeBackup::remove(const FakeBackend::Request &request)
{
    if (auto refused = refuseToken(tokenOf(request)))
        return *refused;
    const Json body = request.json();
    // A missing or non-array fileNames is the one case answered with HTTP 400; its body status is
    // 1.
    if (!body.contains("fileNames") || !body["fileNames"].is_array())
        return FakeBackend::json(Json{{"status", 1}, {"error", "fileNames missing"}}, 400);
    // Each name removes every file with that name; unknown names are ignored, and the answer is
    // still status 0.
    for (const Json &n : body["fileNames"]) {
        const QString name = QString::fromStdString(n.get<std::string>());
        _files.erase(std::remove_if(_files.begin(), _files.end(), [&](const StoredFile &f) { return f.name == name; }),
                     _files.end());
    }
    return FakeBackend::json(Json{{"status", 0}});
}

} // namespace korvel::test
