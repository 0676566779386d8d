/*
 * Tests how OperationLogIdentity::resolve picks the acting user from an installed provider, and
 * how CreatedByStamp uses that user to fill createdBy. Resolution tries the member first, then the
 * auth account, then the device id, and otherwise returns unknown(). Names and phones are trimmed
 * and fall back along the way. The provider is installed process-wide, and the device id is cached
 * once per process. That is why the fixture resets the cache whenever it changes the device, and
 * uninstalls the provider in TearDown so later tests do not see it.
 */
#include "database/dao/created_by_stamp.h"
#include "database/operation_log_identity.h"
#include "database/tables/check_groups_entity_table.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

class FixedProvider final : public OperationLogIdentityProvider {
public:
    // Each field is returned as set; tests change them between resolve calls.
    std::optional<Member> member;
    std::optional<Account> account;
    QString device;
    std::optional<Member> currentMember() const override { return member; }
    std::optional<Account> authIdentity() const override { return account; }
    QString deviceId() const override { return device; }
};

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override { use(); }
    void TearDown() override
    {
        OperationLogIdentityProvider::install(nullptr);
        OperationLogIdentityProvider::resetCachedDeviceId();
    }
    void use()
    {
        OperationLogIdentityProvider::install(provider);
        // The cache would otherwise keep a device id read by an earlier test.
        OperationLogIdentityProvider::resetCachedDeviceId();
    }
    std::shared_ptr<FixedProvider> provider = std::make_shared<FixedProvider>();
};

} // namespace

TEST_F(IdentityTest, FirstKnownIdentityWins)
{
    struct Case {
        std::optional<OperationLogIdentityProvider::Member> member;
        std::optional<OperationLogIdentityProvider::Account> account;
        QString device;
        OperationLogIdentity expected;
    };
    // A member's name is trimmed. A blank name falls back to email, then to phone, then to a fixed
    // placeholder. A phone trimmed to empty becomes absent, and the role is kept. A member with an
    // empty id is skipped: the account wins with source token and no role, and its empty name
    // falls back to its phone. Only the device gives a fixed guest name. Nothing at all gives
    // unknown().
    const std::vector<Case> cases{
        {OperationLogIdentityProvider::Member{"u1", " Sara ", "s@x", " 0912 ", "admin"}, std::nullopt, "dev",
         {"u1", "Sara", QString("0912"), QString("admin"), OperationLogIdentitySource::member}},
        {OperationLogIdentityProvider::Member{"u1", "  ", "s@x", "", "owner"}, std::nullopt, "dev",
         {"u1", "s@x", std::nullopt, QString("owner"), OperationLogIdentitySource::member}},
        {OperationLogIdentityProvider::Member{"u1", "", "", "0912", "member"}, std::nullopt, "dev",
         {"u1", "0912", QString("0912"), QString("member"), OperationLogIdentitySource::member}},
        {OperationLogIdentityProvider::Member{"u1", "", "", "", "member"}, std::nullopt, "dev",
         {"u1", "نامشخص", std::nullopt, QString("member"), OperationLogIdentitySource::member}},
        {OperationLogIdentityProvider::Member{"", "x", "", "", "member"},
         OperationLogIdentityProvider::Account{"t1", "", "0935"}, "dev",
         {"t1", "0935", QString("0935"), std::nullopt, OperationLogIdentitySource::token}},
        {std::nullopt, std::nullopt, "device-1",
         {"device-1", "کاربر مهمان", std::nullopt, std::nullopt, OperationLogIdentitySource::device}},
        {std::nullopt, std::nullopt, "", OperationLogIdentity::unknown()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        provider->member = cases[i].member;
        provider->account = cases[i].account;
        provider->device = cases[i].device;
        // Each case sets a new device, so the cached one must be dropped first.
        OperationLogIdentityProvider::resetCachedDeviceId();
        EXPECT_EQ(OperationLogIdentity::resolve(), cases[i].expected) << "case " << i;
    }
}

TEST_F(IdentityTest, DeviceIdentifierIsReadOncePerProcess)
{
    provider->device = "first";
    EXPECT_EQ(OperationLogIdentity::resolve().userId, "first");
    provider->device = "second";
    // The first read is cached, so later provider changes are not seen until resetCachedDeviceId.
    EXPECT_EQ(OperationLogIdentity::resolve().userId, "first");
}

TEST_F(IdentityTest, CreatedByStampFollowsTheActingUser)
{
    provider->device = "device-1";
    auto row = CheckGroupsEntityCompanion::insert();
    // A fresh insert gets the acting user's id; an empty createdBy is treated the same as a
    // missing one.
    EXPECT_EQ(CreatedByStamp::withCreatedBy(row).createdBy, Value<QString>(QString("device-1")));
    row.createdBy = QString();
    EXPECT_EQ(CreatedByStamp::withCreatedBy(row).createdBy, Value<QString>(QString("device-1")));
    row.createdBy = QStringLiteral("owner");
    EXPECT_EQ(CreatedByStamp::withCreatedBy(row).createdBy, Value<QString>(QString("owner")));
    // A non-empty createdBy is kept unless the second argument forces the acting user's id over
    // it.
    EXPECT_EQ(CreatedByStamp::withCreatedBy(row, true).createdBy, Value<QString>(QString("device-1")));

    provider->device = "";
    // The cached "device-1" must be dropped, or the empty device would never be read.
    OperationLogIdentityProvider::resetCachedDeviceId();
    const auto unstamped = CheckGroupsEntityCompanion::insert();
    // With no identity resolved, even a forced stamp leaves createdBy absent.
    EXPECT_FALSE(CreatedByStamp::withCreatedBy(unstamped, true).createdBy.present());

    CheckGroupsModel stored;
    stored.createdBy = QStringLiteral("creator");
    auto edit = CheckGroupsEntityCompanion{};
    // A stored non-empty creator is copied into the edit. An empty creator, or no stored row,
    // leaves it absent.
    EXPECT_EQ(CreatedByStamp::preserveCreatedBy(edit, std::optional(stored)).createdBy, Value<QString>(QString("creator")));
    stored.createdBy = QString();
    EXPECT_FALSE(CreatedByStamp::preserveCreatedBy(edit, std::optional(stored)).createdBy.present());
    EXPECT_FALSE(CreatedByStamp::preserveCreatedBy(edit, std::optional<CheckGroupsModel>()).createdBy.present());
}
