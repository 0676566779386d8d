#pragma once
// The backend's migration endpoints on the fake backend: the SMS code ("pin/generate",
// "pin/verify") and the multipart upload of the older app's data. A successful upload reads the
// uploaded database and seeds the team's rows into a plain in-memory table, keyed by team id,
// that the sync endpoints serve to the team's workspace; every error status of the migration can
// be injected for the next call of a path.
#include <QMap>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "support/fake_backend.h"

namespace korvel::test {

class FakeMigration {
public:
    using Json = nlohmann::ordered_json;

    // One uploaded part of the multipart request.
    struct Part {
        QString name;
        QString fileName; // empty for a text field
        QByteArray body;
    };
    struct Upload {
        std::vector<Part> parts;
        const Part *part(const QString &name) const;
        QStringList names() const;
    };
    // The rows a team's sync store holds, by table name ("CheckGroups", "InvoiceGroups", ...),
    // each row a column-to-value object in the workspace's column names.
    using TeamTables = std::map<QString, std::vector<Json>>;

    explicit FakeMigration(FakeBackend &backend);

    // The code every "pin/generate" sends (by SMS, here: kept for the test).
    QString code = QStringLiteral("12345");
    // The team and user the server puts the migrated data under.
    QString licenseId = QStringLiteral("team-migrated-1");
    QString userId = QStringLiteral("user-migrated-1");
    // The tables reported as skipped by the next successful upload.
    std::vector<Json> skipped;

    // The next call of the path answers with this error envelope (and HTTP status) once.
    void failNext(const QString &path, int status, const QString &errorLocalized = QString(), const Json &args = Json(),
                  int httpStatus = 200);
    // The next "pin/verify" answers success with no token.
    bool verifyWithoutToken = false;

    // The numbers an SMS was requested for, in order.
    QStringList smsRequests;
    // Every upload received, in order.
    std::vector<Upload> uploads;
    // The seeded sync store: team id to its tables.
    std::map<QString, TeamTables> teamTables;

    static QString authTokenFor(const QString &mobile) { return QStringLiteral("auth-") + mobile; }
    static Upload parseMultipart(const QByteArray &contentType, const QByteArray &body);

private:
    FakeBackend::Response takeFailure(const QString &path, bool &failed);
    FakeBackend::Response migrate(const FakeBackend::Request &request);
    void seedTeam(const QByteArray &database);

    FakeBackend &_backend;
    std::map<QString, std::pair<Json, int>> _failures;
    QMap<QString, QString> _verified; // mobile to auth token
};

} // namespace korvel::test
