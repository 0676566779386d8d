/*
 * Talks to the migration backend. Each JSON call, and the multipart upload, is built against the
 * base URL fixed at construction and sent through one process-wide network manager. The shared
 * finish coroutine then logs the answer and turns both server errors (an object with a negative
 * status) and transport failures into MigrationApiException. The time-outs live in function-local
 * statics, so a setter changes every later request of every service. Answers are parsed with
 * nlohmann's non-throwing parse, and the model readers turn missing or wrongly typed fields into
 * empty text or zero instead of failing.
 */
#include "migration/api/migration_api_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "global/korvel_global.h"
#include "http/http_log_redactor.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

// A function-local static, set up on first use and shared by all services; the setter writes
// through the returned reference.
int &jsonTimeout()
{
    static int ms = MigrationApiService::defaultJsonTimeoutMs;
    return ms;
}

int &stallTimeout()
{
    // Five minutes (5 × 60 × 1000 ms) in which no bytes move before the upload gives up.
    static int ms = 5 * 60 * 1000;
    return ms;
}

// Reduces a JSON value to text: a string comes back without quotes and null gives an empty
// QString. Anything else comes back as its compact dump, so the number 7 becomes "7".
QString jsonText(const nlohmann::ordered_json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return QString();
    return QString::fromStdString(v.dump());
}

// Maps a JSON scalar to the nearest QVariant for the error args. Integers are tested before the
// generic number test, so 5 stays a qint64 while 2.5 becomes a double. Objects and arrays fall
// back to their dump text.
QVariant toVariant(const nlohmann::ordered_json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return qint64(v.get<qint64>());
    if (v.is_number())
        return v.get<double>();
    if (v.is_null())
        return QVariant();
    return QString::fromStdString(v.dump());
}

// Compact log lines of at most 90 characters, secrets masked.
void logLines(const QString &title, const QString &text)
{
    // The masking comes from the callers, which pass bodies through HttpLogRedactor. The text is
    // cut into 90-character slices, so a 200-character line is logged as 90, 90 and 20.
    const QString all = title + text;
    for (qsizetype i = 0; i < all.size(); i += 90)
        ZvLogger::logApi(all.mid(i, 90));
}

QUrl joinUrl(QString base, const QString &path)
{
    // Strips every trailing slash so that a path starting with '/' is joined with exactly one
    // slash: base "a//" and path "/x" give "a/x".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}

} // namespace

// ---- models ----

std::vector<std::pair<QString, QString>> MigrationRequest::toFormFields() const
{
    // Every field is sent even when its value is empty; it then becomes an empty form part.
    return {{QStringLiteral("appKey"), QStringLiteral("korvel")},
            {QStringLiteral("authToken"), authToken},
            {QStringLiteral("mobile"), mobile},
            {QStringLiteral("clientId"), clientId},
            {QStringLiteral("appSourceKey"), appSourceKey},
            {QStringLiteral("deviceModel"), deviceModel},
            {QStringLiteral("userClientVersion"), userClientVersion},
            {QStringLiteral("databaseVersion"), databaseVersion},
            {QStringLiteral("migrationMode"), migrationMode}};
}

