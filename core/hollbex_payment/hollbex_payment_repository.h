#pragma once
// The account requests and their answers: hands each body to the HTTP client and maps the
// answer's "data" into records. Answers of the wrong shape are thrown as errors (std::runtime_error),
// not returned as failures.
#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

#include "hollbex_payment/hollbex_current_member_dto.h"
#include "hollbex_payment/hollbex_http_client.h"
#include "subscription/license_member_model.h"
#include "workspace/workspace_manager.h"

namespace korvel {

// What the sign-in exchange and the account refresh answer: the member and its team.
struct HollbexAccountState {
    using Json = nlohmann::ordered_json;
    HollbexCurrentMemberDto member;
    std::optional<LicenseTeamRecord> license; // none: the account has no team
    static HollbexAccountState fromJson(const Json &data);
    Json toJson() const;
};

struct HollbexSignInResult {
    QString apiToken;
    std::optional<QString> authToken; // a fresh auth token when the server sent one
    HollbexAccountState account;
};

// The value of a request that answers nothing. Its own type: a bare std::monostate would be taken
// for "no result yet" by the coroutine machinery.
struct PaymentDone {
    bool operator==(const PaymentDone &) const = default;
};

class HollbexPaymentRepository {
public:
    using Json = nlohmann::ordered_json;
    explicit HollbexPaymentRepository(HollbexHttpClient::Options options);
    HollbexHttpClient &client() { return *_client; }

    // Team members.
    QCoro::Task<PaymentEither<QList<LicenseMemberModel>>> memberAll(Json body);
    QCoro::Task<PaymentEither<LicenseMemberModel>> memberGet(Json body);
    QCoro::Task<PaymentEither<PaymentDone>> memberAdd(Json body);
    QCoro::Task<PaymentEither<PaymentDone>> memberUpdate(Json body);
    QCoro::Task<PaymentEither<QList<MemberPermissionEntryModel>>> memberPermissionsGet(Json body);
    QCoro::Task<PaymentEither<Json>> memberPermissionsUpdate(Json body);

    // Signing in.
    QCoro::Task<PaymentEither<PaymentDone>> pinGenerate(Json body);
    QCoro::Task<PaymentEither<QString>> pinVerify(Json body);
    QCoro::Task<PaymentEither<HollbexSignInResult>> desktopSignIn(Json body);
    QCoro::Task<PaymentEither<HollbexAccountState>> desktopRefresh(Json body);
    QCoro::Task<PaymentEither<PaymentDone>> desktopSignOut(Json body);

private:
    std::unique_ptr<HollbexHttpClient> _client;
};

// The thin layer the service talks to: one method per request, handing the body down.
class HollbexPaymentController {
public:
    using Json = nlohmann::ordered_json;
    explicit HollbexPaymentController(HollbexHttpClient::Options options) : _repository(std::move(options)) {}
    HollbexPaymentRepository &repository() { return _repository; }

    auto memberAll(Json b) { return _repository.memberAll(std::move(b)); }
    auto memberGet(Json b) { return _repository.memberGet(std::move(b)); }
    auto memberAdd(Json b) { return _repository.memberAdd(std::move(b)); }
    auto memberUpdate(Json b) { return _repository.memberUpdate(std::move(b)); }
    auto memberPermissionsGet(Json b) { return _repository.memberPermissionsGet(std::move(b)); }
    auto memberPermissionsUpdate(Json b) { return _repository.memberPermissionsUpdate(std::move(b)); }
    auto pinGenerate(Json b) { return _repository.pinGenerate(std::move(b)); }
    auto pinVerify(Json b) { return _repository.pinVerify(std::move(b)); }
    auto desktopSignIn(Json b) { return _repository.desktopSignIn(std::move(b)); }
    auto desktopRefresh(Json b) { return _repository.desktopRefresh(std::move(b)); }
    auto desktopSignOut(Json b) { return _repository.desktopSignOut(std::move(b)); }

private:
    HollbexPaymentRepository _repository;
};

// The account endpoint paths.
namespace hollbex_paths {
inline const QString memberAll = QStringLiteral("/payment-api/license/member/all");
inline const QString memberGet = QStringLiteral("/payment-api/license/member/get");
inline const QString memberAdd = QStringLiteral("/payment-api/license/member/add");
inline const QString memberUpdate = QStringLiteral("/payment-api/license/member/update");
inline const QString memberPermissionsGet = QStringLiteral("/payment-api/license/member/permissions/get");
inline const QString memberPermissionsUpdate = QStringLiteral("/payment-api/license/member/permissions/update");
inline const QString pinGenerate = QStringLiteral("/payment-api/auth/pin/generate");
inline const QString pinVerify = QStringLiteral("/payment-api/auth/pin/verify");
inline const QString desktopSignIn = QStringLiteral("/payment-api/auth/desktop/sign-in");
inline const QString desktopRefresh = QStringLiteral("/payment-api/auth/desktop/refresh");
inline const QString desktopSignOut = QStringLiteral("/payment-api/auth/desktop/sign-out");
} // namespace hollbex_paths

} // namespace korvel
