/*
 * Reads team members, their devices and one member's permission entries from the backend's JSON,
 * and writes a member back. Parsing is mostly lenient: absent or mistyped fields become defaults
 * or absent optionals. It throws only when a member or permission entry is not an object, or when
 * a device lacks one of its three required texts. toJson writes optional fields only when they are
 * set, and nests contact data under "user" through putMemberUser, which is where fromJson reads
 * it.
 */
#include "subscription/license_member_model.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

#include "utils/json_fields.h"
#include "account/current_member_model.h"

namespace korvel {

namespace {
using Json = nlohmann::ordered_json;

// Throws rather than defaulting, so one malformed device makes the whole member's fromJson throw.
QString requiredText(const Json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        throw std::runtime_error(std::string("device field ") + key + " is not a text");
    return QString::fromStdString(object[key].get<std::string>());
}

// Missing or non-numeric values give 0; a fractional number is cut toward zero, so 3.9 gives 3 and
// -2.5 gives -2.
int truncatedInt(const Json &object, const char *key)
{
    if (!object.contains(key) || !object[key].is_number())
        return 0;
    if (object[key].is_number_integer())
        return object[key].get<int>();
    return int(std::trunc(object[key].get<double>()));
}
} // namespace

// Matching is exact and case-sensitive, so "Active" or an empty text gives disable.
MemberStatus memberStatusFromText(const QString &text)
{
    if (text == QLatin1String("active"))
        return MemberStatus::active;
    if (text == QLatin1String("invited"))
        return MemberStatus::invited;
    return MemberStatus::disable;
}

// The disable case breaks out to the shared return, so any value outside the three named cases
// also yields "disable".
QString memberStatusName(MemberStatus status)
{
    switch (status) {
    case MemberStatus::active: return QStringLiteral("active");
    case MemberStatus::invited: return QStringLiteral("invited");
    case MemberStatus::disable: break;
    }
    return QStringLiteral("disable");
}

LicenseDeviceModel LicenseDeviceModel::fromJson(const Json &json)
{
    LicenseDeviceModel d;
    d.deviceModel = requiredText(json, "deviceModel");
    d.lastDeviceAppVersion = requiredText(json, "lastDeviceAppVersion");
    d.appSourceKey = requiredText(json, "appSourceKey");
    // Accepts either an integer millisecond count or an ISO text with milliseconds; an unparsable
    // text gives 0, and other types such as a floating-point number leave the default 0.
    if (json.contains("lastHandshakeAt")) {
        const Json &v = json["lastHandshakeAt"];
        if (v.is_number_integer()) {
            d.lastHandshakeAt = v.get<qint64>();
        } else if (v.is_string()) {
            const QDateTime at = QDateTime::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODateWithMs);
            d.lastHandshakeAt = at.isValid() ? at.toMSecsSinceEpoch() : 0;
        }
    }
    return d;
}

LicenseMemberModel LicenseMemberModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("a member is not an object");
    LicenseMemberModel m;
    m.id = textField(json, "_id");
    // Copied, or an empty object when absent or not an object, so the contact reads below find
    // nothing instead of failing.
    const Json user = json.contains("user") && json["user"].is_object() ? json["user"] : Json::object();
    // A top-level "userId" wins over "user._id"; with neither, userId is an empty text.
    m.userId = textField(json, "userId").value_or(textField(user, "_id").value_or(QString()));
    m.status = memberStatusFromText(textField(json, "status").value_or(QString()));
    m.joinedAt = textField(json, "joinedAt");
    m.role = memberRoleFromText(textField(json, "role").value_or(QString()));
    // Read as a double and cast, so 2.9 becomes 2; a non-numeric value leaves the limit absent.
    if (json.contains("deviceLimit") && json["deviceLimit"].is_number())
        m.deviceLimit = int(json["deviceLimit"].get<double>());
    // devices stays absent unless the field is an array, while an empty array gives a present
    // empty list, so toJson can tell the two apart.
    if (json.contains("devices") && json["devices"].is_array()) {
        QList<LicenseDeviceModel> devices;
        for (const Json &d : json["devices"])
            devices.append(LicenseDeviceModel::fromJson(d));
        m.devices = devices;
    }
    m.mobile = textField(user, "mobile");
    m.email = textField(user, "email");
    m.fullname = textField(user, "fullname");
    m.picture = textField(user, "picture");
    return m;
}

void putMemberUser(nlohmann::ordered_json &out, const std::optional<QString> &mobile, const std::optional<QString> &email,
                   const std::optional<QString> &fullname, const std::optional<QString> &picture)
{
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    if (mobile)
        user["mobile"] = mobile->toStdString();
    if (email)
        user["email"] = email->toStdString();
    if (fullname)
        user["fullname"] = fullname->toStdString();
    if (picture)
        user["picture"] = picture->toStdString();
    // An empty object is never written, so a member with no contact data has no "user" key at all.
    if (!user.empty())
        out["user"] = std::move(user);
}

