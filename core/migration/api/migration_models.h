#pragma once
// The records of the migration upload: the form fields sent and the answer's data.
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <utility>
#include <vector>

namespace korvel {

struct MigrationRequest {
    QString authToken;
    QString mobile;
    QString clientId;
    QString appSourceKey;
    QString deviceModel;
    QString userClientVersion;
    QString databaseVersion;
    QString migrationMode = QStringLiteral("full");

    // The nine form fields in the order they are sent ("appKey" first, always "korvel").
    std::vector<std::pair<QString, QString>> toFormFields() const;
};

struct MigrationSkip {
    QString table;
    qint64 count = 0;
    QString reason;
};

struct MigrationReport {
    std::vector<std::pair<QString, qint64>> tables;
    QList<MigrationSkip> skipped;
    QStringList warnings;

    static MigrationReport fromJson(const nlohmann::ordered_json &json);
};

struct MigrationResponse {
    QString apiToken;
    QString authToken;
    MigrationReport migrated;
    // The account's team and user the server put the data under.
    QString licenseId;
    QString userId;

    static MigrationResponse fromJson(const nlohmann::ordered_json &data);
};

} // namespace korvel
