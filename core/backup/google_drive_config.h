#pragma once
// Where the Google sign-in and Drive calls of the older app's data migration go. Google's
// addresses and the client identifier are settings (no built-in value for the client), so the
// whole flow can run against a fake server.
#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

struct GoogleDriveConfig {
    QString clientId;         // "googleOAuth.clientId" (no built-in value)
    QUrl authorizationUrl;    // "googleOAuth.authorizationUrl"
    QUrl tokenUrl;            // "googleOAuth.tokenUrl"
    QUrl apiBaseUrl;          // "googleDrive.apiBaseUrl": files live under <base>/drive/v3
    QUrl uploadBaseUrl;       // unused by the migration
    // From the raw preferences, Google's public addresses where none is set.
    static GoogleDriveConfig fromSettings();
};

struct DriveFileEntry {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> createdTime;
    std::optional<QString> size;
};

} // namespace korvel
