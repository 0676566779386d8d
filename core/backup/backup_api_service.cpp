/*
 * Talks to the backup store's HTTP endpoints under "<base>/public": listing, upload, rename,
 * delete and download of archives, plus plain downloads of media files. JSON calls go through
 * postJson(), which checks the address, posts appKey and apiToken with the api-key header, caps
 * the answer and gathers status and body into an Exchange. Downloads stream into a QSaveFile and
 * commit only after size, status and transport checks pass. Every failure is reported by throwing
 * a BackupApiException, whose text comes from the server's error fields when it sends any.
 */
#include "backup/backup_api_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <nlohmann/json.hpp>

#include "global/korvel_global.h"
#include "http/http_log_redactor.h"
#include "utils/private_files.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

using Json = nlohmann::ordered_json;

// An error answer is only read for its message; more than this is not kept.
constexpr qint64 maxErrorBodyBytes = 64 * 1024;
// A JSON answer of the backup store (a listing of a few hundred entries at most).
constexpr qint64 maxJsonBodyBytes = 16 * 1024 * 1024;

// nullopt when no HTTP status arrived, for example on a connection failure.
std::optional<int> httpStatusOf(QNetworkReply *reply)
{
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
}

bool is2xx(std::optional<int> status) { return status && *status >= 200 && *status <= 299; }

Json parseJson(const QByteArray &body)
{
    // The last argument turns off exceptions, so malformed input gives a discarded value that
    // fails every is_object() check.
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

void logRequest(const QString &line, const QByteArray &body)
{
    qDebug().noquote() << "[backup]" << line << HttpLogRedactor::bodyForLog(body);
}

void refuseAddress(const QUrl &url)
{
    // An empty base address gives an empty QUrl from endpoint(), which ends up here as "No backend
    // address configured".
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw BackupApiException(QStringLiteral("No backend address configured"));
    if (!BackupApiService::isAllowedAddress(url))
        throw BackupApiException(QStringLiteral("Refusing an address that is not HTTPS: ") + url.host());
}

} // namespace

// The status and body are kept even on failure, so callers can still read the server's error
// message.
struct BackupApiService::Exchange {
    std::optional<int> status;
    QByteArray body;
    bool transportError = false; // no answer, or an HTTP status outside 200-299
    QString transportText;
};

BackupApiService::BackupApiService(QString baseUrl, BackupApiLimits limits)
    : _limits(limits), _network(std::make_unique<QNetworkAccessManager>())
{
    while (baseUrl.endsWith(QLatin1Char('/')))
        baseUrl.chop(1);
    _baseAddress = baseUrl.isEmpty() ? QString() : baseUrl + QStringLiteral("/public");
}

BackupApiService::~BackupApiService() = default;

std::unique_ptr<BackupApiService> BackupApiService::forSelectedBackend()
{
    return std::make_unique<BackupApiService>(KorvelGlobal::defaultStoryBaseUrl());
}

QString BackupApiService::fixedErrorText() { return S::current().backupRequestFailed(); }

QString BackupApiService::_extractErrorMessage(const QByteArray &body)
{
    const Json parsed = parseJson(body);
    if (parsed.is_object()) {
        // Only the first key present decides. {"error_localized":"","message":"x"} stops at the
        // empty first key and falls back to the fixed text. A non-string value is dumped as JSON,
        // so {"error":42} gives "42".
        for (const char *key : {"error_localized", "error", "message"}) {
            const auto it = parsed.find(key);
            if (it == parsed.end())
                continue;
            const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                 : it->is_null() ? QString()
                                                 : QString::fromStdString(it->dump());
            if (!text.isEmpty())
                return text;
            break;
        }
    }
    return fixedErrorText();
}

bool BackupApiService::isAllowedAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

Json BackupApiService::baseBody(const QString &apiToken) const
{
    Json body;
    body["appKey"] = appKey.toStdString();
    body["apiToken"] = apiToken.toStdString();
    return body;
}

QUrl BackupApiService::endpoint(const QString &path) const
{
    return _baseAddress.isEmpty() ? QUrl() : QUrl(_baseAddress + path);
}

