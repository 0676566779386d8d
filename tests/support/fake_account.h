#pragma once
// The account backend in memory on a FakeBackend: the SMS-code sign-in, the desktop sign-in
// exchange, refresh and sign-out, and the six team member endpoints, with the role table and the
// device limit per client identifier enforced the way the real backend does. Error statuses
// are injected with the FakeBackend's switches (answerWithStatus, failWithHttpStatus) or
// refuseAllTokens().
#include <QList>
#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/fake_backend.h"

namespace korvel::test {

class FakeAccount {
public:
    using Json = nlohmann::ordered_json;

    struct Device {
        QString clientId;
        QString deviceModel;
        qint64 lastHandshakeAt = 0;
        QString appVersion;
        QString appSourceKey;
    };
    struct Member {
        QString id;
        QString userId;
        QString role = QStringLiteral("member"); // owner, admin, member
        QString status = QStringLiteral("active"); // active, invited, disable
        QString joinedAt = QStringLiteral("2025-03-21T09:30:00.000Z");
        std::optional<int> deviceLimit;
        QList<Device> devices;
        QString mobile;
        QString email;
        QString fullname;
        Json permissions = Json::object();
    };

    // Status codes the fake answers with.
    static constexpr int invalidToken = -122;
    static constexpr int invalidMobile = -416;
    static constexpr int wrongPin = -313;
    static constexpr int deviceLimitReached = -141;
    static constexpr int memberDisabled = -142;
    static constexpr int notAllowed = -160;
    static constexpr int memberNotFound = -150;

    // The SMS code every pin/generate "sends".
    static inline const QString smsCode = QStringLiteral("12345");

    explicit FakeAccount(FakeBackend &backend);

    // Points the application's backend settings (base URL and api key of the production backend)
    // at the given address; an address where nothing listens makes the machine "offline".
    static void pointSettingsAt(const QString &baseUrl, const QString &apiKey = QStringLiteral("TESTKEY234567"));

    // A team with its owner; returns the owner's user id.
    QString createTeam(const QString &teamId, const QString &title, const QString &ownerMobile, const QString &ownerName);
    // A member of the team; returns its user id.
    QString addMember(const QString &mobile, const QString &role, const QString &fullname = {},
                      std::optional<int> deviceLimit = std::nullopt, const QString &status = QStringLiteral("active"));
    Member *member(const QString &userId);
    Member *memberByMobile(const QString &mobile);
    const QList<Member> &members() const { return _members; }
    QString teamId() const { return _teamId; }

    // Every token-bearing call answers invalidToken from now on.
    void refuseAllTokens(bool refuse = true) { _refuseTokens = refuse; }
    // The permission entries every member has, with their default values.
    static Json permissionCatalogue();
    // A signed auth token (header.payload.signature) naming the user.
    static QString authTokenFor(const QString &userId, const QString &mobile);

private:
    struct Session {
        QString userId;
        QString clientId;
    };
    FakeBackend::Response ok(const Json &data = nullptr) const;
    static FakeBackend::Response status(int code, const QString &message);
    // The caller of an api-token call, or the error answer.
    std::optional<FakeBackend::Response> authorize(const Json &body, Member **actor);
    // authorize(), then the member the body's "memberId" names.
    std::optional<FakeBackend::Response> authorizeOnMember(const Json &body, Member **actor, Member **target);
    Json memberJson(const Member &m) const;
    Json accountJson(const Member &m) const;
    Json permissionEntries(const Member &m) const;
    void install();

    FakeBackend &_backend;
    QString _teamId;
    QString _teamTitle;
    QList<Member> _members;
    QMap<QString, QString> _authTokens; // token → user id
    QMap<QString, Session> _apiTokens;
    QMap<QString, QString> _pendingPins; // mobile → code
    int _counter = 0;
    bool _refuseTokens = false;
};

} // namespace korvel::test
