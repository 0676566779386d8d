// The Google Drive side of the backup handler, used by the older app's data migration.
#include "backup/backup_handler.h"

#include <QCoro/QCoroNetworkReply>
#include <algorithm>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include "account/preferences_payment_store.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "migration/google_drive/jwt_decoder_handler.h"
#include "migration/utils/legacy_migration_files.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "utils/private_files.h"

namespace korvel {

namespace {

// Key of the Google refresh token in the account store. silentSignIn reads it and adoptTokens
// writes it. A refused refresh, a login with no remembered e-mail and logout all clear it.
const QString refreshTokenName = QStringLiteral("driveRefreshToken");

// Reads a raw preference. An absent or empty value gives the fallback, so an empty setting cannot
// blank out a Google address.
QString setting(const char *key, const QString &fallback)
{
    const auto v = KorvelPreference::store().getString(QLatin1String(key));
    return v && !v->isEmpty() ? *v : fallback;
}

// PKCE code verifier: 48 random bytes from libsodium in unpadded base64url, which is 64 characters
// (48 / 3 × 4), all from the URL-safe alphabet.
QString randomVerifier()
{
    unsigned char bytes[48];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// S256 challenge for the authorization request: the SHA-256 of the verifier's text in unpadded
// base64url. The 32-byte digest always gives 43 characters.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A string member of a JSON object, or none when the key is absent or holds anything but a string.
// A size sent as a JSON number, for example, gives none.
std::optional<QString> text(const nlohmann::json &o, const char *key)
{
    auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// Only the client identifier has no fallback. It stays empty when unset, and interactiveSignIn
// then refuses to start. The upload address is left empty.
GoogleDriveConfig GoogleDriveConfig::fromSettings()
{
    GoogleDriveConfig c;
    c.clientId = setting("googleOAuth.clientId", QString());
    c.authorizationUrl = QUrl(setting("googleOAuth.authorizationUrl", QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")));
    c.tokenUrl = QUrl(setting("googleOAuth.tokenUrl", QStringLiteral("https://oauth2.googleapis.com/token")));
    c.apiBaseUrl = QUrl(setting("googleDrive.apiBaseUrl", QStringLiteral("https://www.googleapis.com")));
    return c;
}

// Reads the settings anew on each call unless a test override is set, so a changed preference
// applies to the next request.
GoogleDriveConfig BackupHandler::config() const
{
    return _configOverride ? *_configOverride : GoogleDriveConfig::fromSettings();
}

// Clears only the in-memory session. The stored refresh token, the network manager, the test
// overrides and the time-out all stay.
void BackupHandler::resetForTests()
{
    _accessToken.reset();
    _idToken.reset();
    _driveReady = false;
}

void BackupHandler::adoptTokens(const PreferencesPaymentStore &store, const QString &accessToken,
                                const QString &refreshToken, const QString &idToken)
{
    _accessToken = accessToken;
    // A refresh may return no ID token; keeping the earlier one lets login still read the e-mail.
    // An empty refresh token, as the refresh grant passes, likewise leaves the stored one in
    // place.
    if (!idToken.isEmpty())
        _idToken = idToken;
    // With the account's credentials: the secret service, or the owner-only file.
    if (!refreshToken.isEmpty())
        store._setString(refreshTokenName, refreshToken);
}

// Trades the stored refresh token for a new access token at the token endpoint. False means no
// token is stored or the exchange failed, and login then asks in the browser.
QCoro::Task<bool> BackupHandler::silentSignIn()
{
    const auto store = co_await PreferencesPaymentStore::create();
    const auto refresh = store->_getString(refreshTokenName);
    if (!refresh || refresh->isEmpty())
        co_return false;
    const GoogleDriveConfig c = config();
    if (!_network)
        _network = std::make_unique<QNetworkAccessManager>();
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), *refresh);
    form.addQueryItem(QStringLiteral("client_id"), c.clientId);
    QNetworkRequest request(c.tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Allows 15 s for the transfer, so a stalled token endpoint ends as a network error and a
    // false return.
    request.setTransferTimeout(15000);
    QNetworkReply *reply = _network->post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    co_await reply;
    reply->deleteLater();
    // At most 64 KiB of the answer is read. Parsing with exceptions off yields a discarded value
    // on bad JSON, which fails the object check below.
    const QByteArray body = reply->isOpen() ? reply->read(64 * 1024) : QByteArray();
    const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // Only a network error carrying HTTP 400 forgets the grant. A time-out, a 5xx answer or a 200
    // without access_token keeps it for the next try.
    if (reply->error() != QNetworkReply::NoError || !json.is_object() || !text(json, "access_token")) {
        // A revoked or expired grant: forget it, the next sign-in asks in the browser.
        if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 400)
            store->_setString(refreshTokenName, std::nullopt);
        co_return false;
    }
    // The refresh answer goes in with an empty refresh token so the stored one is kept.
    adoptTokens(*store, *text(json, "access_token"), QString(), text(json, "id_token").value_or(QString()));
    co_return true;
}

// Runs the authorization-code flow with PKCE in the system browser and polls for its outcome. It
// throws when no client is configured, the listener or browser cannot be opened, or the grant is
// refused or times out; otherwise it returns true.
QCoro::Task<bool> BackupHandler::interactiveSignIn()
{
    const GoogleDriveConfig c = config();
    if (c.clientId.isEmpty())
        throw std::runtime_error("No Google sign-in client is configured");
    QOAuth2AuthorizationCodeFlow flow;
    flow.setAuthorizationUrl(c.authorizationUrl);
    flow.setAccessTokenUrl(c.tokenUrl);
    flow.setClientIdentifier(c.clientId);
    flow.setScope(QStringLiteral("https://www.googleapis.com/auth/drive.appdata openid email"));
    auto *handler = new QOAuthHttpServerReplyHandler(&flow);
    // Only this machine may answer, on a port the system picks.
    handler->close();
    // The handler's constructor already listens on all addresses. After the close, this rebinds it
    // to loopback only, with port 0 so the system chooses a free port. The flow owns the handler
    // as its parent.
    if (!handler->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("Cannot open the sign-in listener");
    flow.setReplyHandler(handler);
    const QString verifier = randomVerifier();
    // Adds PKCE to the two requests. The authorization request gets the challenge, plus offline
    // access so a refresh token comes back; the token request gets the verifier.
    flow.setModifyParametersFunction([verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *params) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            params->replace(QStringLiteral("code_challenge"), challengeOf(verifier));
            params->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            params->replace(QStringLiteral("access_type"), QStringLiteral("offline"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            params->replace(QStringLiteral("code_verifier"), verifier);
            // The token request carries no client secret; the verifier alone ties it to the
            // authorization request that started the flow.
            params->remove(QStringLiteral("client_secret"));
        }
    });
    // Starts true. Only when grant() emits the browser signal and the opener is missing or returns
    // false does it become false and stop the sign-in.
    bool opened = true;
    connect(&flow, &QOAuth2AuthorizationCodeFlow::authorizeWithBrowser, &flow, [this, &opened](const QUrl &url) {
        opened = _openBrowser && _openBrowser(url);
    });

    bool granted = false, failed = false;
    // These handlers write locals of this coroutine frame. Their connections live on flow, which
    // lives in the same frame, so they end together.
    connect(&flow, &QOAuth2AuthorizationCodeFlow::granted, &flow, [&] { granted = true; });
    connect(&flow, &QAbstractOAuth::requestFailed, &flow, [&](QAbstractOAuth::Error) { failed = true; });
    connect(&flow, &QAbstractOAuth2::error, &flow, [&](const QString &, const QString &, const QUrl &) { failed = true; });
    // The wait below is a poll, not an event loop, because the outcome arrives through the signals
    // above whenever the browser answers.
    flow.grant();
    if (!opened)
        throw std::runtime_error("Cannot open the browser for the sign-in");
    // The browser answers on the listener whenever the user is done; a forged or foreign state is
    // ignored by the flow, so the wait ends only in a grant, a refusal or the time-out.
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms, so the 60 000 ms default is about 1 200 wakes. A failure signal ends the
    // wait before the time-out.
    while (!granted && !failed && waited.elapsed() < _signInTimeoutMs)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (!granted)
        throw std::runtime_error(failed ? "The Google sign-in was refused" : "The Google sign-in timed out");
    // The ID token comes back as an extra token. It is empty when none was returned, and
    // adoptTokens then keeps the earlier one.
    const QVariantMap extra = flow.extraTokens();
    const auto store = co_await PreferencesPaymentStore::create();
    adoptTokens(*store, flow.token(), flow.refreshToken(), extra.value(QStringLiteral("id_token")).toString());
    co_return true;
}

// A remembered e-mail means a silent refresh is tried, and its result decides even when a token is
// held in memory. Without one, the stored grant is dropped and only an in-memory token avoids the
// browser. Exceptions are logged and passed on.
QCoro::Task<std::optional<QString>> BackupHandler::login()
{
    try {
        const Korveltems prefs;
        bool haveCredentials = _accessToken.has_value();
        if (!prefs.userEmail().isEmpty()) {
            haveCredentials = co_await silentSignIn();
        } else {
            // No remembered account: drop any stored Google session first.
            const auto store = co_await PreferencesPaymentStore::create();
            store->_setString(refreshTokenName, std::nullopt);
        }
        if (!haveCredentials)
            haveCredentials = co_await interactiveSignIn();
        if (!haveCredentials)
            co_return std::nullopt;
        if (_raiseWindow)
            _raiseWindow();
        // The e-mail claim is what sends the next login down the silent path. The token's
        // signature is not checked; it only picks the account.
        if (_idToken) {
            try {
                const QVariantMap claims = JwtDecoderHandler::decode(*_idToken);
                if (claims.contains(QStringLiteral("email")))
                    prefs.setUserEmail(claims.value(QStringLiteral("email")).toString());
            } catch (const std::exception &) {
                // Without a readable e-mail the next visit signs in in the browser again.
            }
        }
        // The returned e-mail may be empty when no ID token supplied one.
        prefs.setGoogleDriveConnected(true);
        initializeDrive();
        co_return prefs.userEmail();
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("Error during google login : ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// Creates the shared network manager once. The client counts as ready only while an access token
// is held.
void BackupHandler::initializeDrive()
{
    if (!_network)
        _network = std::make_unique<QNetworkAccessManager>();
    _driveReady = _accessToken.has_value();
}

QUrl BackupHandler::filesUrl(const QString &suffix) const
{
    QUrl base = config().apiBaseUrl;
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    base.setPath(path + QStringLiteral("/drive/v3/files") + suffix);
    return base;
}

// Signs in first when needed; exceptions from login pass through. It then lists the app-data
// folder's files, newest first, and gives none on any network or shape error.
QCoro::Task<std::optional<std::vector<DriveFileEntry>>> BackupHandler::listFiles()
{
    if (!_driveReady)
        co_await login();
    if (!_driveReady)
        co_return std::nullopt;
    QUrl url = filesUrl();
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("spaces"), QStringLiteral("appDataFolder"));
    q.addQueryItem(QStringLiteral("orderBy"), QStringLiteral("createdTime desc"));
    q.addQueryItem(QStringLiteral("fields"), QStringLiteral("files(id, name, createdTime, size)"));
    url.setQuery(q);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + _accessToken->toUtf8());
    request.setTransferTimeout(30000);
    QNetworkReply *reply = _network->get(request);
    co_await reply;
    reply->deleteLater();
    // At most 4 MiB of the listing is read. A longer answer is cut off, fails to parse and gives
    // none.
    const QByteArray body = reply->isOpen() ? reply->read(4 * 1024 * 1024) : QByteArray();
    const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (reply->error() != QNetworkReply::NoError || !json.is_object() || !json.contains("files") || !json["files"].is_array()) {
        ZvLogger::log(QStringLiteral("Error during listing backup : ") + reply->errorString());
        co_return std::nullopt;
    }
    std::vector<DriveFileEntry> files;
    // Entries that are not objects are skipped. A missing or non-string member leaves only that
    // field empty.
    for (const auto &f : json["files"]) {
        if (!f.is_object())
            continue;
        DriveFileEntry e;
        e.id = text(f, "id");
        e.name = text(f, "name");
        e.createdTime = text(f, "createdTime");
        e.size = text(f, "size");
        files.push_back(e);
    }
    co_return files;
}

QCoro::Task<QString> BackupHandler::downloadFileToTemp(QString fileId, std::function<void(int)> onProgress)
{
    try {
        // This does not sign in; listFiles or login must have run first.
        if (!_driveReady)
            throw std::runtime_error("Google Drive API is not initialized.");
        const QByteArray auth = "Bearer " + _accessToken->toUtf8();
        // Metadata first: the name and the expected size.
        QUrl metaUrl = filesUrl(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
        QUrlQuery mq;
        mq.addQueryItem(QStringLiteral("fields"), QStringLiteral("name,size"));
        metaUrl.setQuery(mq);
        QNetworkRequest metaRequest(metaUrl);
        metaRequest.setRawHeader("Authorization", auth);
        metaRequest.setTransferTimeout(30000);
        QNetworkReply *meta = _network->get(metaRequest);
        co_await meta;
        meta->deleteLater();
        if (meta->error() != QNetworkReply::NoError)
            throw std::runtime_error(meta->errorString().toStdString());
        // An unreadable metadata body is not an error. It only leaves the name as "backup" and the
        // size unknown.
        const QByteArray metaBody = meta->isOpen() ? meta->read(64 * 1024) : QByteArray();
        const auto metaJson = nlohmann::json::parse(metaBody.constData(), metaBody.constData() + metaBody.size(), nullptr, false);
        std::optional<qint64> expected;
        QString name = QStringLiteral("backup");
        if (metaJson.is_object()) {
            bool ok = false;
            // A missing or non-numeric size leaves the expected size unknown.
            const qint64 n = text(metaJson, "size").value_or(QString()).toLongLong(&ok);
            if (ok)
                expected = n;
            name = text(metaJson, "name").value_or(name);
        }
        // The last path component only, so the file always lies in the private folder.
        name = QFileInfo(name).fileName();
        // fileName keeps what follows the last slash, so "../x.kvb" becomes "x.kvb". A name ending
        // in a slash gives empty, which falls back to "backup" like "." and "..".
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            name = QStringLiteral("backup");
        // The local name is drive_ plus the remote name. A later download of the same name
        // truncates and overwrites it.
        const QString path = LegacyMigrationFiles::pathOf(QStringLiteral("drive_") + name);
        QFile out(path);
        if (!PrivateFiles::openForWrite(out, QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(("Cannot write " + path).toStdString());

        // The file id is percent-encoded, so a slash in it cannot change the path. alt=media asks
        // for the content instead of metadata.
        QUrl mediaUrl = filesUrl(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("alt"), QStringLiteral("media"));
        mediaUrl.setQuery(q);
        QNetworkRequest request(mediaUrl);
        request.setRawHeader("Authorization", auth);
        request.setTransferTimeout(60000);
        QNetworkReply *reply = _network->get(request);
        // Both are updated by the readyRead handler below while the coroutine waits on the reply.
        qint64 received = 0;
        bool tooLarge = false;
        const auto report = [&](int percent) {
            if (onProgress)
                onProgress(std::clamp(percent, 0, 100));
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            const QByteArray chunk = reply->readAll();
            received += chunk.size();
            // Counts before writing, so the chunk that crosses 268 435 456 bytes is never written.
            // The abort finishes the reply and ends the wait.
            if (received > maxDownloadBytes) {
                tooLarge = true;
                reply->abort();
                return;
            }
            out.write(chunk);
            // For example, an expected 2 000 bytes with 500 received reports 25. Going past the
            // expected size clamps to 100. An unknown or zero size reports 0 until the final 100.
            report(expected && *expected > 0 ? int(received * 100 / *expected) : 0);
        });
        co_await reply;
        reply->deleteLater();
        // Picks up data that arrived after the last readyRead; this is skipped after an abort.
        // Both failures below remove the partial file, so a path is returned only after a complete
        // download.
        const QByteArray rest = tooLarge || !reply->isOpen() ? QByteArray() : reply->readAll();
        out.write(rest);
        out.close();
        // Checked before the reply's error because an aborted reply also reports one; this keeps
        // the size message.
        if (tooLarge) {
            QFile::remove(path);
            throw std::runtime_error("The backup is larger than allowed");
        }
        if (reply->error() != QNetworkReply::NoError) {
            QFile::remove(path);
            throw std::runtime_error(reply->errorString().toStdString());
        }
        report(100);
        co_return path;
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("Error during download backup : ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// The stored grant is dropped before memory is cleared. If opening the store throws, nothing
// changes and false is returned after logging.
QCoro::Task<bool> BackupHandler::logout()
{
    try {
        const auto store = co_await PreferencesPaymentStore::create();
        store->_setString(refreshTokenName, std::nullopt);
        _accessToken.reset();
        _idToken.reset();
        _driveReady = false;
        const Korveltems prefs;
        prefs.setGoogleDriveConnected(false);
        prefs.setUserEmail(QString());
        co_return true;
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("Error during google logout : ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

} // namespace korvel
