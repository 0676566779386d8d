#pragma once
// The application's one entry to the account: started once at start-up, it owns the account
// service and publishes what the rest of the application reads of the account — the api token,
// the auth token and the identity shown from it, the signed-in member with role and permissions,
// the team list and the team — and hands the team to the workspace manager on every change.
#include <QList>
#include <QObject>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "account/current_member_model.h"
#include "account/jwt_utils.h"
#include "hollbex_payment/hollbex_payment_service.h"
#include "subscription/license_member_model.h"

namespace korvel {

class KorvelHollbexPaymentEnvConfig {
public:
    // appKey "korvel"; the api key and base URL of the selected backend (from the settings); the
    // build's source; the UI language at each request.
    static HollbexPaymentConfig resolve();
};

class KorvelHollbexPayment : public QObject {
    Q_OBJECT
public:
    static KorvelHollbexPayment *instance();

    // Runs once per process: store, configuration, service, and the state of the previous run
    // (no network). Later calls return at once.
    static QCoro::Task<void> init();
    static bool isStarted();
    // The account service; init must have run.
    static HollbexPaymentService &service();
    // Drops the service and every published value (between tests).
    static void release();

    std::optional<QString> apiToken() const;
    std::optional<AuthIdentityModel> authIdentity() const;
    const std::optional<CurrentMemberModel> &currentMember() const { return _currentMember; }
    const QList<LicenseMemberModel> &teamMembers() const { return _teamMembers; }
    const std::optional<QString> &authToken() const { return _authToken; }
    std::optional<LicenseTeamRecord> team() const;
    bool isSignedIn() const;

    // How account errors reach the user (the app shows a toast over its root view).
    using ErrorPresenter = std::function<void(const QString &text, std::optional<int> statusCode)>;
    static void setErrorPresenter(ErrorPresenter presenter);

    // Starts the silent refresh of the member and team after start-up; offline it keeps the
    // restored state.
    static void refreshInBackground();

    // The older app's data migration stored new tokens and named the team its data went to: the
    // auth token is published, the workspace follows that team at once (so its data can arrive
    // by sync), and the member and team are then refreshed from the server.
    static QCoro::Task<void> adoptMigratedAccount(QString teamId);

signals:
    void currentMemberChanged();
    void teamMembersChanged();
    void authTokenChanged();
    void teamChanged();

private:
    KorvelHollbexPayment() = default;
    static HollbexPaymentHooks hooks();
    static QCoro::Task<void> handTeamToWorkspace(std::optional<LicenseTeamRecord> team);

    std::optional<CurrentMemberModel> _currentMember;
    QList<LicenseMemberModel> _teamMembers;
    std::optional<QString> _authToken;
    std::unique_ptr<HollbexPaymentService> _service;
    bool _started = false;
};

} // namespace korvel
