/*
 * Builds an account backend held entirely in memory by registering one handler per route on the
 * FakeBackend when the object is constructed. Each handler reads the JSON body, checks it, changes
 * the shared member list and token maps, and answers with a status 0 body or an error status.
 * Sign-in runs in three steps: pin/generate stores a code for a mobile, pin/verify trades it for
 * an auth token, and desktop/sign-in trades that for an api token tied to a client id. Member
 * endpoints check the api token through authorize or authorizeOnMember before applying the role
 * rules.
 */
#include "support/fake_account.h"

#include <QDateTime>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"

namespace korvel::test {

namespace {
using Json = FakeAccount::Json;

// Gives the string at key only when the body is an object and that value is a JSON string; a
// missing key or any other type yields an empty QString, which the handlers treat as absent.
QString text(const Json &body, const char *key)
{
    return body.is_object() && body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>())
                                                                             : QString();
}

// Lower rank means more authority: owner 0, admin 1, and every other role, unknown ones included,
// 2.
int rank(const QString &role) { return role == QLatin1String("owner") ? 0 : role == QLatin1String("admin") ? 1 : 2; }

// The backend's own role table: the owner changes anyone but itself; an admin changes plain
// members and may raise them to admin; a member changes nobody.
bool mayChangeStatus(const QString &actor, const QString &target)
{
    // Nobody, not even the owner, may change an owner's status.
    if (target == QLatin1String("owner"))
        return false;
    return actor == QLatin1String("owner") || (actor == QLatin1String("admin") && target == QLatin1String("member"));
}
bool mayChangeRole(const QString &actor, const QString &target, const QString &to)
{
    // Asking for the role a member already has always passes, even for an owner target or a member
    // actor.
    if (to == target)
        return true;
    // Past that check, an owner can never be demoted and nobody can be made owner.
    if (target == QLatin1String("owner") || to == QLatin1String("owner"))
        return false;
    if (actor == QLatin1String("owner"))
        return true;
    // For example an admin may turn a member into an admin, but not an admin back into a member.
    return actor == QLatin1String("admin") && target == QLatin1String("member") && to == QLatin1String("admin");
}
bool mayEdit(const QString &actor, const QString &target)
{
    // Members may edit nobody; admins may edit anyone but the owner, and the owner anyone.
    if (rank(actor) > 1)
        return false;
    return !(target == QLatin1String("owner") && actor != QLatin1String("owner"));
}

// Only spaces are removed, so "98 912" becomes "98912" while other separators stay.
QString normalizeMobile(QString m)
{
    m.remove(QLatin1Char(' '));
    return m;
}
} // namespace

// The handlers capture this, so the object must stay alive as long as the backend can still call
// them.
FakeAccount::FakeAccount(FakeBackend &backend) : _backend(backend) { install(); }

// Both production settings are written and dev mode is switched off; the address is also handed to
// the global object directly.
void FakeAccount::pointSettingsAt(const QString &baseUrl, const QString &apiKey)
{
    KorvelPreference::store().setString(QStringLiteral("backendBaseUrl.production"), baseUrl);
    KorvelPreference::store().setString(QStringLiteral("backendApiKey.production"), apiKey);
    KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
    KorvelGlobal::instance()->replaceKorvelBaseUrl(baseUrl);
}

Json FakeAccount::permissionCatalogue()
{
    // Parsed again on every call, so each caller gets its own array to change; values mix
    // booleans, a number and a string array.
    return Json::parse(R"([
      {"key":"add_check_group","type":"boolean","value":true,"title":"Add cheque groups","category":"Cheques","categoryKey":"cheque","categorySequence":1,"sequence":1},
      {"key":"edit_check_group","type":"boolean","value":true,"title":"Edit cheque groups","category":"Cheques","categoryKey":"cheque","categorySequence":1,"sequence":2},
      {"key":"add_factor_group","type":"boolean","value":true,"title":"Add invoice groups","category":"Invoices","categoryKey":"factor","categorySequence":2,"sequence":1},
      {"key":"edit_factor_group","type":"boolean","value":true,"title":"Edit invoice groups","category":"Invoices","categoryKey":"factor","categorySequence":2,"sequence":2},
      {"key":"print_button_webview","type":"boolean","value":true,"title":"Print","description":"Open the print preview","category":"Printing","categoryKey":"print","categorySequence":3,"sequence":1},
      {"key":"max_daily_exports","type":"number","value":5,"title":"Daily exports","category":"Printing","categoryKey":"print","categorySequence":3,"sequence":2},
      {"key":"visible_banks","type":"stringArray","value":["Melli","Mellat"],"title":"Visible banks","category":"Printing","categoryKey":"print","categorySequence":3,"sequence":3}
    ])");
}