QCoro::Task<BackupApiService::Exchange> BackupApiService::postJson(QString path, Json body)
{
    const QUrl url = endpoint(path);
    refuseAddress(url);
    // The replace handler swaps invalid UTF-8 for U+FFFD instead of throwing during dump.
    const QByteArray bytes = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    logRequest(QStringLiteral("POST ") + HttpLogRedactor::urlForLog(url), bytes);

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("api-key", KorvelGlobal::backendApiKey().toUtf8());
    // The transfer timeout ends the request when no data moves for stallTimeoutMs, not after a
    // fixed total time.
    request.setTransferTimeout(_limits.stallTimeoutMs);
    QPointer<QNetworkReply> reply = _network->post(request, bytes);
    // Past 16 MiB the reply is aborted, so it finishes with an error and its body is not trusted.
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(), [r = reply.data()](qint64 received, qint64) {
        if (received > maxJsonBodyBytes)
            r->abort();
    });
    co_await reply.get();
    Exchange out;
    // The QPointer becomes null if the reply is destroyed while awaited, for example together with
    // the network manager.
    if (!reply) {
        out.transportError = true;
        out.transportText = QStringLiteral("request dropped");
        co_return out;
    }
    // This makes sure the reply is released with deleteLater on every return after this point.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    out.status = httpStatusOf(reply);
    out.body = reply->readAll();
    // A status outside 200–299 also counts as a transport error, not only a network failure.
    if (reply->error() != QNetworkReply::NoError || !is2xx(out.status)) {
        out.transportError = true;
        out.transportText = reply->errorString();
    }
    qDebug().noquote() << "[backup] answer" << (out.status ? QString::number(*out.status) : QStringLiteral("none"))
                       << HttpLogRedactor::bodyForLog(out.body);
    co_return out;
}

QCoro::Task<BackupListing> BackupApiService::getBackupFilesWithMetadata(QString apiToken)
{
    const Exchange answer = co_await postJson(QStringLiteral("/datastore/backup/list"), baseBody(apiToken));
    // Only a 200 with a body is a listing; a 201 or an empty answer is not.
    if (answer.transportError || answer.status != 200 || answer.body.isEmpty())
        throw BackupApiException(_extractErrorMessage(answer.body));
    BackupListing listing;
    const Json parsed = parseJson(answer.body);
    // A 200 whose body is not the expected object gives an empty listing, not an error.
    if (!parsed.is_object())
        co_return listing;
    const auto data = parsed.find("data");
    if (data == parsed.end() || !data->is_object())
        co_return listing;
    const auto files = data->find("files");
    if (files != data->end() && files->is_array())
        for (const Json &entry : *files)
            listing.files.push_back(BackupFileModel::fromJson(entry));
    const auto metadata = data->find("metadata");
    if (metadata != data->end() && metadata->is_object())
        listing.metadata = FileMetadataModel::fromJson(*metadata);
    co_return listing;
}

QCoro::Task<std::vector<BackupFileModel>> BackupApiService::getBackupFiles(QString apiToken)
{
    BackupListing listing = co_await getBackupFilesWithMetadata(std::move(apiToken));
    co_return std::move(listing.files);
}

