/*
 * Runs the account side of the desktop program: sign-in by SMS code, account refresh, sign-out,
 * session restore and the team-member operations. Each request is a JSON body sent through the
 * controller, which is built from the config and hooks. State lives in the store (api and auth
 * tokens, client id, the serialized session) and in memory (member DTO, team, team list), and the
 * hooks publish it after each change. Every member call needs a non-blank api token and routes its
 * failures through followLogoutAction. Error toasts from the HTTP client pass through a
 * five-second duplicate filter before reaching onServerError.
 */
#include "hollbex_payment/hollbex_payment_service.h"

#include <QDateTime>
#include <QSysInfo>

#include "global/korvel_global.h"
#include "hollbex_payment/payment_log.h"
#include "subscription/mobile_number.h"

namespace korvel {

namespace {
using Json = nlohmann::ordered_json;

// Builds the HTTP client options. The two callbacks capture the raw service pointer, so they call
// back into the service that owns the controller.
HollbexHttpClient::Options clientOptions(const HollbexPaymentConfig &config, const HollbexPaymentHooks &hooks,
                                         HollbexPaymentService *service)
{
    HollbexHttpClient::Options o;
    o.baseUrl = config.baseUrl;
    o.apiKey = config.apiKey;
    o.onLog = hooks.onLog;
    o.language = config.language;
    // Errors the client reports through this handler go to the service's duplicate-filtered toast
    // path.
    o.actionHandlerOfException = [service](const QString &message, std::optional<int> status) {
        service->_showErrorToast(message, status);
    };
    o.actionHandlerOfNetworkConnection = [service] { service->_onNoConnection(); };
    return o;
}

// The failure returned by each member call when no usable api token is stored; no request is made.
PaymentFailure noAccount() { return paymentFailure(HollbexPaymentService::noAccountError); }
} // namespace

HollbexDeviceInfo HollbexDeviceInfo::current()
{
    HollbexDeviceInfo d;
    // The backend tells builds apart by their source key; this program is the Linux desktop build.
    d.appSourceKey = appSourceName(AppSource::linux64);
    const QString product = QSysInfo::prettyProductName();
    // Example: a product name "X" gives "Korvel Desktop (Linux, X)", and an empty product name
    // gives "Korvel Desktop (Linux)".
    d.deviceModel = QStringLiteral("Korvel Desktop (Linux") + (product.isEmpty() ? QString() : QStringLiteral(", ") + product)
                    + QLatin1Char(')');
    d.appVersion = KorvelGlobal::instance()->appVersion();
    return d;
}

// _config and _hooks are declared before _controller, so they are already initialised when
// clientOptions reads them here.
HollbexPaymentService::HollbexPaymentService(HollbexPaymentConfig config, std::shared_ptr<PreferencesPaymentStore> store,
                                             HollbexPaymentHooks hooks)
    : _config(std::move(config)), _store(std::move(store)), _hooks(std::move(hooks)),
      _controller(clientOptions(_config, _hooks, this))
{
}

// ---- toasts ----

void HollbexPaymentService::_showErrorToast(const QString &message, std::optional<int> statusCode, const QVariantMap &context,
                                            const QString &source)
{
    // The message is logged even when blank, but only a non-blank trimmed text can become a toast.
    const QString text = message.trimmed();
    PaymentLog::error(source, text, PaymentLog::Details::with(statusCode, std::nullopt, QString(), context));
    if (text.isEmpty())
        return;
    // An injected clock, when set, replaces wall time so the duplicate window can be driven from
    // outside.
    const qint64 now = _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
    // The same text within 5000 ms of the last shown toast is dropped. The timestamp is not
    // refreshed on a drop, so the window counts from the shown toast. Example: shown at 1000, a
    // repeat at 4000 (gap 3000) is dropped, and a repeat at 6000 (gap 5000) is shown.
    if (text == _lastToastText && now - _lastToastAt < 5000) {
        PaymentLog::error(source, text, PaymentLog::Details::with(statusCode, std::nullopt, QStringLiteral("duplicate toast suppressed")));
        return;
    }
    _lastToastText = text;
    _lastToastAt = now;
    // Counts shown toasts only; suppressed and blank messages are not counted.
    ++_toastCount;
    if (_hooks.onServerError)
        _hooks.onServerError(text, statusCode);
}

void HollbexPaymentService::_onNoConnection()
{
    // The text follows the app locale (the Farsi string when the locale is Farsi, English
    // otherwise) and passes through the same duplicate filter.
    _showErrorToast(KorvelGlobal::instance()->isAppLocaleFarsi() ? QStringLiteral("اتصال اینترنت برقرار نیست.")
                                                                  : QStringLiteral("No internet connection."),
                    std::nullopt);
}

// ---- signed-in member ----

bool HollbexPaymentService::isSignedIn() const { return trimmedApiToken().has_value(); }

// Combines the member DTO with the team-list entry whose userId matches. A missing or blank
// userId, or no match in _teamList, hands a null entry to the mapper. This must rerun whenever
// either _memberDto or _teamList changes.
void HollbexPaymentService::_recomputeCurrentMember()
{
    const QString userId = _memberDto && _memberDto->userId ? _memberDto->userId->trimmed() : QString();
    const LicenseMemberModel *entry = nullptr;
    if (!userId.isEmpty())
        for (const LicenseMemberModel &m : _teamList)
            if (m.userId == userId) {
                entry = &m;
                break;
            }
    if (_hooks.publishCurrentMember)
        _hooks.publishCurrentMember(LicenseMapper::toCurrentMemberModel(_memberDto, entry));
}

// A token of only whitespace counts as absent, so isSignedIn and every token guard treat it as
// signed out.
std::optional<QString> HollbexPaymentService::trimmedApiToken() const
{
    const std::optional<QString> token = _store->apiToken();
    if (!token || token->trimmed().isEmpty())
        return std::nullopt;
    return token->trimmed();
}

// Holds the fields common to authenticated requests. Without a token, apiToken is an empty string,
// which is why the member calls check the token first.
Json HollbexPaymentService::baseBody() const
{
    Json body = Json::object();
    body["appKey"] = _config.appKey.toStdString();
    body["apiToken"] = trimmedApiToken().value_or(QString()).toStdString();
    return body;
}

QCoro::Task<void> HollbexPaymentService::followLogoutAction(const PaymentFailure &failure)
{
    // The status inside the API payload takes precedence over the HTTP status when both are
    // present.
    const std::optional<int> code = failure.apiStatus ? failure.apiStatus : failure.statusCode;
    // The isSignedIn check keeps a later failing call from signing out an account that is already
    // gone.
    if (code && HollbexStatusCodes::getAction(code) == HollbexApiAction::logout && isSignedIn()) {
        PaymentLog::error(QStringLiteral("session"), QStringLiteral("the backend refused the account token; signing out"),
                          PaymentLog::Details::with(failure.statusCode, failure.apiStatus));
        co_await signOut();
    }
}

// ---- team members ----

QCoro::Task<PaymentEither<QList<LicenseMemberModel>>> HollbexPaymentService::listMembers()
{
    if (!trimmedApiToken())
        co_return noAccount();
    // The failure is still returned after a possible sign-out, so callers see the original error.
    auto r = co_await _controller.memberAll(baseBody());
    if (r.isFailure())
        co_await followLogoutAction(r.failure());
    co_return r;
}

QCoro::Task<PaymentEither<LicenseMemberModel>> HollbexPaymentService::getMember(QString memberId)
{
    if (!trimmedApiToken())
        co_return noAccount();
    Json body = baseBody();
    body["memberId"] = memberId.toStdString();
    auto r = co_await _controller.memberGet(std::move(body));
    if (r.isFailure())
        co_await followLogoutAction(r.failure());
    co_return r;
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentService::addMember(std::optional<int> deviceLimit, std::optional<QString> email,
                                                                         std::optional<QString> fullname,
                                                                         std::optional<QString> mobile)
{
    if (!trimmedApiToken())
        co_return noAccount();
    Json body = baseBody();
    if (mobile)
        body["mobile"] = mobile->toStdString();
    if (email)
        body["email"] = email->toStdString();
    if (fullname)
        body["fullname"] = fullname->toStdString();
    if (deviceLimit)
        body["deviceLimit"] = *deviceLimit;
    auto r = co_await _controller.memberAdd(std::move(body));
    if (r.isFailure())
        co_await followLogoutAction(r.failure());
    co_return r;
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentService::updateMember(QString memberId, std::optional<int> deviceLimit,
                                                                            std::optional<QString> fullname,
                                                                            std::optional<MemberRole> role,
                                                                            std::optional<MemberStatus> status)
{
    if (!trimmedApiToken())
        co_return noAccount();
    Json body = baseBody();
    body["memberId"] = memberId.toStdString();
    if (role)
        body["role"] = memberRoleName(*role).toStdString();
    if (status)
        body["status"] = memberStatusName(*status).toStdString();
    if (deviceLimit)
        body["deviceLimit"] = *deviceLimit;
    if (fullname)
        body["fullname"] = fullname->toStdString();
    auto r = co_await _controller.memberUpdate(std::move(body));
    if (r.isFailure())
        co_await followLogoutAction(r.failure());
    co_return r;
}

QCoro::Task<PaymentEither<QList<MemberPermissionEntryModel>>> HollbexPaymentService::getMemberPermissions(QString memberId)
{
    if (!trimmedApiToken())
        co_return noAccount();
    Json body = baseBody();
    body["memberId"] = memberId.toStdString();
    auto r = co_await _controller.memberPermissionsGet(std::move(body));
    if (r.isFailure())
        co_await followLogoutAction(r.failure());
    co_return r;
}

QCoro::Task<PaymentEither<Json>> HollbexPaymentService::updateMemberPermissions(QString memberId, Json permissions)
{
    if (!trimmedApiToken())
        co_return noAccount();
    Json body = baseBody();
    body["memberId"] = memberId.toStdString();
    // A non-object permissions value is replaced by an empty object, so the request always carries
    // an object.
    body["permissions"] = permissions.is_object() ? permissions : Json::object();
    auto r = co_await _controller.memberPermissionsUpdate(std::move(body));
    if (r.isFailure())
        co_await followLogoutAction(r.failure());
    co_return r;
}

QCoro::Task<bool> HollbexPaymentService::refreshTeamMembers()
{
    if (!trimmedApiToken())
        co_return false;
    auto r = co_await listMembers();
    // The failure is logged and reduced to false; _teamList keeps its old contents.
    if (r.isFailure()) {
        PaymentLog::error(QStringLiteral("refreshTeamMembers"), r.failure().joined(), PaymentLog::Details::with(r.failure().statusCode));
        co_return false;
    }
    // A sign-out while the request ran leaves nobody to list members for.
    if (!isSignedIn())
        co_return false;
    // The list is replaced whole and published. The current member is then recomputed, since its
    // team-list entry may have changed.
    _teamList = r.value();
    if (_hooks.publishTeamMembers)
        _hooks.publishTeamMembers(_teamList);
    _recomputeCurrentMember();
    co_return true;
}

// ---- signing in ----

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentService::generatePin(QString mobile)
{
    // A number that cannot be normalised ends the call with a local failure and sends no request.
    const std::optional<QString> normalized = MobileNumber::normalize(mobile);
    if (!normalized)
        co_return paymentFailure(QStringLiteral("The mobile number is not valid."));
    // There is no apiToken field here because the user is not signed in yet, so only appKey and
    // the number are sent.
    Json body = Json::object();
    body["appKey"] = _config.appKey.toStdString();
    body["mobile"] = normalized->toStdString();
    co_return co_await _controller.pinGenerate(std::move(body));
}

QCoro::Task<PaymentEither<QString>> HollbexPaymentService::verifyPin(QString mobile, QString pin)
{
    const std::optional<QString> normalized = MobileNumber::normalize(mobile);
    if (!normalized)
        co_return paymentFailure(QStringLiteral("The mobile number is not valid."));
    Json body = Json::object();
    body["appKey"] = _config.appKey.toStdString();
    body["mobile"] = normalized->toStdString();
    // The code is converted to ASCII digits and trimmed, so codes typed in another digit set still
    // match.
    body["pin"] = MobileNumber::toAsciiDigits(pin).trimmed().toStdString();
    co_return co_await _controller.pinVerify(std::move(body));
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentService::signIn(QString authToken)
{
    const HollbexDeviceInfo device = HollbexDeviceInfo::current();
    Json body = Json::object();
    body["appKey"] = _config.appKey.toStdString();
    body["authToken"] = authToken.toStdString();
    body["clientId"] = _store->clientId().toStdString();
    body["deviceModel"] = device.deviceModel.toStdString();
    body["appVersion"] = device.appVersion.toStdString();
    body["appSourceKey"] = device.appSourceKey.toStdString();
    auto r = co_await _controller.desktopSignIn(std::move(body));
    if (r.isFailure())
        co_return r.failure();
    const HollbexSignInResult &result = r.value();
    // The backend may return a fresh auth token; an absent or empty one keeps the token that was
    // passed in.
    const QString storedAuth = result.authToken && !result.authToken->isEmpty() ? *result.authToken : authToken;
    _store->setApiToken(result.apiToken);
    _store->setAuthToken(storedAuth);
    if (_hooks.publishAuthToken)
        _hooks.publishAuthToken(storedAuth);
    // The previous account's team list is cleared and published empty before the new member is
    // set, so no stale members are matched or shown.
    _teamList.clear();
    if (_hooks.publishTeamMembers)
        _hooks.publishTeamMembers(_teamList);
    _memberDto = result.account.member;
    _team = result.account.license;
    // The session is persisted before anything is published, so restoreSignedInState on the next
    // run finds this member and team.
    storeSession();
    _recomputeCurrentMember();
    // The team is handed on before members are fetched, and members are fetched only when the
    // account has a team.
    if (_hooks.publishTeam)
        co_await _hooks.publishTeam(_team);
    if (_team)
        co_await refreshTeamMembers();
    co_return PaymentDone{};
}

QCoro::Task<PaymentEither<PaymentDone>> HollbexPaymentService::signInWithPin(QString mobile, QString pin)
{
    auto verified = co_await verifyPin(mobile, pin);
    if (verified.isFailure())
        co_return verified.failure();
    // The value from verifyPin is the auth token that signIn exchanges.
    co_return co_await signIn(verified.value());
}

// Replaces the member and team, persists them and republishes the member; publishing the team is
// left to the caller.
void HollbexPaymentService::applyAccount(const HollbexAccountState &account)
{
    _memberDto = account.member;
    _team = account.license;
    storeSession();
    _recomputeCurrentMember();
}

QCoro::Task<bool> HollbexPaymentService::refreshAccount()
{
    if (!trimmedApiToken())
        co_return false;
    Json body = baseBody();
    body["clientId"] = _store->clientId().toStdString();
    auto r = co_await _controller.desktopRefresh(std::move(body));
    if (r.isFailure()) {
        co_await followLogoutAction(r.failure());
        co_return false;
    }
    // If the account was signed out while the request ran (for example by another call's logout
    // action), the result is discarded.
    if (!isSignedIn())
        co_return false;
    // The team id and title are captured before applying, so the team is republished only on a
    // real change. Example: id "a" titled "X" becoming id "a" titled "Y" publishes; having no team
    // before and after publishes nothing.
    const std::optional<QString> before = _team ? std::optional<QString>(_team->id) : std::nullopt;
    const std::optional<QString> beforeTitle = _team ? _team->title : std::nullopt;
    applyAccount(r.value());
    const std::optional<QString> after = _team ? std::optional<QString>(_team->id) : std::nullopt;
    if ((before != after || (_team && beforeTitle != _team->title)) && _hooks.publishTeam)
        co_await _hooks.publishTeam(_team);
    if (_team)
        co_await refreshTeamMembers();
    co_return true;
}

// Clears the tokens and the stored session, empties the in-memory state and publishes each cleared
// value; signOut publishes the team.
void HollbexPaymentService::clearLocalState()
{
    _store->setApiToken(std::nullopt);
    _store->setAuthToken(std::nullopt);
    _store->_setString(sessionKey, std::nullopt);
    _memberDto.reset();
    _team.reset();
    _teamList.clear();
    if (_hooks.publishAuthToken)
        _hooks.publishAuthToken(std::nullopt);
    if (_hooks.publishTeamMembers)
        _hooks.publishTeamMembers(_teamList);
    _recomputeCurrentMember();
}

QCoro::Task<void> HollbexPaymentService::signOut()
{
    // The request body is built before clearing, because clearLocalState wipes the token that
    // baseBody reads.
    if (trimmedApiToken()) {
        Json body = baseBody();
        body["clientId"] = _store->clientId().toStdString();
        // Frees this device's slot; signing out does not wait on the network's verdict.
        clearLocalState();
        co_await _controller.desktopSignOut(std::move(body));
    } else {
        clearLocalState();
    }
    // Both branches hand "no team" to the hook, so signing out while already signed out still
    // hands the hook no team.
    if (_hooks.publishTeam)
        co_await _hooks.publishTeam(std::nullopt);
}

void HollbexPaymentService::storeSession() const
{
    // Without a member DTO, a default-constructed one is stored, so the saved session always has a
    // member entry.
    HollbexAccountState state{_memberDto.value_or(HollbexCurrentMemberDto{}), _team};
    _store->_setString(sessionKey, QString::fromStdString(state.toJson().dump()));
}

QCoro::Task<void> HollbexPaymentService::restoreSignedInState()
{
    // The auth token is published even when no api token exists.
    if (_hooks.publishAuthToken)
        _hooks.publishAuthToken(_store->authToken());
    const std::optional<QString> stored = _store->_getString(sessionKey);
    bool sessionRead = false;
    if (trimmedApiToken() && stored) {
        const std::string text = stored->toStdString();
        // Parsing with exceptions off yields a discarded value for malformed text. fromJson can
        // still throw on well-formed JSON of the wrong shape; the catch logs that and sessionRead
        // stays false.
        const Json json = Json::parse(text, nullptr, false);
        try {
            if (!json.is_discarded()) {
                const HollbexAccountState state = HollbexAccountState::fromJson(json);
                _memberDto = state.member;
                _team = state.license;
                sessionRead = true;
            }
        } catch (const std::exception &e) {
            PaymentLog::error(QStringLiteral("restoreSignedInState"), QStringLiteral("the stored session is unreadable"),
                              PaymentLog::Details::cause(QString::fromUtf8(e.what())));
        }
    }
    // Runs even when nothing was read, so the member is published on every start.
    _recomputeCurrentMember();
    // Tokens without a stored session (the data migration stores only the tokens): the team is
    // not known yet, so the workspace stays as it is until the account refresh says.
    if (_hooks.publishTeam && (sessionRead || !trimmedApiToken()))
        co_await _hooks.publishTeam(_team);
}

} // namespace korvel