QString FakeAccount::authTokenFor(const QString &userId, const QString &mobile)
{
    // URL-safe Base64 without trailing equals signs, the form JWT segments use.
    const auto b64 = [](const QByteArray &b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    const Json payload{{"userId", userId.toStdString()}, {"mobile", mobile.toStdString()}};
    // The signature segment is fixed text, so the token can be decoded but its signature means
    // nothing.
    return b64(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') + b64(QByteArray::fromStdString(payload.dump()))
           + QLatin1Char('.') + b64("fake-signature");
}

QString FakeAccount::createTeam(const QString &teamId, const QString &title, const QString &ownerMobile, const QString &ownerName)
{
    // Only one team is kept; calling again replaces its id and title but keeps earlier members.
    _teamId = teamId;
    _teamTitle = title;
    return addMember(ownerMobile, QStringLiteral("owner"), ownerName);
}

QString FakeAccount::addMember(const QString &mobile, const QString &role, const QString &fullname, std::optional<int> deviceLimit,
                               const QString &status)
{
    Member m;
    // The shared counter gives ids m1/u1, m2/u2 and so on; desktop sign-in also increments it, so
    // member numbers skip once sign-ins happen.
    ++_counter;
    m.id = QStringLiteral("m%1").arg(_counter);
    m.userId = QStringLiteral("u%1").arg(_counter);
    m.role = role;
    m.status = status;
    m.mobile = normalizeMobile(mobile);
    m.fullname = fullname;
    m.deviceLimit = deviceLimit;
    // Every new member starts with each catalogue key at its default value.
    for (const Json &e : permissionCatalogue())
        m.permissions[e["key"].get<std::string>()] = e["value"];
    // Appending may reallocate the list, so Member pointers taken earlier can become invalid.
    _members.append(m);
    return m.userId;
}

FakeAccount::Member *FakeAccount::member(const QString &userId)
{
    // Linear scan returning a pointer into _members, or nullptr for an unknown id such as a solo-
    // user's.
    for (Member &m : _members)
        if (m.userId == userId)
            return &m;
    return nullptr;
}

FakeAccount::Member *FakeAccount::memberByMobile(const QString &mobile)
{
    for (Member &m : _members)
        if (!mobile.isEmpty() && m.mobile == mobile)
            return &m;
    return nullptr;
}

FakeBackend::Response FakeAccount::ok(const Json &data) const
{
    // Status 0 marks success; data is added only when given, so ok() alone answers with just the
    // status.
    Json body{{"status", 0}};
    if (!data.is_null())
        body["data"] = data;
    return FakeBackend::json(body);
}

FakeBackend::Response FakeAccount::status(int code, const QString &message)
{
    return FakeBackend::json(Json{{"status", code}, {"message", message.toStdString()}});
}

std::optional<FakeBackend::Response> FakeAccount::authorize(const Json &body, Member **actor)
{
    const QString token = text(body, "apiToken");
    // An empty or unknown token, or the refuse switch, gives invalidToken before any member
    // lookup.
    if (_refuseTokens || token.isEmpty() || !_apiTokens.contains(token))
        return status(invalidToken, QStringLiteral("The account token is not valid."));
    Member *m = member(_apiTokens.value(token).userId);
    // A token whose user is not a member, such as a solo user's, is refused here as well.
    if (!m)
        return status(invalidToken, QStringLiteral("The account token is not valid."));
    // A disabled member is refused even with a valid token; invited members pass.
    if (m->status == QLatin1String("disable"))
        return status(memberDisabled, QStringLiteral("This member is disabled."));
    *actor = m;
    return std::nullopt;
}

std::optional<FakeBackend::Response> FakeAccount::authorizeOnMember(const Json &body, Member **actor, Member **target)
{
    if (auto refused = authorize(body, actor))
        return refused;
    *target = member(text(body, "memberId"));
    if (!*target)
        return status(memberNotFound, QStringLiteral("Member not found."));
    return std::nullopt;
}

Json FakeAccount::memberJson(const Member &m) const
{
    Json devices = Json::array();
    for (const Device &d : m.devices)
        devices.push_back(Json{{"clientId", d.clientId.toStdString()},
                               {"deviceModel", d.deviceModel.toStdString()},
                               {"lastHandshakeAt", d.lastHandshakeAt},
                               {"lastDeviceAppVersion", d.appVersion.toStdString()},
                               {"appSourceKey", d.appSourceKey.toStdString()},
                               {"firebaseToken", ""},
                               {"signedInAt", "2025-03-21T09:30:00.000Z"}});
    // Optional user fields are left out instead of being sent as empty strings.
    Json user{{"_id", m.userId.toStdString()}};
    if (!m.mobile.isEmpty())
        user["mobile"] = m.mobile.toStdString();
    if (!m.email.isEmpty())
        user["email"] = m.email.toStdString();
    if (!m.fullname.isEmpty())
        user["fullname"] = m.fullname.toStdString();
    Json out{{"_id", m.id.toStdString()},   {"userId", m.userId.toStdString()}, {"status", m.status.toStdString()},
             {"joinedAt", m.joinedAt.toStdString()}, {"role", m.role.toStdString()}};
    // A missing limit is sent as JSON null.
    out["deviceLimit"] = m.deviceLimit ? Json(*m.deviceLimit) : Json(nullptr);
    out["devices"] = devices;
    out["user"] = user;
    return out;
}

Json FakeAccount::accountJson(const Member &m) const
{
    Json user = Json::object();
    if (!m.mobile.isEmpty())
        user["mobile"] = m.mobile.toStdString();
    if (!m.fullname.isEmpty())
        user["fullname"] = m.fullname.toStdString();
    Json member{{"userId", m.userId.toStdString()}, {"role", m.role.toStdString()}, {"permissions", m.permissions}, {"user", user}};
    // Before createTeam the license is null.
    Json license = _teamId.isEmpty() ? Json(nullptr) : Json{{"id", _teamId.toStdString()}, {"title", _teamTitle.toStdString()}};
    return Json{{"member", member}, {"license", license}};
}

Json FakeAccount::permissionEntries(const Member &m) const
{
    Json out = Json::array();
    // Each catalogue entry is copied and its value replaced by the member's stored one; keys the
    // catalogue lacks are not listed.
    for (Json e : permissionCatalogue()) {
        const std::string key = e["key"].get<std::string>();
        if (m.permissions.contains(key))
            e["value"] = m.permissions[key];
        out.push_back(e);
    }
    return out;
}

void FakeAccount::install()
{
    _backend.on(QStringLiteral("/payment-api/auth/pin/generate"), [this](const FakeBackend::Request &r) {
        const QString mobile = text(r.json(), "mobile");
        // Only 12-character numbers starting with 989 pass, for example 989121234567; spaces are
        // not removed here.
        if (mobile.size() != 12 || !mobile.startsWith(QLatin1String("989")))
            return status(invalidMobile, QStringLiteral("The mobile number is not valid."));
        // A second request for the same mobile overwrites the first; the code is always smsCode.
        _pendingPins.insert(mobile, smsCode);
        return ok();
    });
    _backend.on(QStringLiteral("/payment-api/auth/pin/verify"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        const QString mobile = text(body, "mobile");
        // The pin is removed only on success, so a wrong code can be retried.
        if (!_pendingPins.contains(mobile) || _pendingPins.value(mobile) != text(body, "pin"))
            return status(wrongPin, QStringLiteral("The code is not correct."));
        _pendingPins.remove(mobile);
        Member *m = memberByMobile(mobile);
        QString userId;
        if (m) {
            userId = m->userId;
        } else {
            // Someone without a team gets an account of its own.
            userId = QStringLiteral("solo-") + mobile;
        }
        const QString token = authTokenFor(userId, mobile);
        // Auth tokens are never removed, so one token can sign in again from another client.
        _authTokens.insert(token, userId);
        return ok(Json{{"authToken", token.toStdString()}});
    });
    _backend.on(QStringLiteral("/payment-api/auth/desktop/sign-in"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        const QString authToken = text(body, "authToken");
        const QString clientId = text(body, "clientId");
        if (!_authTokens.contains(authToken) || clientId.isEmpty())
            return status(invalidToken, QStringLiteral("The verification is not valid."));
        const QString userId = _authTokens.value(authToken);
        // The counter makes each sign-in's api token distinct, even for the same user.
        const QString apiToken = QStringLiteral("api-token-%1-%2").arg(++_counter).arg(userId);
        Member *m = member(userId);
        // A user without a team still gets an api token, with null role and license; the mobile
        // comes back by dropping the five-character solo- prefix.
        if (!m) {
            _apiTokens.insert(apiToken, {userId, clientId});
            const QString mobile = userId.mid(5);
            return ok(Json{{"apiToken", apiToken.toStdString()},
                           {"member", Json{{"userId", userId.toStdString()}, {"role", nullptr}, {"user", Json{{"mobile", mobile.toStdString()}}}}},
                           {"license", nullptr}});
        }
        if (m->status == QLatin1String("disable"))
            return status(memberDisabled, QStringLiteral("This member is disabled."));
        Device *device = nullptr;
        // A known client id reuses its device, so signing in again from the same client never
        // counts against the limit.
        for (Device &d : m->devices)
            if (d.clientId == clientId)
                device = &d;
        if (!device) {
            // With deviceLimit 2 and two devices, a third client id is refused; no limit means any
            // number of devices.
            if (m->deviceLimit && m->devices.size() >= *m->deviceLimit)
                return status(deviceLimitReached, QStringLiteral("This member is signed in on all its allowed devices."));
            m->devices.append(Device{clientId});
            // The pointer is taken after the append, since the append may have moved the list's
            // elements.
            device = &m->devices.last();
        }
        device->deviceModel = text(body, "deviceModel");
        device->appVersion = text(body, "appVersion");
        device->appSourceKey = text(body, "appSourceKey");
        device->lastHandshakeAt = QDateTime::currentMSecsSinceEpoch();
        // The first successful sign-in turns an invited member active.
        if (m->status == QLatin1String("invited"))
            m->status = QStringLiteral("active");
        // The session is stored only after every check passes, so a refused sign-in leaves no
        // token behind.
        _apiTokens.insert(apiToken, {userId, clientId});
        Json data = accountJson(*m);
        data["apiToken"] = apiToken.toStdString();
        return ok(data);
    });
    _backend.on(QStringLiteral("/payment-api/auth/desktop/refresh"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        const QString token = text(body, "apiToken");
        if (_refuseTokens || !_apiTokens.contains(token))
            return status(invalidToken, QStringLiteral("The account token is not valid."));
        const Session session = _apiTokens.value(token);
        Member *m = member(session.userId);
        // Unlike authorize, a token of a user with no team is answered with a bare member instead
        // of being refused.
        if (!m)
            return ok(Json{{"member", Json{{"userId", session.userId.toStdString()}, {"role", nullptr}}}, {"license", nullptr}});
        bool deviceKept = false;
        for (const Device &d : m->devices)
            deviceKept = deviceKept || d.clientId == session.clientId;
        // A device removed by sign-out, or a disabled member, makes the token fail here even
        // though it stays in _apiTokens.
        if (!deviceKept || m->status == QLatin1String("disable"))
            return status(invalidToken, QStringLiteral("This device was signed out."));
        return ok(accountJson(*m));
    });
    _backend.on(QStringLiteral("/payment-api/auth/desktop/sign-out"), [this](const FakeBackend::Request &r) {
        const QString token = text(r.json(), "apiToken");
        if (!_apiTokens.contains(token))
            return status(invalidToken, QStringLiteral("The account token is not valid."));
        // take removes the token, so a second sign-out with it gets invalidToken.
        const Session session = _apiTokens.take(token);
        if (Member *m = member(session.userId))
            m->devices.removeIf([&](const Device &d) { return d.clientId == session.clientId; });
        return ok();
    });

    _backend.on(QStringLiteral("/payment-api/license/member/all"), [this](const FakeBackend::Request &r) {
        Member *actor = nullptr;
        // Any authorized member, whatever its role, may list the whole team.
        if (auto refused = authorize(r.json(), &actor))
            return *refused;
        Json list = Json::array();
        for (const Member &m : _members)
            list.push_back(memberJson(m));
        return ok(list);
    });
    _backend.on(QStringLiteral("/payment-api/license/member/get"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        Member *actor = nullptr;
        Member *m = nullptr;
        if (auto refused = authorizeOnMember(body, &actor, &m))
            return *refused;
        // A member may always read itself; otherwise the actor must outrank the target, so an
        // admin reads plain members but not other admins or the owner.
        if (m != actor && (rank(actor->role) >= rank(m->role)))
            return status(notAllowed, QStringLiteral("You do not have permission for this action."));
        return ok(memberJson(*m));
    });
    _backend.on(QStringLiteral("/payment-api/license/member/add"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        Member *actor = nullptr;
        if (auto refused = authorize(body, &actor))
            return *refused;
        // Only the owner and admins may add members.
        if (rank(actor->role) > 1)
            return status(notAllowed, QStringLiteral("You do not have permission for this action."));
        const QString mobile = text(body, "mobile");
        const QString email = text(body, "email");
        // Sending neither field gives status -2 with an error_inputs list naming mobile.
        if (mobile.isEmpty() && email.isEmpty())
            return FakeBackend::json(Json{{"status", -2},
                                          {"message", "Invalid input."},
                                          {"error_inputs", Json::array({Json{{"field", "mobile"}, {"message", "required"}}})}});
        // An existing mobile or email gives status -151.
        for (const Member &m : _members)
            if ((!mobile.isEmpty() && m.mobile == mobile) || (!email.isEmpty() && m.email == email))
                return status(-151, QStringLiteral("This member is already in the team."));
        // A missing or non-integer limit means no limit.
        const std::optional<int> limit = body.contains("deviceLimit") && body["deviceLimit"].is_number_integer()
                                             ? std::optional<int>(body["deviceLimit"].get<int>())
                                             : std::nullopt;
        const QString userId = addMember(mobile, QStringLiteral("member"), text(body, "fullname"), limit, QStringLiteral("invited"));
        // addMember takes no email, so it is set afterwards through a pointer fetched right after
        // the append.
        member(userId)->email = email;
        return ok();
    });
    _backend.on(QStringLiteral("/payment-api/license/member/update"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        Member *actor = nullptr;
        Member *m = nullptr;
        if (auto refused = authorizeOnMember(body, &actor, &m))
            return *refused;
        const QString newStatus = text(body, "status");
        const QString newRole = text(body, "role");
        // A member editing itself may change fullname and deviceLimit whatever its role, but
        // status and role still go through the role rules.
        const bool selfEdit = m == actor;
        // A status equal to the current one skips the check, so resending it always passes.
        if (!newStatus.isEmpty() && newStatus != m->status && !mayChangeStatus(actor->role, m->role))
            return status(notAllowed, QStringLiteral("You may not change this member's status."));
        if (!newRole.isEmpty() && !mayChangeRole(actor->role, m->role, newRole))
            return status(notAllowed, QStringLiteral("You may not change this member's role."));
        if ((body.contains("fullname") || body.contains("deviceLimit")) && !selfEdit && !mayEdit(actor->role, m->role))
            return status(notAllowed, QStringLiteral("You do not have permission for this action."));
        // Every check runs before any field changes, so a refused update changes nothing.
        if (!newStatus.isEmpty())
            m->status = newStatus;
        if (!newRole.isEmpty())
            m->role = newRole;
        // A fullname that is not a string clears the name, since text() then returns empty.
        if (body.contains("fullname"))
            m->fullname = text(body, "fullname");
        // A deviceLimit that is present but not an integer passes the check above yet is ignored
        // here, so null never clears a limit.
        if (body.contains("deviceLimit") && body["deviceLimit"].is_number_integer())
            m->deviceLimit = body["deviceLimit"].get<int>();
        return ok();
    });
    _backend.on(QStringLiteral("/payment-api/license/member/permissions/get"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        Member *actor = nullptr;
        Member *m = nullptr;
        if (auto refused = authorizeOnMember(body, &actor, &m))
            return *refused;
        // Any authorized member may read any member's permissions; no role is checked.
        return ok(permissionEntries(*m));
    });
    _backend.on(QStringLiteral("/payment-api/license/member/permissions/update"), [this](const FakeBackend::Request &r) {
        const Json body = r.json();
        Member *actor = nullptr;
        Member *m = nullptr;
        if (auto refused = authorizeOnMember(body, &actor, &m))
            return *refused;
        // The same rule as mayChangeStatus: an owner's permissions are never changed.
        const bool allowed = m->role != QLatin1String("owner")
                             && (actor->role == QLatin1String("owner")
                                 || (actor->role == QLatin1String("admin") && m->role == QLatin1String("member")));
        if (!allowed)
            return status(notAllowed, QStringLiteral("You do not have permission for this action."));
        if (!body.contains("permissions") || !body["permissions"].is_object())
            return status(-2, QStringLiteral("permissions must be an object"));
        // Keys are merged, not replaced; keys outside the catalogue are kept and returned here,
        // though permissionEntries never lists them.
        for (const auto &[key, value] : body["permissions"].items())
            m->permissions[key] = value;
        return ok(Json{{"permissions", m->permissions}});
    });
}

} // namespace korvel::test