QCoro::Task<void> BackupApiService::uploadBackupFile(QString apiToken, QString archivePath)
{
    const QUrl url = endpoint(QStringLiteral("/datastore/backup/upload"));
    refuseAddress(url);
    // The file stays in a unique_ptr until it is handed to the form, so it is freed if the open
    // fails and the function throws.
    auto file = std::make_unique<QFile>(archivePath);
    if (!file->open(QIODevice::ReadOnly))
        throw BackupApiException(QStringLiteral("Upload failed: cannot read %1 (%2)")
                                     .arg(QFileInfo(archivePath).fileName(), file->errorString()));

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    QString baseName = QFileInfo(archivePath).fileName();
    // Double quotes are removed so the name cannot end the quoted filename in the header early.
    baseName.remove(QLatin1Char('"'));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(baseName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    filePart.setBodyDevice(file.get());
    // The form owns the file from here, and on the next lines the reply owns the form, so both are
    // freed with the reply.
    file.release()->setParent(form);
    form->append(filePart);
    const auto field = [form](const char *name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(value);
        form->append(part);
    };
    field("appKey", appKey.toUtf8());
    field("apiToken", apiToken.toUtf8());
    // This tells the server to replace a backup of the same name.
    field("allowOverwrite", "true");
    qDebug().noquote() << "[backup] POST" << HttpLogRedactor::urlForLog(url) << "file" << baseName;

    QNetworkRequest request(url);
    request.setRawHeader("api-key", KorvelGlobal::backendApiKey().toUtf8());
    request.setTransferTimeout(_limits.stallTimeoutMs);
    QPointer<QNetworkReply> reply = _network->post(request, form);
    form->setParent(reply.data());
    co_await reply.get();
    if (!reply)
        throw BackupApiException(QStringLiteral("Upload failed: %1 (request dropped)").arg(fixedErrorText()));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    const std::optional<int> status = httpStatusOf(reply);
    // At most 16 MiB of the answer is read, for logging and parsing.
    const QByteArray body = reply->read(maxJsonBodyBytes);
    qDebug().noquote() << "[backup] answer" << (status ? QString::number(*status) : QStringLiteral("none"))
                       << HttpLogRedactor::bodyForLog(body);
    if (reply->error() != QNetworkReply::NoError || !is2xx(status))
        throw BackupApiException(QStringLiteral("Upload failed: %1 (%2)").arg(_extractErrorMessage(body), reply->errorString()));
    const Json parsed = parseJson(body);
    // An HTTP 2xx is not enough on its own: the JSON body must also carry a numeric status equal
    // to 0, otherwise the upload is reported as failed.
    const bool accepted = parsed.is_object() && parsed.contains("status") && parsed["status"].is_number()
                          && parsed["status"].get<double>() == 0.0;
    if (!accepted)
        throw BackupApiException(_extractErrorMessage(body));
}

QCoro::Task<void> BackupApiService::renameBackupFile(QString apiToken, QString newName, QString oldName)
{
    Json body = baseBody(apiToken);
    body["oldFileName"] = oldName.toStdString();
    body["newFileName"] = newName.toStdString();
    const Exchange answer = co_await postJson(QStringLiteral("/datastore/backup/rename"), std::move(body));
    // The body's status is not looked at: any answer below 400 is a done rename.
    if (answer.transportError && (!answer.status || *answer.status >= 400))
        throw BackupApiException(_extractErrorMessage(answer.body));
}

QCoro::Task<void> BackupApiService::deleteBackupFile(QString apiToken, QStringList fileNames)
{
    Json body = baseBody(apiToken);
    Json names = Json::array();
    for (const QString &name : fileNames)
        names.push_back(name.toStdString());
    body["fileNames"] = std::move(names);
    const Exchange answer = co_await postJson(QStringLiteral("/datastore/backup/delete"), std::move(body));
    if (answer.transportError && (!answer.status || *answer.status >= 400))
        throw BackupApiException(_extractErrorMessage(answer.body));
}

QCoro::Task<void> BackupApiService::downloadBackupFile(QString apiToken, QString fileName, QString savePath)
{
    Json body = baseBody(apiToken);
    body["fileName"] = fileName.toStdString();
    const QUrl url = endpoint(QStringLiteral("/datastore/backup/download"));
    refuseAddress(url);
    // Archives use maxArchiveBytes and the stall timeout, while media downloads use their own
    // limits.
    co_await download(url, QByteArray::fromStdString(body.dump()), savePath, _limits.maxArchiveBytes,
                      _limits.stallTimeoutMs);
}

QCoro::Task<void> BackupApiService::downloadMediaFile(QString savePath, QString url)
{
    const QUrl address(url);
    if (!address.isValid() || !isAllowedAddress(address))
        throw BackupApiException(QStringLiteral("Download failed: %1 (refused address %2)")
                                     .arg(fixedErrorText(), HttpLogRedactor::urlForLog(address)));
    // An empty QByteArray() is null, so download() sends a GET with no api-key header.
    co_await download(address, QByteArray(), savePath, _limits.maxMediaBytes, _limits.mediaTimeoutMs);
}

QCoro::Task<void> BackupApiService::download(QUrl url, QByteArray jsonBody, QString savePath, qint64 cap, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // A redirect could lead to a plain address; none is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The call is a POST only when a body is given; downloadBackupFile always passes one, even if
    // the JSON is short.
    const bool post = !jsonBody.isNull();
    if (post) {
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("api-key", KorvelGlobal::backendApiKey().toUtf8());
        logRequest(QStringLiteral("POST ") + HttpLogRedactor::urlForLog(url), jsonBody);
    }

    // The bytes go to a file beside the target that replaces it only when all arrived.
    auto out = std::make_shared<QSaveFile>(savePath);
    if (!out->open(QIODevice::WriteOnly))
        throw BackupApiException(QStringLiteral("Download failed: %1 (%2)").arg(fixedErrorText(), out->errorString()));
    // The state lives in shared_ptrs because the readyRead lambda keeps its own copies after the
    // coroutine suspends.
    auto errorBody = std::make_shared<QByteArray>();
    auto received = std::make_shared<qint64>(0);
    auto overCap = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);

    QPointer<QNetworkReply> reply = post ? _network->post(request, jsonBody) : _network->get(request);
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [r = reply.data(), out, errorBody, received, overCap, writeFailed, cap] {
        const QByteArray chunk = r->readAll();
        // Chunks of a non-2xx answer are not written to the file. They are collected as the error
        // body, up to 64 KiB in total.
        if (!is2xx(httpStatusOf(r))) {
            if (errorBody->size() < maxErrorBodyBytes)
                errorBody->append(chunk.left(maxErrorBodyBytes - errorBody->size()));
            return;
        }
        *received += chunk.size();
        if (*received > cap) {
            *overCap = true;
            r->abort();
            return;
        }
        if (out->write(chunk) != chunk.size()) {
            *writeFailed = true;
            r->abort();
        }
    });
    co_await reply.get();
    if (!reply) {
        out->cancelWriting();
        throw BackupApiException(QStringLiteral("Download failed: %1 (request dropped)").arg(fixedErrorText()));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    const std::optional<int> status = httpStatusOf(reply);
    // The over-cap and write-failure flags are checked before the reply's error, because abort()
    // itself also leaves an error on the reply.
    if (*overCap) {
        out->cancelWriting();
        throw BackupApiException(QStringLiteral("Download failed: %1 (the file is larger than %2 bytes)")
                                     .arg(fixedErrorText()).arg(cap));
    }
    if (*writeFailed) {
        const QString why = out->errorString();
        out->cancelWriting();
        throw BackupApiException(QStringLiteral("Download failed: %1 (%2)").arg(fixedErrorText(), why));
    }
    if (reply->error() != QNetworkReply::NoError || !is2xx(status)) {
        out->cancelWriting();
        // With no network error, the fault is the status alone, shown as "HTTP 404", or "HTTP 0"
        // when no status arrived.
        const QString transport = reply->error() != QNetworkReply::NoError
                                      ? reply->errorString()
                                      : QStringLiteral("HTTP %1").arg(status ? *status : 0);
        throw BackupApiException(QStringLiteral("Download failed: %1 (%2)").arg(_extractErrorMessage(*errorBody), transport));
    }
    // An answer that declares no body and carries none is not a file; a declared empty body is.
    const bool declaresBody = reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                              || reply->hasRawHeader("Transfer-Encoding");
    // An answer with neither Content-Length nor Transfer-Encoding that delivered nothing is
    // rejected. "Content-Length: 0" produces an empty file instead.
    if (*received == 0 && !declaresBody) {
        out->cancelWriting();
        throw BackupApiException(QStringLiteral("No data received from server"));
    }
    if (!out->commit())
        throw BackupApiException(QStringLiteral("Download failed: %1 (%2)").arg(fixedErrorText(), out->errorString()));
    // Applied to the final path only after commit, because the data lives there only from that
    // point on.
    PrivateFiles::tighten(savePath);
}

} // namespace korvel
