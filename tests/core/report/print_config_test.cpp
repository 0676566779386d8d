// The print configuration record, its JSON form and the row every workspace gets once.
#include "core/database/dao/group_fixture.h"
#include "report/print_setting_repository.h"

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

// An empty JSON object must read as a full record of defaults: no profiles, medium font, date
// shown and time hidden.
TEST(ReportPrintConfigTest, ReadsWithDefaultsAndWritesInKeyOrder)
{
    const ReportPrintConfig empty = ReportPrintConfig::fromJson(Json::object());
    EXPECT_TRUE(empty.profiles.empty());
    EXPECT_EQ(empty.fontConfig.size, ReportFontSize::medium);
    EXPECT_TRUE(empty.hasDate);
    EXPECT_FALSE(empty.hasTime);
    // activeProfile still returns a profile when the list is empty, with id 0 and an empty name,
    // so callers need not check for an empty list first.
    EXPECT_EQ(empty.activeProfile().id, 0);
    EXPECT_TRUE(empty.activeProfile().profileName.isEmpty());

    // Each field here has the wrong shape or an unknown value: payment is a string, not an object;
    // "huge" is not a size; has_date is null. Each must fall back to its default instead of
    // failing the whole read.
    const auto c = ReportPrintConfig::fromJson(Json::parse(
        R"({"profiles":[{"id":3,"payment":"x","logo_media_id":"m1"},{"id":1}],"font_config":{"size":"huge"},"has_date":null})"));
    // The active profile is the first one listed (id 3), not the one with the smaller id.
    EXPECT_EQ(c.activeProfile().id, 3);
    EXPECT_TRUE(c.profiles[0].payment.line1.isEmpty());
    EXPECT_EQ(c.fontConfig.size, ReportFontSize::medium);
    // Writing back stores the size it fell back to ("medium"), not the "huge" it read, and keeps
    // the media id it was given.
    const Json out = c.toJson();
    EXPECT_EQ(out["font_config"]["size"], "medium");
    EXPECT_EQ(out["profiles"][0]["logo_media_id"], "m1");
    std::vector<std::string> keys;
    for (auto it = out["profiles"][0].begin(); it != out["profiles"][0].end(); ++it)
        keys.push_back(it.key());
    // Every profile is written with all ten keys in this fixed order, even when the input had only
    // three.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "profile_name", "header", "stamp_media_id", "signature_media_id",
                                              "logo_media_id", "address", "tel", "footer", "payment"}));
    // A profile with no id reads as id 0.
    EXPECT_EQ(ReportPrintConfig::fromJson(Json::parse(R"({"profiles":[{}]})")).profiles[0].id, 0);

    const ReportPrintConfig d = ReportPrintConfig::defaultRecord();
    // An id that matches no profile leaves the record equal to the original, so the lambda's
    // change is never applied.
    EXPECT_EQ(d.withProfile(9, [](auto p) { p.tel = "x"; return p; }), d);
    // With a duplicated id, every profile that has that id is rewritten, and the profile with
    // another id is left alone.
    const auto twice = ReportPrintConfig::fromJson(Json::parse(R"({"profiles":[{"id":1},{"id":1},{"id":2}]})"))
                           .withProfile(1, [](const PrintBusinessProfile &p) { return p.copyWith({.header = QStringLiteral("h")}); });
    EXPECT_EQ(twice.profiles[0].header, QStringLiteral("h"));
    EXPECT_EQ(twice.profiles[1].header, QStringLiteral("h"));
    EXPECT_TRUE(twice.profiles[2].header.isEmpty());
    // The default profile model serialises to exactly this text, with its keys in this order.
    EXPECT_EQ(PrintProfileModel{}.toJson().dump(), R"({"id":"current","name":"current","paper":"a4","font":"iranYekan","fontSize":"medium"})");
}

// Runs on GroupDaoTest's database; count() and db come from that fixture.
class PrintConfigStoreTest : public GroupDaoTest {};

TEST_F(PrintConfigStoreTest, EnsuringTwiceMakesOneDefaultRowThatEditsRewrite)
{
    PrintConfigHandler handler;
    PrintSettingRepository repo;
    // Before any handler runs, a missing row is a successful read of an empty optional, not an
    // error.
    ASSERT_TRUE(repo.getConfig().isOk());
    EXPECT_FALSE(repo.getConfig().value().has_value());
    const auto first = handler.getConfig();
    // A second, separate handler must find the row the first one created instead of adding
    // another.
    const auto second = PrintConfigHandler().getConfig();
    ASSERT_TRUE(first.isOk() && second.isOk());
    EXPECT_EQ(count(QStringLiteral("PrintConfig")), 1);
    // first is the row's key, which configUpdateDto needs later.
    EXPECT_EQ(first.value()->first, second.value()->first);
    const ReportPrintConfig stored = first.value()->second;
    // The seeded record has two profiles and shows both date and time, unlike the defaults
    // fromJson gives for an empty object.
    ASSERT_EQ(stored.profiles.size(), 2u);
    EXPECT_EQ(stored.profiles[1].profileName, QStringLiteral("پروفایل دو"));
    EXPECT_TRUE(stored.hasDate && stored.hasTime);

    // The empty braces keep those fields as they are; only the font size and one flag change.
    const ReportPrintConfig edited = stored.copyWith({}, PrintFontConfig{ReportFontSize::large}, {}, false);
    ASSERT_TRUE(repo.updateConfig(PrintSettingRepository::configUpdateDto(first.value()->first, edited)).isOk());
    const auto back = repo.getConfig();
    ASSERT_TRUE(back.isOk());
    EXPECT_EQ(back.value()->second, edited);
    // An update for an unknown key is reported as a failure, not ignored.
    EXPECT_TRUE(repo.updateConfig(PrintSettingRepository::configUpdateDto(QStringLiteral("nope"), edited)).isFailure());

    // Stored text that is not JSON makes the read fail rather than fall back to defaults.
    db->update(QStringLiteral("UPDATE \"PrintConfig\" SET config = 'not json'"));
    EXPECT_TRUE(repo.getConfig().isFailure());
}

} // namespace
} // namespace korvel::test