MigrationReport MigrationReport::fromJson(const nlohmann::ordered_json &json)
{
    // Lenient reader: input that is not an object gives an empty report, and each section is read
    // only when it is present with the expected type.
    MigrationReport report;
    if (!json.is_object())
        return report;
    // ordered_json keeps the answer's key order for the tables. A count that is not a number
    // becomes 0, and a fractional count is truncated by the cast, so 12.9 becomes 12.
    if (auto it = json.find("tables"); it != json.end() && it->is_object())
        for (auto t = it->begin(); t != it->end(); ++t)
            report.tables.emplace_back(QString::fromStdString(t.key()),
                                       t.value().is_number() ? qint64(t.value().get<double>()) : 0);
    if (auto it = json.find("skipped"); it != json.end() && it->is_array()) {
        for (const auto &s : *it) {
            // Entries that are not objects are dropped instead of failing the whole report.
            if (!s.is_object())
                continue;
            MigrationSkip skip;
            // A missing key falls back to null, which jsonText turns into an empty string.
            skip.table = jsonText(s.value("table", nlohmann::ordered_json()));
            const auto count = s.value("count", nlohmann::ordered_json());
            skip.count = count.is_number() ? qint64(count.get<double>()) : 0;
            skip.reason = jsonText(s.value("reason", nlohmann::ordered_json()));
            report.skipped.append(skip);
        }
    }
    // Entries that are not strings are kept as dumped text, so the number 3 becomes "3".
    if (auto it = json.find("warnings"); it != json.end() && it->is_array())
        for (const auto &w : *it)
            report.warnings.append(jsonText(w));
    return report;
}

// Expects an object, because nlohmann's value() throws on other types; migrate checks this before
// calling. A missing "migrated" key defaults to an empty object and so gives an empty report.
MigrationResponse MigrationResponse::fromJson(const nlohmann::ordered_json &data)
{
    MigrationResponse r;
    r.apiToken = jsonText(data.value("apiToken", nlohmann::ordered_json()));
    r.authToken = jsonText(data.value("authToken", nlohmann::ordered_json()));
    r.licenseId = jsonText(data.value("licenseId", nlohmann::ordered_json()));
    r.userId = jsonText(data.value("userId", nlohmann::ordered_json()));
    r.migrated = MigrationReport::fromJson(data.value("migrated", nlohmann::ordered_json::object()));
    return r;
}

// ---- service ----

int MigrationApiService::jsonTimeoutMs() { return jsonTimeout(); }
// Only requests built after the call are affected, because the value is copied into each request
// when it is built.
void MigrationApiService::setJsonTimeoutMs(int ms) { jsonTimeout() = ms; }
int MigrationApiService::uploadStallTimeoutMs() { return stallTimeout(); }
void MigrationApiService::setUploadStallTimeoutMs(int ms) { stallTimeout() = ms; }

// The base URL is resolved once, here. The api-key header, however, is looked up again for every
// request.
MigrationApiService::MigrationApiService()
    : MigrationApiService(KorvelGlobal::backendBaseUrlFor(KorvelGlobal::instance()->isUsingDevModeForApi()))
{
}

MigrationApiService::MigrationApiService(QString baseUrl) : _baseUrl(std::move(baseUrl)) {}

QNetworkAccessManager &MigrationApiService::network()
{
    // One for the process: a reply (and the upload it carries) is deleted after it finished, which
    // may be after the service that sent it is gone; its manager must still be there then.
    static QNetworkAccessManager *manager = new QNetworkAccessManager();
    return *manager;
}

MigrationApiService::~MigrationApiService() = default;

void MigrationApiService::_throwIfError(const QByteArray &body)
{
    // With allow_exceptions false, malformed text gives a discarded value instead of throwing.
    const auto json = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return;
    // Without a numeric status the value stays 0, which counts as success.
    int status = 0;
    if (auto it = json.find("status"); it != json.end() && it->is_number()) {
        // For example, -3.7 truncates to -3 and throws, while 1e12 is clamped to 2147483647 and,
        // being non-negative, passes.
        const double d = it->get<double>();
        // Truncated; a number beyond the integer range is no status this client knows.
        status = d < -2147483648.0 ? -2147483647 - 1 : d > 2147483647.0 ? 2147483647 : int(d);
    }
    if (status >= 0)
        return;
    // Only a negative status gets this far. The error text falls back to "unknown error" when it
    // is absent or null.
    const auto error = json.value("error", nlohmann::ordered_json());
    const auto localized = json.value("error_localized", nlohmann::ordered_json());
    QVariantMap args;
    if (auto it = json.find("args"); it != json.end() && it->is_object())
        for (auto a = it->begin(); a != it->end(); ++a)
            args.insert(QString::fromStdString(a.key()), toVariant(a.value()));
    throw MigrationApiException(status, error.is_null() ? QStringLiteral("unknown error") : jsonText(error),
                                localized.is_null() ? QString() : jsonText(localized), args);
}

