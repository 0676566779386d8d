// The loan page: inputs through the calculator fields and the rate control, results, copy, share.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "loan/loan_screen.h"

using namespace korvel;

namespace {

// Each test gets a fresh page, 1000 by 800 and shown. The locale and the string tables are set to
// English first, so the expected labels and comma-grouped numbers match. processEvents lets the
// first layout and paint run before any click.
struct LoanFixture : ::testing::Test {
    std::unique_ptr<LoanScreen> screen;
    void SetUp() override
    {
        KorvelGlobal::instance()->setAppLocale("en");
        S::load(QStringLiteral("en"));
        screen = std::make_unique<LoanScreen>();
        screen->resize(1000, 800);
        screen->show();
        QApplication::processEvents();
    }
    // Builds the expected row text: the digits exactly as the page formats them, a space, then the
    // currency name. For example, money("0") gives "0 " followed by the currency.
    QString money(const char *n) const { return QString(n) + " " + LoanScreen::currencyName(); }
    // Collects the texts of the toasts now visible over the page, so a test can check which
    // message an action raised.
    QStringList toasts()
    {
        QStringList out;
        for (auto *t : KorvelToast::visibleToasts(screen.get()))
            out << t->text();
        return out;
    }
    // Enters a value the way a user does. The click opens the field's calculator route, waited for
    // up to five seconds. The panel then gets C, each character of keys as its own key press, and
    // Return.
    void typeInto(KorvelCalculatorField *field, const char *keys)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::qWaitFor([field] { return field->route() != nullptr; }, 5000);
        ASSERT_NE(field->route(), nullptr);
        auto *panel = qobject_cast<CalculatorQtz *>(field->route()->content());
        QTest::keyClick(panel, Qt::Key_C);
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(panel, *k);
        QTest::keyClick(panel, Qt::Key_Return);
    }
};

} // namespace

TEST_F(LoanFixture, AtStartTheRowsShowZeroAndShareRefuses)
{
    EXPECT_EQ(screen->installmentText(), money("0"));
    EXPECT_EQ(screen->profitText(), money("0"));
    EXPECT_EQ(screen->finalPriceText(), money("0"));
    // A sentinel on the clipboard shows whether the refused share wrote anything at all.
    QApplication::clipboard()->setText("untouched");
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    EXPECT_TRUE(toasts().contains(S::current().invalidInformation()));
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
}

// One share action on the page: the labelled button with the Share icon, no second icon-only copy.
TEST_F(LoanFixture, ThePageOffersOneShareAction)
{
    // Both counts add a bool per widget, so each match adds one, and only widgets visible within
    // the page are counted.
    int shareIcons = 0;
    for (SvgIcon *icon : screen->findChildren<SvgIcon *>())
        shareIcons += icon->name() == QLatin1String("Share") && icon->isVisibleTo(screen.get());
    int shareButtons = 0;
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
        shareButtons += b->isVisibleTo(screen.get()) && (b->text() == S::current().share() || b->objectName().startsWith("share"));
    EXPECT_EQ(shareButtons, 1);
    EXPECT_LE(shareIcons, 1) << "at most the button's own icon";
}

