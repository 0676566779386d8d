/*
 * Each method posts its body to one endpoint path through the client and turns the answer's "data"
 * into a record. The helper mapped awaits the post, passes any failure through unchanged and
 * otherwise applies a mapping lambda. pinVerify and desktopSignIn do the same steps by hand
 * because they can turn a successful answer into a failure. Shape errors are thrown as
 * std::runtime_error from inside the mapping, so they leave the task as exceptions rather than as
 * failures. HollbexAccountState converts between the member-and-license JSON and its record.
 */
#include "hollbex_payment/hollbex_payment_repository.h"

#include "utils/json_fields.h"

#include <stdexcept>

namespace korvel {

namespace {
using Json = nlohmann::ordered_json;

// The "data" of an answer; null when absent.
Json dataOf(const HollbexResponse &r)
{
    // Null whenever the answer is not an object or has no "data" key. For example, a text answer
    // stored as a JSON string gives null, not an error.
    return r.data.is_object() && r.data.contains("data") ? r.data["data"] : Json(nullptr);
}

// T cannot be deduced from the lambda, so every caller names it explicitly. The lambda runs only
// on success.
template <typename T, typename Map>
QCoro::Task<PaymentEither<T>> mapped(QCoro::Task<PaymentEither<HollbexResponse>> call, Map map)
{
    PaymentEither<HollbexResponse> r = co_await std::move(call);
    // A failure is returned as it came, without running map.
    if (r.isFailure())
        co_return r.failure();
    // Anything map throws propagates out of the awaited task.
    co_return PaymentEither<T>(map(r.value()));
}
} // namespace

HollbexAccountState HollbexAccountState::fromJson(const Json &data)
{
    // A member object is required; the license is optional.
    if (!data.is_object() || !data.contains("member") || !data["member"].is_object())
        throw std::runtime_error("the account answer has no member");
    HollbexAccountState s;
    s.member = HollbexCurrentMemberDto::fromJson(data["member"]);
    if (data.contains("license") && data["license"].is_object()) {
        const QString id = textField(data["license"], "id").value_or(QString());
        // A license is kept only when its id is non-blank after trimming. For example, an id of "
        // " leaves no license, while " t1 " is stored as "t1". The title may be absent.
        if (!id.trimmed().isEmpty())
            s.license = LicenseTeamRecord{id.trimmed(), textField(data["license"], "title")};
    }
    return s;
}

Json HollbexAccountState::toJson() const
{
    Json out = Json::object();
    out["member"] = member.toJson();
    if (license) {
        Json l = Json::object();
        l["id"] = license->id.toStdString();
        // Both keys are always written: title is null when absent, and license is null when there
        // is no team.
        l["title"] = license->title ? Json(license->title->toStdString()) : Json(nullptr);
        out["license"] = std::move(l);
    } else {
        out["license"] = nullptr;
    }
    return out;
}

HollbexPaymentRepository::HollbexPaymentRepository(HollbexHttpClient::Options options)
    : _client(std::make_unique<HollbexHttpClient>(std::move(options)))
{
}

QCoro::Task<PaymentEither<QList<LicenseMemberModel>>> HollbexPaymentRepository::memberAll(Json body)
{
    return mapped<QList<LicenseMemberModel>>(_client->post(hollbex_paths::memberAll, std::move(body)), [](const HollbexResponse &r) {
        const Json data = dataOf(r);
        QList<LicenseMemberModel> out;
        // A missing or null "data" gives an empty list rather than an error.
        if (data.is_null())
            return out;
        if (!data.is_array())
            throw std::runtime_error("the member list is not a list");
        for (const Json &m : data)
            out.append(LicenseMemberModel::fromJson(m));
        return out;
    });
}

QCoro::Task<PaymentEither<LicenseMemberModel>> HollbexPaymentRepository::memberGet(Json body)
{
    return mapped<LicenseMemberModel>(_client->post(hollbex_paths::memberGet, std::move(body)),
                                      [](const HollbexResponse &r) { return LicenseMemberModel::fromJson(dataOf(r)); });
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentRepository::memberAdd(Json body)
{
    return mapped<PaymentDone>(_client->post(hollbex_paths::memberAdd, std::move(body)), [](const HollbexResponse &) { return PaymentDone{}; });
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentRepository::memberUpdate(Json body)
{
    // Unlike memberAdd, this posts with silentError set to true; desktopRefresh and desktopSignOut
    // do the same.
    return mapped<PaymentDone>(_client->post(hollbex_paths::memberUpdate, std::move(body), true),
                               [](const HollbexResponse &) { return PaymentDone{}; });
}

QCoro::Task<PaymentEither<QList<MemberPermissionEntryModel>>> HollbexPaymentRepository::memberPermissionsGet(Json body)
{
    return mapped<QList<MemberPermissionEntryModel>>(
        _client->post(hollbex_paths::memberPermissionsGet, std::move(body)), [](const HollbexResponse &r) {
            const Json data = dataOf(r);
            QList<MemberPermissionEntryModel> out;
            if (data.is_null())
                return out;
            if (!data.is_array())
                throw std::runtime_error("the permission list is not a list");
            for (const Json &e : data)
                out.append(MemberPermissionEntryModel::fromJson(e));
            return out;
        });
}

QCoro::Task<PaymentEither<Json>> HollbexPaymentRepository::memberPermissionsUpdate(Json body)
{
    return mapped<Json>(_client->post(hollbex_paths::memberPermissionsUpdate, std::move(body)), [](const HollbexResponse &r) {
        const Json data = dataOf(r);
        // The data object is returned as is, without mapping it into a record.
        if (!data.is_object())
            throw std::runtime_error("the permissions answer has no data object");
        return data;
    });
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentRepository::pinGenerate(Json body)
{
    return mapped<PaymentDone>(_client->post(hollbex_paths::pinGenerate, std::move(body)), [](const HollbexResponse &) { return PaymentDone{}; });
}

QCoro::Task<PaymentEither<QString>> HollbexPaymentRepository::pinVerify(Json body)
{
    PaymentEither<HollbexResponse> r = co_await _client->post(hollbex_paths::pinVerify, std::move(body));
    if (r.isFailure())
        co_return r.failure();
    const std::optional<QString> token = textField(dataOf(r.value()), "authToken");
    // An empty token counts as missing, so the request succeeds at the transport level but still
    // yields a failure.
    if (!token || token->isEmpty())
        co_return paymentFailure(QStringLiteral("pin/verify succeeded but returned no authToken"));
    co_return *token;
}

QCoro::Task<PaymentEither<HollbexSignInResult>> HollbexPaymentRepository::desktopSignIn(Json body)
{
    PaymentEither<HollbexResponse> r = co_await _client->post(hollbex_paths::desktopSignIn, std::move(body));
    if (r.isFailure())
        co_return r.failure();
    const Json data = dataOf(r.value());
    const std::optional<QString> apiToken = textField(data, "apiToken");
    // The token is trimmed both for the check and for storage. For example, " abc " is stored as
    // "abc", and a token of only spaces becomes a failure.
    if (!apiToken || apiToken->trimmed().isEmpty())
        co_return paymentFailure(QStringLiteral("sign-in succeeded but returned no apiToken"));
    HollbexSignInResult result;
    result.apiToken = apiToken->trimmed();
    // authToken is kept untrimmed and stays empty when the answer has none.
    result.authToken = textField(data, "authToken");
    // This can throw when "member" is missing, even after a valid apiToken was found. A malformed
    // sign-in answer therefore raises instead of returning a failure.
    result.account = HollbexAccountState::fromJson(data);
    co_return result;
}

QCoro::Task<PaymentEither<HollbexAccountState>> HollbexPaymentRepository::desktopRefresh(Json body)
{
    return mapped<HollbexAccountState>(_client->post(hollbex_paths::desktopRefresh, std::move(body), true),
                                       [](const HollbexResponse &r) { return HollbexAccountState::fromJson(dataOf(r)); });
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentRepository::desktopSignOut(Json body)
{
    return mapped<PaymentDone>(_client->post(hollbex_paths::desktopSignOut, std::move(body), true),
                               [](const HollbexResponse &) { return PaymentDone{}; });
}

} // namespace korvel