namespace {

// Sends one prepared request and checks its answer the shared way: a 2xx answer's body is checked
// for a server error; a failed one gives the server's error object when its body holds one, else
// a transport failure (-999).
QCoro::Task<QByteArray> finish(QNetworkReply *raw, QString path)
{
    // If the reply object is destroyed while the call is suspended, this guard becomes null and
    // the call reports a transport failure instead of using freed memory.
    QPointer<QNetworkReply> reply(raw);
    co_await raw;
    if (!reply)
        throw MigrationApiException(-999, QStringLiteral("network error"));
    // From here on the reply is released with deleteLater on every exit, whether the call returns
    // or throws.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply with no status attribute gives 0, which fails the 2xx test below.
    const int http = statusAttr.isValid() ? statusAttr.toInt() : 0;
    // A reply cut off by its time-out is closed: nothing to read then.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    logLines(QStringLiteral("<-- ") + QString::number(http) + QLatin1Char(' ') + path + QLatin1Char(' '),
             HttpLogRedactor::bodyForLog(body));
    // Success needs both no transport error and a 2xx status. Even a 200 whose JSON carries status
    // -2 still throws through _throwIfError.
    if (reply->error() == QNetworkReply::NoError && http >= 200 && http <= 299) {
        MigrationApiService::_throwIfError(body);
        co_return body;
    }
    // A failed answer whose body is an error object becomes that server error. If _throwIfError
    // returns instead, the code falls through to the generic transport failure.
    if (!body.isEmpty())
        MigrationApiService::_throwIfError(body);
    const QString message = reply->errorString();
    ZvLogger::logApi(QStringLiteral("<-- error ") + path + QLatin1Char(' ') + message);
    // An empty error string is replaced so that the message is never blank.
    throw MigrationApiException(-999, message.isEmpty() ? QStringLiteral("network error") : message);
}

} // namespace

// Shared by the JSON calls: checks the address, serialises and logs the body, then sends it with
// the api-key header and the JSON time-out.
QCoro::Task<QByteArray> MigrationApiService::_postJson(QString path, Json body)
{
    const QUrl url = joinUrl(_baseUrl, path);
    // With an empty base the URL is relative yet still valid (just "/payment-api/..."), so the
    // emptiness check is needed on its own.
    if (_baseUrl.isEmpty() || !url.isValid())
        throw MigrationApiException(-999, QStringLiteral("no backend address configured"));
    // The replace handler substitutes U+FFFD for invalid UTF-8 instead of throwing, so one bad
    // string cannot stop the call.
    const QByteArray bytes = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    logLines(QStringLiteral("--> POST ") + path + QLatin1Char(' '), HttpLogRedactor::bodyForLog(bytes));
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("api-key", KorvelGlobal::backendApiKeyFor(KorvelGlobal::instance()->isUsingDevModeForApi()).toUtf8());
    // The transfer time-out restarts whenever bytes move, so 15000 means 15 s of silence, not 15 s
    // in total.
    request.setTransferTimeout(jsonTimeoutMs());
    co_return co_await finish(network().post(request, bytes), path);
}

QCoro::Task<void> MigrationApiService::generatePin(QString mobile)
{
    // The answer matters only through the error checks in finish; its content is thrown away.
    Json body = {{"appKey", "korvel"}, {"mobile", mobile.toStdString()}};
    (void)co_await _postJson(generatePinPath, std::move(body));
}