Json LicenseMemberModel::toJson() const
{
    Json out = Json::object();
    if (id)
        out["_id"] = id->toStdString();
    out["userId"] = userId.toStdString();
    out["status"] = memberStatusName(status).toStdString();
    if (joinedAt)
        out["joinedAt"] = joinedAt->toStdString();
    out["role"] = memberRoleName(role).toStdString();
    // Written only when set; each device is written with all four keys and lastHandshakeAt as an
    // integer, which is the form fromJson reads back.
    if (deviceLimit)
        out["deviceLimit"] = *deviceLimit;
    if (devices) {
        Json list = Json::array();
        for (const LicenseDeviceModel &d : *devices)
            list.push_back(Json{{"deviceModel", d.deviceModel.toStdString()},
                                {"lastHandshakeAt", d.lastHandshakeAt},
                                {"lastDeviceAppVersion", d.lastDeviceAppVersion.toStdString()},
                                {"appSourceKey", d.appSourceKey.toStdString()}});
        out["devices"] = std::move(list);
    }
    putMemberUser(out, mobile, email, fullname, picture);
    return out;
}

// A nullopt argument keeps the current value, so this cannot clear a contact field.
LicenseMemberModel LicenseMemberModel::copyWith(const std::optional<QString> &newMobile, const std::optional<QString> &newEmail,
                                                const std::optional<QString> &newFullname,
                                                const std::optional<QString> &newPicture) const
{
    LicenseMemberModel c = *this;
    if (newMobile)
        c.mobile = newMobile;
    if (newEmail)
        c.email = newEmail;
    if (newFullname)
        c.fullname = newFullname;
    if (newPicture)
        c.picture = newPicture;
    return c;
}

QString LicenseMemberModel::displayName() const { return MemberDisplayUtils::displayName(fullname, email); }

// An explicit known type text wins over the value's shape; only unknown or empty texts fall back
// to the value, so type "" with [1,2] gives multiselect while "number" with true gives value.
MemberPermissionEntryType memberPermissionEntryTypeFromJson(const QString &type, const Json &value)
{
    if (type == QLatin1String("toggle") || type == QLatin1String("boolean"))
        return MemberPermissionEntryType::toggle;
    if (type == QLatin1String("value") || type == QLatin1String("string") || type == QLatin1String("number"))
        return MemberPermissionEntryType::value;
    if (type == QLatin1String("multiselect") || type == QLatin1String("stringArray") || type == QLatin1String("numberArray"))
        return MemberPermissionEntryType::multiselect;
    if (value.is_boolean())
        return MemberPermissionEntryType::toggle;
    if (value.is_array())
        return MemberPermissionEntryType::multiselect;
    return MemberPermissionEntryType::value;
}

MemberPermissionEntryModel MemberPermissionEntryModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("a permission entry is not an object");
    MemberPermissionEntryModel e;
    e.key = textField(json, "key").value_or(QString());
    // A missing key is treated as null so one default path covers both cases.
    const Json value = json.contains("value") ? json["value"] : Json(nullptr);
    e.type = memberPermissionEntryTypeFromJson(textField(json, "type").value_or(QString()), value);
    // A null value is replaced by the empty value of the chosen type: false for toggle, "" for
    // value, [] for multiselect.
    if (value.is_null()) {
        e.value = e.type == MemberPermissionEntryType::toggle  ? Json(false)
                  : e.type == MemberPermissionEntryType::value ? Json("")
                                                               : Json::array();
    } else {
        e.value = value;
    }
    e.sequence = truncatedInt(json, "sequence");
    e.categoryKey = textField(json, "categoryKey").value_or(QString());
    e.category = textField(json, "category").value_or(QString());
    e.categorySequence = truncatedInt(json, "categorySequence");
    e.description = textField(json, "description");
    e.title = textField(json, "title").value_or(QString());
    return e;
}

// Only the value changes; type is kept even if newValue has another JSON shape.
MemberPermissionEntryModel MemberPermissionEntryModel::copyWith(const Json &newValue) const
{
    MemberPermissionEntryModel c = *this;
    c.value = newValue;
    return c;
}

// A name made of spaces only counts as empty, so fullname " " falls through to the e-mail, and
// with neither set the result is "—".
QString MemberDisplayUtils::displayName(const std::optional<QString> &fullname, const std::optional<QString> &email)
{
    if (fullname && !fullname->trimmed().isEmpty())
        return fullname->trimmed();
    if (email && !email->trimmed().isEmpty())
        return email->trimmed();
    return QStringLiteral("—");
}

} // namespace korvel
