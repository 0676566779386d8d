// The list summary card: rows left out for missing values, amounts grouped with the currency,
// and the empty state with the caller's title.
#include <QDateTime>

#include "global/korvel_global.h"
#include "model/currency_enum.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class ListReportWidgetTest : public KitTest {};

TEST_F(ListReportWidgetTest, ZeroAmountAndEpochDatesAreLeftOut)
{
    setLanguage(QStringLiteral("en"));
    // The amount "0" and the epoch date count as missing values, so only two of the four fields
    // make rows.
    ListReportModel report{QStringLiteral("0"), QStringLiteral("1250000"),
                           QDateTime(QDate(2024, 3, 20), QTime(0, 0)), QDateTime::fromMSecsSinceEpoch(0)};
    ListReportWidget card(report, QStringLiteral("Cheques Report"));
    const auto rows = card.rows();
    // The rows that remain are the maximum amount "1250000", grouped as "1,250,000", and the
    // latest date.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].first, QStringLiteral("Maximum Amount"));
    EXPECT_EQ(rows[0].second, QStringLiteral("1,250,000"));
    EXPECT_EQ(rows[1].first, QStringLiteral("Latest Date"));
    EXPECT_FALSE(rows[1].second.isEmpty());
    // The amount carries the currency name.
    bool currencyShown = false;
    for (AppText *t : card.findChildren<AppText *>())
        currencyShown |= t->displayedText() == QStringLiteral("1,250,000 Tooman");
    EXPECT_TRUE(currencyShown);
}

TEST_F(ListReportWidgetTest, NoReportShowsTheGivenTitleAndNothingSubmitted)
{
    setLanguage(QStringLiteral("en"));
    // With no report, the title comes from the caller, here the invoices-report string, while the
    // empty text stays the cheque text.
    ListReportWidget card(std::nullopt, S::current().factorsReport());
    EXPECT_EQ(card.titleText()->text(), QStringLiteral("Invoices Report"));
    ASSERT_NE(card.emptyText(), nullptr);
    EXPECT_EQ(card.emptyText()->text(), QStringLiteral("No cheques submitted."));
    EXPECT_TRUE(card.rows().isEmpty());
}

TEST_F(ListReportWidgetTest, GroupingAndTheLiveCurrencyWithoutAHook)
{
    EXPECT_EQ(ListReportWidget::groupThousands(QStringLiteral("1000")), QStringLiteral("1,000"));
    EXPECT_EQ(ListReportWidget::groupThousands(QStringLiteral("999")), QStringLiteral("999"));
    // Grouping drops the fraction: "-1234567.8" keeps its sign, loses ".8" and gets a comma every
    // three digits.
    EXPECT_EQ(ListReportWidget::groupThousands(QStringLiteral("-1234567.8")), QStringLiteral("-1,234,567"));
    // With the hook cleared, currencyName falls back to the locale and the default currency held
    // by KorvelGlobal.
    KitEnvironment::setCurrencyName({});
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("fa"));
    KorvelGlobal::instance()->setDefaultCurrency(CurrencyEnum::Toman);
    EXPECT_EQ(KitEnvironment::currencyName(), QStringLiteral("تومان"));
    // KorvelGlobal is a shared singleton, so Rial is set back and later tests do not see Toman.
    KorvelGlobal::instance()->setDefaultCurrency(CurrencyEnum::Rial);
}

} // namespace
