// The team's records as the backend sends them, the mobile number form, the role rules and the
// current member made from the sign-in's member and the team list.
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "account/jwt_utils.h"
#include "global/app_source.h"
#include "hollbex_payment/app_source_name.h"
#include "hollbex_payment/hollbex_current_member_dto.h"
#include "subscription/license_member_model.h"
#include "subscription/member_permission_policy.h"
#include "subscription/mobile_number.h"
#include "hollbex_payment/payment_failure.h"
#include "hollbex_payment/team_repo.h"

using namespace korvel;
using Json = nlohmann::ordered_json;

// Each row pairs an input with the key normalize must return, or nullopt when the input is
// rejected. isValid is checked on the same row, so it must accept exactly the inputs that
// normalize turns into a key. Written forms include digits in other scripts, the +98 and 0098
// prefixes, and spaces, brackets and dashes, which must all be stripped.
TEST(MobileNumberTest, NormalisesEveryWrittenFormToTheNationalKey)
{
    // Worked rows: "9123456789" has no prefix and gains "98", giving "989123456789". "09812345678"
    // loses its leading 0 and keeps 9812345678 whole, so a number whose national part begins with
    // 98 is not taken for a country code. "+98 0912…" drops the 0 after the country code. "12345",
    // "0812345678", letters and an empty string give no key.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"), QStringLiteral("989123456789")},
        {QStringLiteral("+98 912 345 6789"), QStringLiteral("989123456789")},
        {QStringLiteral("0098 (912) 345-6789"), QStringLiteral("989123456789")},
        {QStringLiteral("٠٩١٢٣٤٥٦٧٨٩"), QStringLiteral("989123456789")},
        {QStringLiteral("9123456789"), QStringLiteral("989123456789")},
        {QStringLiteral("09812345678"), QStringLiteral("989812345678")}, // the 98x range after a 0
        {QStringLiteral("9812345678"), QStringLiteral("989812345678")},
        {QStringLiteral("+98 0912 345 6789"), QStringLiteral("989123456789")},
        {QStringLiteral("12345"), std::nullopt},
        {QStringLiteral("0812345678"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[input, expected] : cases) {
        // The input is streamed into the failure message so that a failing row can be identified
        // in the output.
        EXPECT_EQ(MobileNumber::normalize(input), expected) << input.toStdString();
        EXPECT_EQ(MobileNumber::isValid(input), expected.has_value()) << input.toStdString();
    }
}

TEST(MemberPermissionPolicyTest, RoleTable)
{
    using R = MemberRole;
    // Stands for an actor whose role is unknown: it may change no status, and the only target it
    // is offered is the member's current role.
    const std::optional<R> none;
    // Status: the owner changes admins and members, an admin members, nobody the owner.
    EXPECT_TRUE(MemberPermissionPolicy::canChangeStatus(R::owner, R::admin));
    EXPECT_TRUE(MemberPermissionPolicy::canChangeStatus(R::owner, R::member));
    EXPECT_FALSE(MemberPermissionPolicy::canChangeStatus(R::owner, R::owner));
    EXPECT_TRUE(MemberPermissionPolicy::canChangeStatus(R::admin, R::member));
    EXPECT_FALSE(MemberPermissionPolicy::canChangeStatus(R::admin, R::admin));
    EXPECT_FALSE(MemberPermissionPolicy::canChangeStatus(R::admin, R::owner));
    EXPECT_FALSE(MemberPermissionPolicy::canChangeStatus(R::member, R::member));
    EXPECT_FALSE(MemberPermissionPolicy::canChangeStatus(none, R::member));

    using L = QList<R>;
    // allowedRoleTargets(actor, target) lists the roles the target may be given. A list holding
    // only the target's current role means no change is offered, as for every owner target, or for
    // a member acting on an admin.
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::owner, R::owner), L{R::owner});
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::owner, R::admin), (L{R::admin, R::member}));
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::owner, R::member), (L{R::admin, R::member}));
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::admin, R::owner), L{R::owner});
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::admin, R::admin), L{R::admin}); // never lowered
    // An admin may raise a member to admin, but the row above shows an admin cannot move another
    // admin down.
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::admin, R::member), (L{R::admin, R::member}));
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(R::member, R::admin), L{R::admin});
    EXPECT_EQ(MemberPermissionPolicy::allowedRoleTargets(none, R::member), L{R::member});
}

