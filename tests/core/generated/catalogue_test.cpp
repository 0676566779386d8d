// Every key of the message catalogue, checked in both languages against the stored catalogue file
// and against the argument list each template is meant to take.

#include "generated/intl/messages_all.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QSet>

#include <fstream>
#include <map>
#include <string>

namespace korvel::intl {
namespace {

// The templates and the kinds of their arguments in slot order: i integer, r real, t text, a any.
const std::map<std::string, std::string>& expectedTemplates() {
  // Kinds are one letter per argument in slot order. For example, "syncingTableOf" takes "aii":
  // any value, then two integers. A key missing from this map must be a fixed text that takes no
  // arguments.
  static const std::map<std::string, std::string> t = {
    {"rangeFromTo", "tt"}, {"rangeFromOnly", "t"}, {"rangeUntilOnly", "t"}, {"rangeFromDashTo", "tt"},
    {"sureToDeleteTheseFactorGroupWithCount", "i"}, {"durationYears", "i"}, {"durationMonths", "i"}, {"durationDays", "i"},
    {"selected", "i"}, {"mosalsalCountTooLarge", "i"}, {"restoreImagesNotDownloaded", "i"}, {"groupsPartiallyDeleted", "ii"}, {"reportSelectionTooLarge", "ii"}, {"chequesWithCount", "i"}, {"chequeCountWithValue", "i"}, {"sumPriceWithValue", "t"},
    {"raasDateWithValue", "t"}, {"raasOffsetWithValue", "t"}, {"chequePriceWithIndexAndValue", "it"},
    {"chequeOffsetDateWithValue", "t"}, {"workspaceSyncCounts", "tt"}, {"loanPriceWithCurrency", "t"},
    {"loanPriceWithValueAndCurrency", "tt"}, {"loanPeriodWithMonth", "i"},
    {"installmentWithPriceAndCurrency", "tt"}, {"loanInterestWithValueAndCurrency", "tt"},
    {"loanFinalPriceWithValueAndCurrency", "tt"}, {"lastBackupWithDate", "t"}, {"viewAllSearchResultsFor", "t"},
    {"chequeGroupCountLabel", "i"}, {"factorGroupCountLabel", "i"}, {"searchResultsTitle", "t"},
    {"chequeGroupHeader", "i"}, {"factorGroupHeader", "i"}, {"selectRangeOf", "t"}, {"fromRangeOf", "t"},
    {"untilRangeOf", "t"}, {"notFoundForValue", "t"}, {"deleteChequeGroupWarning", "t"},
    {"deleteGroupWithCount", "i"}, {"sureToDeleteTheseChequeGroupWithCount", "i"},
    {"deleteChequeWithPrice", "tt"}, {"sureToDeleteChequeItems", "i"}, {"unsavedChequesWithCount", "i"},
    {"chequeDateOf", "i"}, {"selectChequeDateOf", "i"}, {"factorGroupCountWithValue", "i"},
    {"deleteFactorGroupWithCount", "i"}, {"sureToDeleteFactorGroupWithName", "t"},
    {"deleteFactorWithCount", "i"}, {"settelmentDurationWithValueAndPeriod", "it"},
    {"sureToDeleteFactorsWithCount", "i"}, {"sureToDeleteFactorWithPriceAndcurrencyAndDate", "ttt"},
    {"unsavedFactors", "i"}, {"expitedShareContentWithInterestAndDaysAndPriceAndCurrency", "rttt"},
    {"lateShareContentWithInterestAndDaysAndPriceAndCurrency", "rttt"}, {"emptyDateAtRow", "i"}, {"excelGroupTooLarge", "t"},
    {"emptyOffsetAtRow", "i"}, {"invalidDateAtRow", "i"}, {"invalidOffsetAtRow", "i"},
    {"invalidPriceAtRow", "i"}, {"fileSizeKb", "i"}, {"oldAppDataMigrationOtpDescription", "t"},
    {"oldAppDataMigrationOtpResendCooldown", "i"}, {"oldAppDataMigrationRollbackFailedId", "t"},
    {"oldAppDataMigrationSkippedSummary", "i"}, {"versionWithSourceAndVersionName", "at"},
    {"logsShowingCount", "t"}, {"logByUser", "t"}, {"lockWaitMessage", "t"}, {"teamMemberCount", "i"}, {"deviceCount", "i"},
    {"deviceLimitCurrentUsage", "ii"}, {"deviceLimitBelowUsageWarning", "i"}, {"syncingTable", "a"},
    {"syncingTableOf", "aii"}, {"tablesOk", "i"}, {"tablesFailed", "i"}, {"errorCount", "i"},
    {"syncingMediaProgress", "ii"}, {"filesSyncedCount", "i"}, {"filesNotFoundCount", "i"},
    {"uploadFilesFailedCount", "i"}, {"filesWithCount", "i"}, {"deleteBackupFileConfirm", "t"},
    {"deleteNotificationConfirm", "t"}, {"signedInAs", "t"},
  };
  return t;
}

// The catalogue file is parsed once and kept for all cases. ordered_json keeps the file's key
// order, which the key-order check needs, and a missing or malformed file makes the parse throw.
const nlohmann::ordered_json& catalogueFile() {
  static const nlohmann::ordered_json doc = [] {
    std::ifstream in(KORVEL_SOURCE_DIR "/core/generated/messages.json", std::ios::binary);
    return nlohmann::ordered_json::parse(in);
  }();
  return doc;
}

// A table message written back in the catalogue file's notation, slots as {n}.
QString asStored(const Message& m) {
  QString s = m.pieces()[0];
  for (int i = 0; i < m.slotCount(); ++i)
    s += u'{' + QString::number(m.slotOrder()[size_t(i)]) + u'}' + m.pieces()[size_t(i) + 1];
  return s;
}

// The set of argument indices used by the slots; repeats collapse into one.
QSet<int> slotSet(const Message& m) {
  return QSet<int>(m.slotOrder().begin(), m.slotOrder().end());
}

// The expected key count is fixed, and the file must list the same keys in the same order as the
// compiled table.
TEST(MessageCatalogueTest, HoldsEveryKeyOnceInStoredOrderWithItsTemplates) {
  const auto keys = messageKeys();
  const auto& file = catalogueFile();
  ASSERT_EQ(keys.size(), 801u);
  // Asserted rather than expected, so the loop below never indexes past the compiled keys.
  ASSERT_EQ(file.size(), keys.size());
  size_t i = 0;
  for (auto it = file.begin(); it != file.end(); ++it, ++i) EXPECT_EQ(keys[i].key, it.key());

  int templates = 0;
  // A key counts as a template when it has any argument kinds. The count must match the map, and
  // every mapped key must exist.
  for (const auto& k : keys) templates += k.argKinds.empty() ? 0 : 1;
  EXPECT_EQ(templates, int(expectedTemplates().size()));
  for (const auto& [key, kinds] : expectedTemplates())
    EXPECT_GE(messageKeyIndex(key), 0) << key << " is missing";
  EXPECT_EQ(messageKeyIndex("noSuchKey"), -1);
}

class EveryKeyTest : public ::testing::TestWithParam<int> {};

TEST_P(EveryKeyTest, BothLanguagesAgreeWithTheFileAndTheArgumentList) {
  const MessageKeyInfo& info = messageKeys()[size_t(GetParam())];
  const std::string key(info.key);
  const Message* en = messagesEn().message(GetParam());
  const Message* fa = messagesFa().message(GetParam());
  ASSERT_NE(en, nullptr);
  ASSERT_NE(fa, nullptr);

  // Arity and argument kinds as the template list gives them; a fixed text takes nothing.
  const auto expected = expectedTemplates().find(key);
  // An unlisted key gets empty kinds, so it must take no arguments.
  const std::string kinds = expected == expectedTemplates().end() ? "" : expected->second;
  EXPECT_EQ(std::string(info.argKinds), kinds);

  // The same slots in both languages, each argument in exactly one slot.
  QSet<int> all;
  // Requiring slotCount to be n and the slot set to be {0..n-1} means every argument is used
  // exactly once. For example, slots {0,0} for n = 2 fail.
  for (int i = 0; i < int(kinds.size()); ++i) all.insert(i);
  EXPECT_EQ(en->slotCount(), int(kinds.size()));
  EXPECT_EQ(fa->slotCount(), int(kinds.size()));
  EXPECT_EQ(slotSet(*en), all);
  EXPECT_EQ(slotSet(*fa), all);

  // The compiled tables say exactly what the catalogue file says.
  const auto& entry = catalogueFile().at(key);
  EXPECT_EQ(asStored(*en), QString::fromStdString(entry.at("en").get<std::string>()));
  EXPECT_EQ(asStored(*fa), QString::fromStdString(entry.at("fa").get<std::string>()));
  EXPECT_FALSE(asStored(*en).trimmed().isEmpty());
  EXPECT_FALSE(asStored(*fa).trimmed().isEmpty());
  std::string fileKinds;
  // A key with no "args" entry counts as an empty list. An unknown type becomes '?', which cannot
  // match any expected kind.
  for (const auto& a : entry.value("args", nlohmann::ordered_json::array())) {
    const std::string t = a.at("type").get<std::string>();
    fileKinds += t == "integer" ? 'i' : t == "real" ? 'r' : t == "text" ? 't' : t == "any" ? 'a' : '?';
  }
  EXPECT_EQ(fileKinds, kinds);
}

// Each case is named by its key, so the key must be a name gtest accepts as a test name.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryKeyTest, ::testing::Range(0, int(messageKeys().size())),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(messageKeys()[size_t(p.param)].key);
                         });

}  // namespace
}  // namespace korvel::intl
