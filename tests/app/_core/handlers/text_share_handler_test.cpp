/*
 * Tests TextShareHandler's plain-text summaries of a cheque group and an invoice group. Each
 * summary is built line by line from the group and its raas calculator at a given time. The
 * fixture fixes locale, currency, rounding and interest mode so the expected lines are exact. The
 * last test also checks the invitation link and shared text on the clipboard.
 */
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QWidget>
#include <gtest/gtest.h>

#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "_core/handlers/text_share_handler.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "preferences/korvel_preference.h"
#include "generated/l10n.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// Local midnight in milliseconds since the epoch. Every date in these tests is built this way, so
// the day-based lines in the text fall on whole days.
qint64 midnight(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)).toMSecsSinceEpoch(); }

// Builds a cheque from an amount, a due date and an optional own start date. An offset of 0 is
// used when the start date belongs to the group.
CheckDetailsModel cheque(double price, qint64 date, qint64 offset = 0)
{
    CheckDetailsModel c;
    c.price = price;
    c.date = date;
    c.offsetDate = offset;
    return c;
}

class ShareTextTest : public ::testing::Test {
protected:
    // English, Rial, no rounding and plus-interest are fixed, so amounts print exactly, as in
    // "3,000,000 Rial".
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        auto *g = KorvelGlobal::instance();
        g->setAppLocale("en");
        S::load(QStringLiteral("en"));
        g->setDefaultCurrency(CurrencyEnum::Rial);
        g->setDefaultRoundType(RoundType::none);
        g->setPlusInterest(true);
        group.offsetDate = midnight(2025, 3, 1);
        group.interestPercent = 0.0;
        // Two cheques of 1,000,000 and 2,000,000, so the total line reads 3,000,000 Rial at 0%
        // interest.
        group.cheques = {cheque(1'000'000, midnight(2025, 3, 31)), cheque(2'000'000, midnight(2025, 4, 30))};
    }

    test::TempHome home;
    ChequeGroupListModel group;
    // now lies before both due dates, so the header line counts days still ahead.
    const qint64 now = midnight(2025, 1, 1);
};

