// One way of writing each kind of value wherever it shows: a day count reads alike in the grids
// and the details sheets, an amount alike in both grids, a date in running text alike in the sync
// history, the operation log and the member pages; assembled texts follow the interface language.
#include <QDateTime>
#include <gtest/gtest.h>

#include "_core/app_language.h"
#include "_zv_shared/core/display_texts.h"
#include "adjustment_of_settlement/select_group_grid_base.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "factor_group/list/factor_group_grid.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "utils/date_time_utils.h"
#include "utils/korvel_utils.h"

using namespace korvel;

namespace {

class DisplayTextsTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        KorvelGlobal::instance()->setAppLocale(QString::fromLatin1(GetParam()));
        AppLanguage::apply(QString::fromLatin1(GetParam()));
    }
    void TearDown() override
    {
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        AppLanguage::apply(QStringLiteral("en"));
    }
    QString language() const { return QString::fromLatin1(GetParam()); }
};

} // namespace

TEST_P(DisplayTextsTest, DayCountsReadAlikeInGridsAndSheets)
{
    const S &s = S::current();
    // As the details sheets write it.
    const QString sheet = KorvelUtils::getDecimalFormat(12, language()) + QLatin1Char(' ') + s.dayBefore();
    EXPECT_EQ(ChequeGroupRow::daysText(-12), sheet);
    const QDate today = QDate::currentDate();
    const qint64 twelveDaysAgo = today.addDays(-12).startOfDay().toMSecsSinceEpoch();
    EXPECT_EQ(FactorGroupRow::distanceText(twelveDaysAgo, QDateTime::currentMSecsSinceEpoch()), sheet);
    EXPECT_EQ(SelectGroupRowTexts::text(twelveDaysAgo, today), sheet);
    EXPECT_EQ(ChequeGroupRow::daysText(0), s.today());
}

TEST_P(DisplayTextsTest, AmountsAndDatesInRunningText)
{
    for (const double v : {0.0, 999.0, 1234567.9, -1234567.9})
        EXPECT_EQ(ChequeGroupRow::amountText(v), FactorGroupRow::amountText(v)) << v;
    EXPECT_EQ(ChequeGroupRow::amountText(-1234567.9), toPrice(-1234567.9));
    const QDate day(2024, 12, 14);
    EXPECT_EQ(DateTimeUtils::getDayMonthYearFormat(day, language()),
              language() == QLatin1String("fa") ? QStringLiteral("24 آذر 1403") : QStringLiteral("14/12/2024"));
    const QDateTime morning(day, QTime(9, 5));
    EXPECT_EQ(DateTimeUtils::getTimeFormat(morning, language()),
              language() == QLatin1String("fa") ? QStringLiteral("۰۹:۰۵") : QStringLiteral("09:05"));
}

TEST_P(DisplayTextsTest, AssembledTextsFollowTheLanguage)
{
    const bool fa = language() == QLatin1String("fa");
    EXPECT_EQ(DisplayTexts::durationText({0, 2, 26}), fa ? QStringLiteral("2 ماه و 26 روز") : QStringLiteral("2 months and 26 days"));
    EXPECT_EQ(DisplayTexts::durationText({1, 1, 1}), fa ? QStringLiteral("1 سال و 1 ماه و 1 روز") : QStringLiteral("1 year and 1 month and 1 day"));
    EXPECT_EQ(DisplayTexts::durationText({}), fa ? QStringLiteral("۰ روز") : QStringLiteral("0 days"));
    EXPECT_EQ(DisplayTexts::rangeText(QStringLiteral("1"), QStringLiteral("3")), fa ? QStringLiteral("از 1 تا 3") : QStringLiteral("From 1 to 3"));
    EXPECT_EQ(DisplayTexts::rangeText(std::nullopt, QStringLiteral("3")), fa ? QStringLiteral("تا 3") : QStringLiteral("Until 3"));
    EXPECT_EQ(DisplayTexts::rangeFieldText(QStringLiteral("1"), QStringLiteral("3")), fa ? QStringLiteral("از 1 - تا 3") : QStringLiteral("From 1 - to 3"));
    // The Persian form is the calendar difference the settlement has always shown.
    const JalaliDate a(1403, 9, 24), b(1404, 1, 1);
    if (fa)
        EXPECT_EQ(DisplayTexts::durationText(KorvelUtils::jalaliDifferenceParts(a, b)), KorvelUtils::calculateJalaliDifference(a, b));
}

INSTANTIATE_TEST_SUITE_P(Languages, DisplayTextsTest, ::testing::Values("fa", "en"));
