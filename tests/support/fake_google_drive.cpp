/*
 * Plays Google's OAuth sign-in and Drive read endpoints on a FakeBackend. The constructor
 * registers handlers for the authorization page, the token endpoint and the file listing, and
 * addFile adds one download route per file. The handlers share the pending code and PKCE
 * challenge, then the current access and refresh tokens. Calls must therefore go in this order:
 * authorize, exchange the code, then make Drive requests with the newest access token.
 * followAuthorization drives the first two steps on the event loop, as a browser would.
 */
#include "support/fake_google_drive.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace korvel::test {

namespace {

// Base64url without padding, the form that PKCE S256 challenges and JWT segments use; "a" gives
// "YQ" rather than "YQ==".
QString b64url(const QByteArray &b)
{
    return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

FakeBackend::Response status(int http, const QByteArray &reason)
{
    FakeBackend::Response r;
    r.httpStatus = http;
    r.reason = reason;
    r.body = "{\"error\":\"" + reason + "\"}";
    return r;
}

} // namespace

FakeGoogleDrive::FakeGoogleDrive(FakeBackend &backend) : _backend(backend)
{
    backend.on(QStringLiteral("/o/oauth2/v2/auth"), [this](const FakeBackend::Request &r) {
        // Recorded before any check, so tests see even a rejected authorization request.
        lastAuthorizationRequest = r.url;
        const QUrlQuery q(r.url);
        const QUrl redirect(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        // Only a loopback redirect with S256 PKCE and the code flow for this client is accepted.
        // Anything else gets 400 and leaves the pending code and challenge as they were.
        if (q.queryItemValue(QStringLiteral("client_id")) != clientId || redirect.host() != QLatin1String("127.0.0.1") ||
            q.queryItemValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256") ||
            q.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code"))
            return status(400, "invalid_request");
        ++interactiveSignIns;
        _challenge = q.queryItemValue(QStringLiteral("code_challenge"));
        // Codes are numbered by sign-in, so the first accepted authorization issues "code-1", and
        // the tokens later exchanged for it are "access-1" and "refresh-1".
        _code = QStringLiteral("code-%1").arg(interactiveSignIns);
        QUrl back = redirect;
        QUrlQuery answer;
        answer.addQueryItem(QStringLiteral("code"), _code);
        // The state is echoed decoded. With tamperState set, every answer carries "forged"
        // instead, since the flag is not cleared here.
        answer.addQueryItem(QStringLiteral("state"),
                            tamperState ? QStringLiteral("forged") : q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        back.setQuery(answer);
        // Answers with JSON naming the redirect target instead of a 302, so that
        // followAuthorization makes the callback request itself.
        return FakeBackend::json({{"redirect", back.toString(QUrl::FullyEncoded).toStdString()}});
    });
    backend.on(QStringLiteral("/token"), [this](const FakeBackend::Request &r) {
        const QUrlQuery form(QString::fromUtf8(r.body));
        const QString grant = form.queryItemValue(QStringLiteral("grant_type"));
        if (form.queryItemValue(QStringLiteral("client_id")) != clientId)
            return status(401, "invalid_client");
        if (grant == QLatin1String("authorization_code")) {
            const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"));
            // PKCE check: the SHA-256 of the verifier, base64url-encoded, must equal the challenge
            // stored at authorization. The isEmpty test matters once the code has been cleared,
            // when an empty code field would otherwise match.
            if (form.queryItemValue(QStringLiteral("code")) != _code || _code.isEmpty() ||
                b64url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)) != _challenge)
                return status(400, "invalid_grant");
            _code.clear(); // single use
            _accessToken = QStringLiteral("access-%1").arg(interactiveSignIns);
            _refreshToken = QStringLiteral("refresh-%1").arg(interactiveSignIns);
            return FakeBackend::json({{"access_token", _accessToken.toStdString()},
                                      {"refresh_token", _refreshToken.toStdString()},
                                      {"id_token", idToken().toStdString()},
                                      {"expires_in", 3600},
                                      {"token_type", "Bearer"}});
        }
        if (grant == QLatin1String("refresh_token")) {
            // The refresh token is not rotated, so it serves any number of refreshes until the
            // next code exchange replaces it.
            if (_refreshToken.isEmpty() || form.queryItemValue(QStringLiteral("refresh_token")) != _refreshToken)
                return status(400, "invalid_grant");
            ++silentSignIns;
            // Replacing the access token makes every earlier one fail the Drive routes' bearer
            // check.
            _accessToken = QStringLiteral("access-silent-%1").arg(silentSignIns);
            return FakeBackend::json({{"access_token", _accessToken.toStdString()},
                                      {"id_token", idToken().toStdString()},
                                      {"expires_in", 3600},
                                      {"token_type", "Bearer"}});
        }
        return status(400, "unsupported_grant_type");
    });
    backend.on(QStringLiteral("/drive/v3/files"), [this](const FakeBackend::Request &r) {
        if (_accessToken.isEmpty() || r.headers.value("authorization") != "Bearer " + _accessToken.toUtf8())
            return status(401, "unauthorized");
        if (QUrlQuery(r.url).queryItemValue(QStringLiteral("spaces")) != QLatin1String("appDataFolder"))
            return status(400, "bad spaces");
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        // Entries come in id order. The name is left out when unset, and the size is the content
        // length as a decimal string, given only for files with withSize.
        for (const auto &[id, f] : _files) {
            nlohmann::ordered_json e = {{"id", id.toStdString()}, {"createdTime", f.createdTime.toStdString()}};
            if (f.name)
                e["name"] = f.name->toStdString();
            if (f.withSize)
                e["size"] = std::to_string(f.content.size());
            files.push_back(e);
        }
        return FakeBackend::json({{"files", files}});
    });
}

QString FakeGoogleDrive::idToken() const
{
    nlohmann::ordered_json claims = {{"sub", "1234"}};
    // An unsigned JWT-shaped token: a header with alg none, claims with sub and the optional
    // email, and the literal segment "sig". The email is read by base64url-decoding the middle
    // segment.
    if (email)
        claims["email"] = email->toStdString();
    return b64url("{\"alg\":\"none\"}") + QLatin1Char('.') + b64url(QByteArray::fromStdString(claims.dump())) +
           QStringLiteral(".sig");
}

void FakeGoogleDrive::addFile(const File &file)
{
    // Adding a file with an existing id replaces its data. The route looks the file up by id on
    // every request, so the new content is what gets served.
    _files[file.id] = file;
    _backend.on(QStringLiteral("/drive/v3/files/") + file.id, [this, id = file.id](const FakeBackend::Request &r) {
        if (_accessToken.isEmpty() || r.headers.value("authorization") != "Bearer " + _accessToken.toUtf8())
            return status(401, "unauthorized");
        const File &f = _files.at(id);
        // alt=media returns the raw bytes; any other request gets metadata with only name and
        // size.
        if (QUrlQuery(r.url).queryItemValue(QStringLiteral("alt")) == QLatin1String("media")) {
            FakeBackend::Response media;
            media.body = f.content;
            media.contentType = "application/octet-stream";
            return media;
        }
        nlohmann::ordered_json meta = nlohmann::ordered_json::object();
        if (f.name)
            meta["name"] = f.name->toStdString();
        if (f.withSize)
            meta["size"] = std::to_string(f.content.size());
        return FakeBackend::json(meta);
    });
}

bool FakeGoogleDrive::followAuthorization(const QUrl &authorizationUrl)
{
    // Asynchronous, as a browser is: the sign-in keeps waiting on the event loop meanwhile.
    auto *network = new QNetworkAccessManager();
    QNetworkReply *page = network->get(QNetworkRequest(authorizationUrl));
    // Both lambdas use network as their context object, so neither runs after it is deleted. It is
    // deleted when the callback finishes, or at once when the page has no redirect.
    QObject::connect(page, &QNetworkReply::finished, network, [network, page] {
        const QByteArray body = page->readAll();
        const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        if (!json.is_object() || !json.contains("redirect")) {
            network->deleteLater();
            return;
        }
        QNetworkReply *callback = network->get(QNetworkRequest(QUrl(QString::fromStdString(json["redirect"].get<std::string>()))));
        QObject::connect(callback, &QNetworkReply::finished, network, &QObject::deleteLater);
    });
    // The result depends only on the URL's validity; both requests finish later on the event loop.
    return authorizationUrl.isValid();
}

} // namespace korvel::test