TEST_F(ShareTextTest, ChequeTextListsTotalsInterestAndEveryCheque)
{
    const ChequeRaasCalculator calc(group, RaasSettings::chequeRoundType());
    const QString text = TextShareHandler::chequeText(group, calc, now);
    const QStringList lines = text.split('\n');
    // The layout is count, total, header, start date, percent, interest amount, total with
    // interest and list heading, then two lines per cheque: 8 + 2×2 = 12 lines.
    EXPECT_EQ(lines[0], "Number of cheques: 2");
    EXPECT_EQ(lines[1], "Total: 3,000,000 Rial");
    EXPECT_TRUE(lines[2].startsWith("Header: ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" Day")); // the raas date is still ahead
    EXPECT_EQ(lines[3], "Header Start Date: 2025/03/1");
    EXPECT_EQ(lines[4], "Interest Percent : % 0");
    EXPECT_EQ(lines[5], "Interest Amount : 0 Rial");
    EXPECT_EQ(lines[6], "Total Plus Interest : 3,000,000 Rial");
    EXPECT_EQ(lines[7], "Cheques List :");
    EXPECT_EQ(lines[8], "1 - Amount: 1,000,000 Rial");
    EXPECT_EQ(lines[9], "Cheque Date : 2025/03/31");
    EXPECT_EQ(lines.size(), 12);
    EXPECT_EQ(TextShareHandler::chequeText(group, calc, now), text); // the same group gives the same text

    // Turning plus-interest off changes only the label of the total line.
    KorvelGlobal::instance()->setPlusInterest(false);
    EXPECT_TRUE(TextShareHandler::chequeText(group, calc, now).contains("\nTotal Minus Interest : 3,000,000 Rial\n"));
}

TEST_F(ShareTextTest, PercentFormsAdvancedGroupsAndPastRaasDates)
{
    group.interestPercent = 2.5;
    // The percent prints without trailing zeros, so 2.5 stays 2.5 and 2.0 prints as 2.
    EXPECT_TRUE(TextShareHandler::chequeText(group, ChequeRaasCalculator(group, RaasSettings::chequeRoundType()), now).contains("% 2.5\n"));
    group.interestPercent = 2.0;
    EXPECT_TRUE(TextShareHandler::chequeText(group, ChequeRaasCalculator(group, RaasSettings::chequeRoundType()), now).contains("% 2\n"));

    // In an advanced group each cheque carries its own start date and the group has none. The text
    // then says the start dates differ and adds a start-date line per cheque.
    group.isAdvanced = true;
    group.offsetDate = std::nullopt;
    group.cheques = {cheque(1'000'000, midnight(2025, 3, 31), midnight(2025, 3, 1)),
                     cheque(2'000'000, midnight(2025, 4, 30), midnight(2025, 3, 10))};
    const ChequeRaasCalculator calc(group, RaasSettings::chequeRoundType());
    // A time long after every due date makes the header read as a previous day.
    const QString text = TextShareHandler::chequeText(group, calc, midnight(2030, 1, 1));
    EXPECT_TRUE(text.contains("\nStart Date :  Different Start Date\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nCheque Start Date: 2025/03/1"));
    EXPECT_TRUE(text.contains("\nCheque Start Date: 2025/03/10"));
    EXPECT_TRUE(text.section('\n', 2, 2).endsWith(" Previous Day"));

    // A raas falling today: once its midnight has passed it reads as a day before; shared a
    // moment before that midnight it is still ahead.
    const qint64 head = calc.headDate();
    // 15 * 3600 * 1000 ms is fifteen hours after the head date's midnight; head - 1 is the
    // millisecond before it.
    const QString sameDay = TextShareHandler::chequeText(group, calc, head + 15 * 3600 * 1000);
    EXPECT_TRUE(sameDay.section('\n', 2, 2).endsWith(" Previous Day")) << sameDay.toStdString();
    const QString justBefore = TextShareHandler::chequeText(group, calc, head - 1);
    EXPECT_TRUE(justBefore.section('\n', 2, 2).endsWith(" Day")) << justBefore.toStdString();
    EXPECT_FALSE(justBefore.section('\n', 2, 2).endsWith("Previous Day")) << justBefore.toStdString();
}

TEST_F(ShareTextTest, InvoiceTextAndInvitationOnTheClipboard)
{
    FactorGroupListModel invoices;
    InvoiceDetailsModel row;
    row.price = 500'000;
    row.date = midnight(2025, 5, 1);
    invoices.invoices = {row};
    // A single invoice of 500,000; the calculator comes from the group and the configured factor
    // options.
    const auto calc = FactorRaasCalculator::fromInvoiceGroup(invoices, RaasSettings::factorOptions());
    const QString text = TextShareHandler::factorText(invoices, calc, now);
    EXPECT_TRUE(text.startsWith("Number of Invoices :  1\nTotal: 500,000 Rial\nHeader: ")) << text.toStdString();
    // The invoice text ends with its last date line and has no trailing newline.
    EXPECT_TRUE(text.endsWith("\nInvoices List :\n1 - Invoice Amount : 500,000 Rial\nInvoice Date : 2025/05/1"));

    // The store prefix and the package name together form the invitation link: the prefix, then
    // "?id=", then the package name.
    KorvelPreference::store().setString("storeWebPrefix.google", "https://store.example.invalid/details");
    KorvelGlobal::instance()->setPackageInfo("5.2.0", "1", "com.example.korvel");
    KorvelGlobal::instance()->setDevAppSourceOverride("");
    KorvelGlobal::instance()->setAppSource(); // win64 shares the Google Play page
    QWidget screen;
    screen.show();
    // The invitation is expected on the clipboard ending in that link. The invoice share then
    // replaces it with the invoice text.
    TextShareHandler::shareAppWithFriends(&screen);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith("\nhttps://store.example.invalid/details?id=com.example.korvel"));
    TextShareHandler::factorTextShare(&screen, invoices, calc);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Number of Invoices :  1"));
}

} // namespace