QCoro::Task<QString> MigrationApiService::verifyPin(QString mobile, QString pin)
{
    Json body = {{"appKey", "korvel"}, {"mobile", mobile.toStdString()}, {"pin", pin.toStdString()}};
    const QByteArray answer = co_await _postJson(verifyPinPath, std::move(body));
    // An answer that passed the status check can still lack data.authToken, or hold it as a
    // non-string. That case becomes status -1, so the caller never receives an empty token.
    const auto json = Json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    QString token;
    if (json.is_object() && json.contains("data") && json["data"].is_object()) {
        const auto t = json["data"].value("authToken", Json());
        if (t.is_string())
            token = QString::fromStdString(t.get<std::string>());
    }
    if (token.isEmpty())
        throw MigrationApiException(-1, QStringLiteral("pin/verify succeeded but returned no authToken"));
    co_return token;
}

// Sends the form fields first, then the database file, then the optional images and preferences
// files. Qt streams the files from disk during the upload.
QCoro::Task<MigrationResponse> MigrationApiService::migrate(QString databasePath, std::optional<QString> imagesPath,
                                                            ProgressCallback onProgress,
                                                            std::optional<QString> preferencesPath,
                                                            MigrationRequest request)
{
    const QUrl url = joinUrl(_baseUrl, migratePath);
    if (_baseUrl.isEmpty() || !url.isValid())
        throw MigrationApiException(-999, QStringLiteral("no backend address configured"));

    // Nothing owns the multipart until the post: addFile deletes it itself before throwing, and
    // after the post it is parented to the reply.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QString logged;
    for (const auto &[name, value] : request.toFormFields()) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multi->append(part);
        // A field whose name HttpLogRedactor treats as secret is logged as the mask, never as its
        // value.
        logged += name + QLatin1Char('=') + (HttpLogRedactor::isSecretKey(name) ? QLatin1String(HttpLogRedactor::kMask) : value) +
                  QLatin1Char(' ');
    }
    const auto addFile = [&](const char *field, const QString &path) {
        // Parented to the multipart, so each file is freed together with it.
        auto *file = new QFile(path, multi);
        if (!file->open(QIODevice::ReadOnly)) {
            // Deleting the multipart also deletes the files opened earlier, since they are its
            // children.
            delete multi;
            // Reported as std::runtime_error rather than MigrationApiException, so callers handle
            // it through their generic branch.
            throw std::runtime_error(("Cannot read " + path).toStdString());
        }
        // Only the last path segment, quoted characters removed, names the part's file.
        QString fileName = QFileInfo(path).fileName();
        // For example, a file named x"y.db becomes xy.db, so the name can neither close the quoted
        // filename nor start a new header line.
        fileName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(QLatin1String(field), fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setBodyDevice(file);
        multi->append(part);
        logged += QLatin1String(field) + QLatin1Char('=') + fileName + QLatin1Char(' ');
    };
    addFile("database", databasePath);
    if (imagesPath)
        addFile("images", *imagesPath);
    if (preferencesPath)
        addFile("preferences", *preferencesPath);
    logLines(QStringLiteral("--> POST ") + migratePath + QLatin1Char(' '), logged);

    QNetworkRequest req(url);
    req.setRawHeader("api-key", KorvelGlobal::backendApiKeyFor(KorvelGlobal::instance()->isUsingDevModeForApi()).toUtf8());
    // The stall time-out, not the JSON one, so a large upload may run as long as bytes keep
    // moving.
    req.setTransferTimeout(uploadStallTimeoutMs());
    QNetworkReply *reply = network().post(req, multi);
    // Tying the multipart, and through it the files, to the reply means the deleteLater in finish
    // frees them too.
    multi->setParent(reply);
    if (onProgress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [onProgress](qint64 sent, qint64 total) { onProgress(sent, total); });
    const QByteArray answer = co_await finish(reply, migratePath);
    const auto json = Json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    // A success without an object "data" member is a std::runtime_error, not an API error.
    if (!json.is_object() || !json.contains("data") || !json["data"].is_object())
        throw std::runtime_error("The migration answer carries no data");
    co_return MigrationResponse::fromJson(json["data"]);
}

} // namespace korvel
