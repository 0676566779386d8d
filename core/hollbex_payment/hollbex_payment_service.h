#pragma once
// The account service: the credentials store, the request chain (controller, repository, HTTP
// client), the toast path of account errors, the signed-in member and its team, the team list,
// the member operations and the sign-in of this desktop program.
#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "account/current_member_model.h"
#include "account/preferences_payment_store.h"
#include "global/app_source.h"
#include "hollbex_payment/hollbex_payment_repository.h"

namespace korvel {

struct HollbexPaymentConfig {
    QString appKey = QStringLiteral("korvel");
    QString apiKey;
    QString baseUrl;
    AppSource appSource = AppSource::win64;
    std::function<QString()> language;
};

struct HollbexPaymentHooks {
    HollbexLogSink onLog;
    std::function<void(const QString &text, std::optional<int> statusCode)> onServerError;
    std::function<void(const std::optional<CurrentMemberModel> &)> publishCurrentMember;
    std::function<void(const QList<LicenseMemberModel> &)> publishTeamMembers;
    std::function<void(const std::optional<QString> &)> publishAuthToken;
    // The account's team changed (sign-in, refresh, restore, sign-out); failures are the hook's.
    std::function<QCoro::Task<void>(std::optional<LicenseTeamRecord>)> publishTeam;
};

// This device as the sign-in registers it.
struct HollbexDeviceInfo {
    QString deviceModel;
    QString appVersion;
    QString appSourceKey;
    static HollbexDeviceInfo current();
};

class HollbexPaymentService {
public:
    using Json = nlohmann::ordered_json;
    static inline const QString noAccountError = QStringLiteral("No account is signed in on this device.");
    // The preference (under the store's prefix) that keeps the signed-in member and team.
    static inline const QString sessionKey = QStringLiteral("session");

    HollbexPaymentService(HollbexPaymentConfig config, std::shared_ptr<PreferencesPaymentStore> store, HollbexPaymentHooks hooks);

    const HollbexPaymentConfig &config() const { return _config; }
    PreferencesPaymentStore &store() const { return *_store; }
    HollbexPaymentController &controller() { return _controller; }

    // ---- toasts ----
    void _showErrorToast(const QString &message, std::optional<int> statusCode, const QVariantMap &context = {},
                         const QString &source = QStringLiteral("service"));
    void _onNoConnection();
    int toastCount() const { return _toastCount; }
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }

    // ---- signed-in member ----
    const std::optional<HollbexCurrentMemberDto> &currentMemberDto() const { return _memberDto; }
    const std::optional<LicenseTeamRecord> &team() const { return _team; }
    const QList<LicenseMemberModel> &teamList() const { return _teamList; }
    bool isSignedIn() const;
    void _recomputeCurrentMember();

    // ---- team members ----
    QCoro::Task<PaymentEither<QList<LicenseMemberModel>>> listMembers();
    QCoro::Task<PaymentEither<LicenseMemberModel>> getMember(QString memberId);
    QCoro::Task<PaymentEither<PaymentDone>> addMember(std::optional<int> deviceLimit, std::optional<QString> email,
                                                      std::optional<QString> fullname, std::optional<QString> mobile);
    QCoro::Task<PaymentEither<PaymentDone>> updateMember(QString memberId, std::optional<int> deviceLimit,
                                                         std::optional<QString> fullname, std::optional<MemberRole> role,
                                                         std::optional<MemberStatus> status);
    QCoro::Task<PaymentEither<QList<MemberPermissionEntryModel>>> getMemberPermissions(QString memberId);
    QCoro::Task<PaymentEither<Json>> updateMemberPermissions(QString memberId, Json permissions);
    QCoro::Task<bool> refreshTeamMembers();

    // ---- signing in ----
    // Asks the backend to send an SMS code to the mobile number (normalised first).
    QCoro::Task<PaymentEither<PaymentDone>> generatePin(QString mobile);
    // The verified auth token for the code.
    QCoro::Task<PaymentEither<QString>> verifyPin(QString mobile, QString pin);
    // Exchanges a verified auth token for the api token, the member and the team; on success the
    // credentials and the session are stored, published, and the team is handed on.
    QCoro::Task<PaymentEither<PaymentDone>> signIn(QString authToken);
    // generatePin is separate; this runs verifyPin then signIn.
    QCoro::Task<PaymentEither<PaymentDone>> signInWithPin(QString mobile, QString pin);
    // Asks the backend for the member and team again (silent). A refused token signs out; a
    // failure of the network keeps the stored state.
    QCoro::Task<bool> refreshAccount();
    // Tells the backend (best effort, silent), clears the credentials and the session, and hands
    // "no team" on. The team's workspace and its data stay on disk.
    QCoro::Task<void> signOut();
    // Reads the state of the previous run from the store (no network).
    QCoro::Task<void> restoreSignedInState();

private:
    std::optional<QString> trimmedApiToken() const;
    Json baseBody() const;
    // Signs out when a failure says the token is no longer valid.
    QCoro::Task<void> followLogoutAction(const PaymentFailure &failure);
    void applyAccount(const HollbexAccountState &account);
    void storeSession() const;
    void clearLocalState();

    HollbexPaymentConfig _config;
    std::shared_ptr<PreferencesPaymentStore> _store;
    HollbexPaymentHooks _hooks;
    HollbexPaymentController _controller;
    std::function<qint64()> _clock;

    QString _lastToastText;
    qint64 _lastToastAt = 0;
    int _toastCount = 0;

    std::optional<HollbexCurrentMemberDto> _memberDto;
    std::optional<LicenseTeamRecord> _team;
    QList<LicenseMemberModel> _teamList;
};

} // namespace korvel
