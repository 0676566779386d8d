#pragma once
// Google's sign-in and Drive endpoints on a fake backend of their own, for the older app's
// backups: the authorization page (answering, instead of a browser redirect, with the address the
// browser would be sent to), the token endpoint with its PKCE check, and the Drive file listing,
// metadata and media download of the app-data folder.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <map>
#include <optional>

#include "support/fake_backend.h"

namespace korvel::test {

class FakeGoogleDrive {
public:
    struct File {
        QString id;
        std::optional<QString> name;
        QString createdTime = QStringLiteral("2024-03-20T10:00:00.000Z");
        QByteArray content;
        bool withSize = true;
    };

    explicit FakeGoogleDrive(FakeBackend &backend);

    QString clientId = QStringLiteral("test-client.apps.example");
    // The e-mail claim of the ID token; none leaves it out.
    std::optional<QString> email = QStringLiteral("old.user@example.com");
    // The next authorization answers with another state than it was sent.
    bool tamperState = false;

    void addFile(const File &file);

    // What the sign-in sent.
    QUrl lastAuthorizationRequest;
    int interactiveSignIns = 0;
    int silentSignIns = 0;

    // Follows an authorization address the way a browser would: asks the fake for the redirect
    // and then calls the app's loopback listener with it. True when the listener answered.
    bool followAuthorization(const QUrl &authorizationUrl);

private:
    QString idToken() const;
    FakeBackend &_backend;
    std::map<QString, File> _files;
    QString _challenge;
    QString _code;
    QString _accessToken;
    QString _refreshToken;
};

} // namespace korvel::test
