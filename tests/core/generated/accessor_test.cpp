// The accessor S on the application's own catalogue: texts in the loaded language, arguments written
// the way the catalogue writes them.

#include "generated/intl/messages_all.h"
#include "generated/l10n.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLibraryInfo>

#include <limits>

namespace korvel {
namespace {

class AccessorTest : public ::testing::Test {
protected:
  // English is reloaded after each test, because the loaded language is process-wide and would
  // otherwise carry over.
  void TearDown() override { S::load(QStringLiteral("en")); }
};

// The reference returned by load answers in whatever language is loaded at the time of each call.
TEST_F(AccessorTest, AnswersInTheLanguageLoadedLast) {
  const S& fa = S::load(QLocale(QLocale::Persian));
  EXPECT_TRUE(S::isLoaded());
  EXPECT_EQ(intl::currentLocaleName(), QStringLiteral("fa"));
  EXPECT_EQ(fa.accept(), QStringLiteral("تایید"));
  EXPECT_EQ(S::current().delete_(), QStringLiteral("حذف"));
  // An accessor kept from before answers in the new language too: it holds no language of its own.
  S::load(QLocale(QLocale::English));
  EXPECT_EQ(fa.accept(), QStringLiteral("Accept"));
  EXPECT_EQ(S::current().delete_(), QStringLiteral("Delete"));
  // German loads and becomes the current locale name, but with no German table the texts stay
  // English.
  S::load(QStringLiteral("de"));
  EXPECT_EQ(intl::currentLocaleName(), QStringLiteral("de"));
  EXPECT_EQ(S::current().accept(), QStringLiteral("Accept"));
}

// Loading a language also sets the default QLocale, country included, which later formatting
// without an explicit locale picks up.
TEST_F(AccessorTest, LoadingSetsTheDefaultLocaleOfTheFormatters) {
  S::load(QStringLiteral("fa_AF"));
  EXPECT_EQ(QLocale().language(), QLocale::Persian);
  EXPECT_EQ(QLocale().territory(), QLocale::Afghanistan);
  S::load(QLocale(QLocale::English));
  EXPECT_EQ(QLocale().language(), QLocale::English);
}

// Negative integers and free text are put into slots as they are. The same reference is reused
// after switching to Persian.
TEST_F(AccessorTest, TemplatesFillTheirSlotsInBothLanguages) {
  S::load(QStringLiteral("en"));
  const S& s = S::current();
  EXPECT_EQ(s.selected(3), QStringLiteral("3 items selected"));
  EXPECT_EQ(s.chequeGroupCountLabel(-1), QStringLiteral("Cheque groups (-1)"));
  EXPECT_EQ(s.searchResultsTitle(QStringLiteral("Ali")), QStringLiteral("Search results for \"Ali\""));
  EXPECT_EQ(s.syncingTableOf(QStringLiteral("CheckGroups"), 1, 8), QStringLiteral("Syncing CheckGroups (1/8)"));
  EXPECT_EQ(s.versionWithSourceAndVersionName(QVariant(QStringLiteral("2.1.0")), QStringLiteral("Bazaar")),
            QStringLiteral("Version 2.1.0 Bazaar"));
  EXPECT_EQ(s.sumPriceWithValue(QStringLiteral("1,000 Rial")), QStringLiteral("\nTotal: 1,000 Rial"));
  // The close-page question and the empty inbox speak English too.
  EXPECT_EQ(s.close_page(), QStringLiteral("Do you want to close this page?"));
  EXPECT_EQ(s.message_empty(), QStringLiteral("There are no messages"));

  S::load(QStringLiteral("fa"));
  EXPECT_EQ(s.selected(3), QStringLiteral("3 مورد انتخاب شده"));
  EXPECT_EQ(s.deleteGroupWithCount(12), QStringLiteral("حذف 12 گروه چک"));
  // Only the tail is compared, which checks that both integers land in their slots in order.
  EXPECT_EQ(s.syncingTableOf(QStringLiteral("Media"), 2, 8).right(5), QStringLiteral("(2/8)"));
  EXPECT_EQ(s.deleteNotificationConfirm(QStringLiteral("X")), QStringLiteral("آیا از حذف \"X\" اطمینان دارید؟"));
}

// Arguments that contain "{n}" or "%n" are inserted once and never expanded again. The real 4 is
// written "4.0".
TEST_F(AccessorTest, ArgumentsThatLookLikeSlotsGoInLiterally) {
  S::load(QStringLiteral("en"));
  const S& s = S::current();
  EXPECT_EQ(s.workspaceSyncCounts(QStringLiteral("{1}"), QStringLiteral("%1")), QStringLiteral("Total: {1} • Synced: %1"));
  EXPECT_EQ(s.deleteChequeWithPrice(QStringLiteral("{0}{1}"), QStringLiteral("%2")),
            QStringLiteral("Are you sure you want to delete the cheque with amount {0}{1} and date %2?"));
  EXPECT_EQ(s.lateShareContentWithInterestAndDaysAndPriceAndCurrency(4, QStringLiteral("{3}"), QStringLiteral("%L1"),
                                                                     QStringLiteral("Rial")),
            QStringLiteral("\nLate interest on cheques at 4.0% for invoice amount, for {3} days of delay in header, "
                           "equals %L1 Rial, which should be added to the total amount."));
  S::load(QStringLiteral("fa"));
  // A real argument of 2.5 is written "2.5" in the Persian text as well.
  EXPECT_TRUE(s.expitedShareContentWithInterestAndDaysAndPriceAndCurrency(2.5, QStringLiteral("%1"), QStringLiteral("0"),
                                                                          QStringLiteral("ریال"))
                  .contains(QStringLiteral(" 2.5 %")));
}

// A real argument and the exact text it must produce.
struct RealCase {
  double value;
  const char* text;
};

// The parameter is printed by its expected text, so a failing case is readable in gtest output.
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.text; }

class RealArgumentTest : public ::testing::TestWithParam<RealCase> {};

// Whole numbers get ".0", fractions use the shortest text that reads back to the same double, and
// exponent form appears from 1e21 upward and below 1e-6: 1e20 is written out in full, but 1e21
// becomes "1e+21".
TEST_P(RealArgumentTest, ShortestRoundTripFormWithPointZeroForWholeNumbers) {
  EXPECT_EQ(intl::messageArgText(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Reals, RealArgumentTest,
    ::testing::Values(RealCase{3.0, "3.0"}, RealCase{2.5, "2.5"}, RealCase{4, "4.0"}, RealCase{-4, "-4.0"},
                      RealCase{0.1, "0.1"}, RealCase{0.1 + 0.2, "0.30000000000000004"},
                      RealCase{1.0 / 3, "0.3333333333333333"}, RealCase{18.75, "18.75"}, RealCase{0, "0.0"},
                      RealCase{-0.0, "-0.0"}, RealCase{123456789.0, "123456789.0"}, RealCase{1e20, "100000000000000000000.0"},
                      RealCase{1e21, "1e+21"}, RealCase{1.5e300, "1.5e+300"}, RealCase{0.000001, "0.000001"},
                      RealCase{1e-7, "1e-7"}, RealCase{-2.5e-8, "-2.5e-8"},
                      RealCase{std::numeric_limits<double>::infinity(), "Infinity"},
                      RealCase{std::numeric_limits<double>::quiet_NaN(), "NaN"}));

// Integers are written without digit grouping, even qint64's minimum. QVariant values follow their
// contained type, so a double 2.0 gives "2.0" and a bool gives "true".
TEST(ArgumentTextTest, IntegersAndOtherValues) {
  EXPECT_EQ(intl::messageArgText(qint64(0)), QStringLiteral("0"));
  EXPECT_EQ(intl::messageArgText(qint64(-1)), QStringLiteral("-1"));
  EXPECT_EQ(intl::messageArgText(qint64(1234567)), QStringLiteral("1234567"));  // no grouping
  EXPECT_EQ(intl::messageArgText(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
  EXPECT_EQ(intl::messageArgText(QVariant(42)), QStringLiteral("42"));
  EXPECT_EQ(intl::messageArgText(QVariant(2.0)), QStringLiteral("2.0"));
  EXPECT_EQ(intl::messageArgText(QVariant(true)), QStringLiteral("true"));
  EXPECT_EQ(intl::messageArgText(QVariant(QStringLiteral("{0}"))), QStringLiteral("{0}"));
  // Digits stay ASCII whatever the default locale says.
  S::load(QStringLiteral("fa"));
  // 1999 / 1000 is integer division and yields 1; the digit stays ASCII under Persian.
  EXPECT_EQ(S::current().fileSizeKb(1999 / 1000), QStringLiteral("1 کیلوبایت"));
  EXPECT_EQ(intl::messageArgText(qint64(45)), QStringLiteral("45"));
  S::load(QStringLiteral("en"));
}

}  // namespace
}  // namespace korvel