TEST_F(LoanFixture, TheInputsAreEnteredThroughTheirControlsAndTheRowsFollowAtOnce)
{
    // The amount alone leaves the installment at zero until a period is entered.
    typeInto(screen->amountField(), "100000000");
    EXPECT_EQ(screen->amount(), 100000000);
    EXPECT_EQ(screen->installmentText(), money("0")) << "months still 0";
    typeInto(screen->monthsField(), "12");
    // With no interest the installment is the amount split evenly: 100,000,000 / 12 =
    // 8,333,333.33, shown as 8,333,333.
    EXPECT_EQ(screen->installmentText(), money("8,333,333"));
    // 24 %: the percent box's calculator, then one plus and one minus step.
    QTest::mouseClick(screen->rateControl()->percentBox(), Qt::LeftButton);
    auto *panel = qobject_cast<CalculatorQtz *>(screen->rateControl()->route()->content());
    QTest::keyClick(panel, Qt::Key_C);
    QTest::keyClick(panel, '2');
    QTest::keyClick(panel, '4');
    QTest::keyClick(panel, Qt::Key_Return);
    // The plus and minus clicks must cancel out, so both step controls are exercised and the rate
    // stays 24.
    QTest::mouseClick(screen->rateControl()->plusKey(), Qt::LeftButton);
    QTest::mouseClick(screen->rateControl()->minusKey(), Qt::LeftButton);
    EXPECT_EQ(screen->rate(), 24);
    // 24 % a year is 2 % a month. The expected figures satisfy 100,000,000 × 0.02 / (1 − 1.02^−12)
    // ≈ 9,455,960. The total is twelve whole installments, 9,455,960 × 12 = 113,471,520, of which
    // 13,471,520 is interest.
    EXPECT_EQ(screen->installmentText(), money("9,455,960"));
    EXPECT_EQ(screen->profitText(), money("13,471,520"));
    EXPECT_EQ(screen->finalPriceText(), money("113,471,520"));

    // The share text lists the three inputs, a blank line, then the three results. The rate line
    // keeps a space before its colon.
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    const QString c = LoanScreen::currencyName();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Loan Amount: 100,000,000 " + c + "\nAnnual Interest Rate (%) : 24%\nRepayment Period: 12 months\n"
              "\nInstallment Amount: 9,455,960 " + c + "\nTotal Interest: 13,471,520 " + c +
              "\nPrincipal and Interest: 113,471,520 " + c);
    EXPECT_TRUE(toasts().contains(S::current().textCoppied()));

    // A row's copy button puts only that row on the clipboard, with " : " between label and value,
    // unlike the share text.
    QTest::mouseClick(screen->copyButton(0), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "Installment Amount : 9,455,960 " + c);
}

// Months is a double, so a fractional period such as 12.7 can be fed in.
struct LoanCase {
    double amount, rate, months;
    const char *installment, *profit, *total;
};
class LoanRows : public LoanFixture, public ::testing::WithParamInterface<LoanCase> {};

// The inputs go straight through the setters, without the calculator controls, and the rows are
// read right after.
TEST_P(LoanRows, ResultsOfTheCalculator)
{
    const LoanCase c = GetParam();
    screen->setAmount(c.amount);
    screen->setRate(c.rate);
    screen->setMonths(c.months);
    EXPECT_EQ(screen->installmentText(), money(c.installment));
    EXPECT_EQ(screen->profitText(), money(c.profit));
    EXPECT_EQ(screen->finalPriceText(), money(c.total));
}

// 12,000,000 / 12 gives exactly 1,000,000, and 10,000,000 / 3 = 3,333,333.33 is shown as
// 3,333,333. A zero period zeroes every row even with a rate, and 12.7 months behaves exactly as
// 12.
INSTANTIATE_TEST_SUITE_P(Cases, LoanRows,
                         ::testing::Values(LoanCase{12000000, 0, 12, "1,000,000", "0", "12,000,000"},
                                           LoanCase{10000000, 0, 3, "3,333,333", "0", "10,000,000"},
                                           LoanCase{100000000, 24, 12, "9,455,960", "13,471,520", "113,471,520"},
                                           LoanCase{5000000, 18, 0, "0", "0", "0"},
                                           LoanCase{12000000, 0, 12.7, "1,000,000", "0", "12,000,000"}));

TEST_F(LoanFixture, MonthsDropTheirFractionAndAClearedAmountCountsAsZero)
{
    screen->setAmount(12000000);
    screen->setRate(4.5);
    screen->setMonths(12.7);
    // value_or keeps the checks running with an empty text, and the streamed text shows what was
    // produced when a contains check fails.
    const QString text = screen->shareText().value_or(QString());
    EXPECT_TRUE(text.contains("Repayment Period: 12 months")) << text.toStdString();
    // The rate keeps its decimal, unlike the months, which are cut to 12.
    EXPECT_TRUE(text.contains("(%) : 4.5%")) << text.toStdString();
    // A cleared amount (nullopt) is computed as 0.
    screen->setAmount(std::nullopt);
    EXPECT_EQ(screen->finalPriceText(), money("0"));
    screen->setMonths(0);
    // The untouched page in the first test refuses to share. These inputs, with zeroed rows, still
    // produce a share text.
    ASSERT_TRUE(screen->shareText().has_value()) << "zeros are still shared";
    EXPECT_TRUE(screen->shareText()->contains("Installment Amount: 0 "));
}