TEST(LicenseMemberModelTest, ReadsMembersDevicesAndPermissionEntries)
{
    // The backend status "suspended" must read as MemberStatus::disable, and the unknown role
    // "viewer" must fall back to member. lastHandshakeAt is accepted either as epoch milliseconds
    // or as an ISO-8601 UTC string. Text that cannot be parsed becomes 0 rather than an error.
    auto m = LicenseMemberModel::fromJson(Json::parse(R"({"user":{"_id":"u7","mobile":"989121111111"},"status":"suspended","role":"viewer",
        "deviceLimit":2,"devices":[{"deviceModel":"PC","lastHandshakeAt":1700000000000,"lastDeviceAppVersion":"2.0","appSourceKey":"win64","clientId":"c"},
                                   {"deviceModel":"Mac","lastHandshakeAt":"2024-01-02T03:04:05.000Z","lastDeviceAppVersion":"2.0","appSourceKey":"macos"},
                                   {"deviceModel":"X","lastHandshakeAt":"yesterday","lastDeviceAppVersion":"1","appSourceKey":"google"}]})"));
    EXPECT_EQ(m.userId, "u7");
    EXPECT_EQ(m.status, MemberStatus::disable);
    EXPECT_EQ(m.role, MemberRole::member);
    EXPECT_EQ(m.deviceLimit, 2);
    ASSERT_EQ(m.deviceCount(), 3);
    EXPECT_EQ(m.devices->at(0).lastHandshakeAt, 1700000000000);
    EXPECT_EQ(m.devices->at(1).lastHandshakeAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(m.devices->at(2).lastHandshakeAt, 0);
    EXPECT_EQ(m.mobile, "989121111111");
    // An empty object does not throw and yields an empty userId. Compare this with the wrong-typed
    // deviceModel below, which does throw.
    EXPECT_EQ(LicenseMemberModel::fromJson(Json::object()).userId, "");
    // A device without its model text is a malformed answer.
    EXPECT_THROW(LicenseMemberModel::fromJson(Json::parse(R"({"devices":[{"deviceModel":3,"lastDeviceAppVersion":"1","appSourceKey":"a"}]})")),
                 std::runtime_error);

    // The type "number" maps to the value type with an empty string value, and the fractional
    // sequence 2.9 is truncated to 2.
    const auto number = MemberPermissionEntryModel::fromJson(Json::parse(R"({"key":"k","type":"number","sequence":2.9})"));
    EXPECT_EQ(number.type, MemberPermissionEntryType::value);
    EXPECT_EQ(number.value, "");
    EXPECT_EQ(number.sequence, 2);
    // Without a type, the type is inferred from the value's JSON kind: a boolean gives toggle and
    // an array gives multiselect.
    EXPECT_EQ(MemberPermissionEntryModel::fromJson(Json::parse(R"({"value":true})")).type, MemberPermissionEntryType::toggle);
    EXPECT_EQ(MemberPermissionEntryModel::fromJson(Json::parse(R"({"value":[1]})")).type, MemberPermissionEntryType::multiselect);
    // A "stringArray" entry with no value gets an empty JSON array instead of a string.
    EXPECT_EQ(MemberPermissionEntryModel::fromJson(Json::parse(R"({"type":"stringArray"})")).value, Json::array());

    // The first argument is trimmed and, when it is blank, the trimmed second is used. When both
    // are absent the result is a dash.
    EXPECT_EQ(MemberDisplayUtils::displayName(QStringLiteral("  "), QStringLiteral(" a@b.c ")), "a@b.c");
    EXPECT_EQ(MemberDisplayUtils::displayName(std::nullopt, std::nullopt), "—");
}

TEST(LicenseMapperTest, TheRoleComesFromTheSignInAndContactsFromTheList)
{
    HollbexCurrentMemberDto dto;
    // The padded id must still match the list entry's "u1", so the id is trimmed before the lookup
    // and in the result.
    dto.userId = QStringLiteral(" u1 ");
    dto.role = QStringLiteral("admin");
    LicenseMemberModel entry;
    entry.userId = QStringLiteral("u1");
    entry.role = MemberRole::owner;
    entry.email = QStringLiteral("e@x.ir");
    entry.fullname = QStringLiteral("Sara");
    const auto m = LicenseMapper::toCurrentMemberModel(dto, &entry);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->userId, "u1");
    // The role comes from the sign-in (admin) and wins over the list entry's owner. Email and
    // fullname come from the list entry.
    EXPECT_EQ(m->role, MemberRole::admin);
    EXPECT_EQ(m->email, "e@x.ir");
    EXPECT_EQ(m->fullname, "Sara");
    // When the sign-in carries no permissions, the result holds an empty JSON object rather than
    // null.
    EXPECT_EQ(m->permissions, Json::object());

    dto.role = QStringLiteral("viewer");
    // A null entry pointer still yields a model, and the sign-in's unknown role "viewer" becomes
    // member.
    EXPECT_EQ(LicenseMapper::toCurrentMemberModel(dto, nullptr)->role, MemberRole::member);
    dto.userId = QString();
    // No model is produced without a user id, whether the id is empty or the whole sign-in record
    // is absent.
    EXPECT_FALSE(LicenseMapper::toCurrentMemberModel(dto, nullptr));
    EXPECT_FALSE(LicenseMapper::toCurrentMemberModel(std::nullopt, &entry));

    // The JSON form writes "user" only with a contact field and reads it back unchanged.
    HollbexCurrentMemberDto bare;
    bare.userId = QStringLiteral("u2");
    // The dump is compared as exact text, so key order (ordered_json) and the absence of a "user"
    // key both matter here.
    EXPECT_EQ(bare.toJson().dump(), R"({"userId":"u2","role":null})");
    HollbexCurrentMemberDto full = bare;
    full.mobile = QStringLiteral("989120000000");
    full.permissions = Json{{"print_button_webview", true}};
    // A record with a mobile number and permissions must survive toJson then fromJson and compare
    // equal to the original.
    EXPECT_EQ(HollbexCurrentMemberDto::fromJson(full.toJson()), full);
}

TEST(AppSourceTest, ValuesAndNames)
{
    // Known source keys map to their enum value. An empty string and an unknown key such as
    // "store" give nullopt.
    EXPECT_EQ(appSourceFromValue(QStringLiteral("win64")), AppSource::win64);
    EXPECT_EQ(appSourceFromValue(QString()), std::nullopt);
    EXPECT_EQ(appSourceFromValue(QStringLiteral("store")), std::nullopt);
    EXPECT_EQ(appSourceFromValue(QStringLiteral("linux64")), AppSource::linux64);
    EXPECT_EQ(AppSourceName::getName(AppSource::appstar), "appstar");
}

TEST(TeamRepoExceptionTest, CarriesTheFailure)
{
    // The string list is joined with a newline to form message(), the 200 appears in toString, and
    // the trailing true is read back by alreadySurfaced.
    const auto e = TeamRepoException::fromFailure(PaymentFailure{{"a", "b"}, 200, -7, true});
    EXPECT_EQ(e.message(), "a\nb");
    EXPECT_TRUE(e.alreadySurfaced());
    EXPECT_EQ(e.toString(), "TeamRepoException(200): a\nb");
}
