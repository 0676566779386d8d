// The calculator engine driven key by key, as the panel drives it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "_zv_shared/calculator/calculator_controller.h"

using namespace korvel;

namespace {

// Keys: digits, '.', '+', '-', '*', '/', '=', '<' (backspace), 'C' (all clear).
void press(CalculatorController &c, const std::string &keys)
{
    // Each character maps to one controller call. Any other character is skipped without
    // complaint, so an unknown key in a case's string is simply ignored.
    for (char k : keys) {
        if (k >= '0' && k <= '9')
            c.addDigit(k - '0');
        else if (k == '.')
            c.addPoint();
        else if (k == '+')
            c.setAdditionOp();
        else if (k == '-')
            c.setSubtractionOp();
        else if (k == '*')
            c.setMultiplicationOp();
        else if (k == '/')
            c.setDivisionOp();
        else if (k == '=')
            c.operate();
        else if (k == '<')
            c.removeDigit();
        else if (k == 'C')
            c.allClear();
    }
}

// english is the fixed English format. The other two come from defaultFormat for a language code;
// the cases below show english rounding to three fraction digits and defaultEn to six.
enum class Fmt { english, defaultEn, defaultFa };

CalcNumberFormat formatOf(Fmt f)
{
    switch (f) {
    case Fmt::english:
        return CalcNumberFormat::english();
    case Fmt::defaultEn:
        return CalcNumberFormat::defaultFormat(QStringLiteral("en"));
    case Fmt::defaultFa:
        return CalcNumberFormat::defaultFormat(QStringLiteral("fa"));
    }
    // Only reached for a value outside the three enumerators.
    return CalcNumberFormat::english();
}

struct KeyCase {
    const char *name;
    Fmt format;
    std::string keys;
    QString display;
    QString expression = {}; // empty: not checked
};

// gtest prints a failing parameter through PrintTo, so it reports the case name instead of raw
// struct bytes.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class CalculatorKeys : public ::testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(CalculatorKeys, ShowsTheExpectedDisplay)
{
    const KeyCase &c = GetParam();
    CalculatorController calc(formatOf(c.format));
    // Each case starts from allClear, so no state carries over from the controller's construction.
    calc.allClear();
    press(calc, c.keys);
    EXPECT_EQ(calc.display(), c.display);
    if (!c.expression.isEmpty()) {
        EXPECT_EQ(calc.expression(), c.expression);
    }
}

// Worked cases: 13 nines show 12 digits with the last key ignored. "1234.512345678" keeps 4+8=12
// digits and drops the final 8. "2*3+4*5=" gives 6+20=26 because × binds before +. After 1/0= the
// keys 5 . + = < leave ∞ until C. 0-1 gives -1, and -1/0 shows -∞, which, unlike ∞, lets the next
// keys through.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CalculatorKeys,
    ::testing::Values(
        KeyCase{"grouping", Fmt::english, "1000", "1,000", "1,000"},
        KeyCase{"typedFractionKeepsItsZero", Fmt::english, "1.50", "1.50"},
        KeyCase{"twelveDigitLimit", Fmt::english, "9999999999999", "999,999,999,999"},
        KeyCase{"limitIgnoresSeparators", Fmt::english, "1234.512345678", "1,234.51234567"},
        KeyCase{"limitCountsTheMinusSign", Fmt::english, "0-1=<<", "0"},
        KeyCase{"backspaceRegroups", Fmt::english, "1000<", "100"},
        KeyCase{"backspaceOnOneDigit", Fmt::english, "5<", "0"},
        KeyCase{"digitAfterResultStartsOver", Fmt::english, "7=3", "3", "3"},
        KeyCase{"operatorAfterResultContinues", Fmt::english, "7=+2=", "9"},
        KeyCase{"operatorReplacesPendingOne", Fmt::english, "5+*2=", "10"},
        KeyCase{"plusShowsRunningResult", Fmt::english, "2*3+", "6", "2 × 3 + ?"},
        KeyCase{"timesWaitsForItsOperand", Fmt::english, "2*3+4*", "4"},
        KeyCase{"workedSequenceLine", Fmt::english, "2*3+4*5", "5", "2 × 3 + 4 × 5"},
        KeyCase{"workedSequenceResult", Fmt::english, "2*3+4*5=", "26"},
        KeyCase{"precedenceOnEquals", Fmt::english, "1+2*3=", "7"},
        KeyCase{"secondEqualsChangesNothing", Fmt::english, "2+3==", "5"},
        KeyCase{"divisionByZero", Fmt::english, "1/0=", "∞"},
        KeyCase{"infinityBlocksEditing", Fmt::english, "1/0=5.+=<", "∞"},
        KeyCase{"clearLeavesInfinity", Fmt::english, "1/0=C5", "5"},
        KeyCase{"zeroByZero", Fmt::english, "0/0=", "NaN"},
        KeyCase{"negativeInfinityDoesNotBlock", Fmt::english, "0-1=/0=", "-∞"},
        KeyCase{"englishThreeFractionDigits", Fmt::english, "1/3=", "0.333"},
        KeyCase{"defaultSixFractionDigits", Fmt::defaultEn, "1/3=", "0.333333"},
        KeyCase{"negativeResult", Fmt::english, "3-5=", "-2"},
        KeyCase{"negativeOperandInExpression", Fmt::english, "3-5=*2=", "-4"},
        KeyCase{"backspaceOnNegativeDigit", Fmt::english, "3-8=<", "0"},
        KeyCase{"persianDigitsAndGroups", Fmt::defaultFa, "1234", QStringLiteral("۱٬۲۳۴")},
        KeyCase{"persianFraction", Fmt::defaultFa, "1/4=", QStringLiteral("۰٫۲۵")},
        KeyCase{"persianNegativeBackspace", Fmt::defaultFa, "3-8=", QStringLiteral("\u200E\u2212۵")},
        KeyCase{"persianNegativeOneDigitClears", Fmt::defaultFa, "3-8=<", QStringLiteral("۰")},
        KeyCase{"persianOperatorBeforeAnyDigit", Fmt::defaultFa, "+5=", QStringLiteral("۵")}));

TEST(CalculatorController, PastedValueIsReplacedByTypingButExtendedByOperators)
{
    CalculatorController calc(CalcNumberFormat::english());
    calc.allClear();
    // A value set from outside counts as finished. The next digit starts a new number, so 2
    // replaces 1,500 instead of being appended to it.
    calc.setValue(1500);
    EXPECT_EQ(calc.display(), QStringLiteral("1,500"));
    calc.addDigit(2);
    EXPECT_EQ(calc.display(), QStringLiteral("2"));

    calc.allClear();
    calc.setValue(1500);
    // An operator keeps the set value as the left operand: 1500 + 2 gives 1502.
    calc.setAdditionOp();
    calc.addDigit(2);
    EXPECT_EQ(calc.expression(), QStringLiteral("1,500 + 2"));
    calc.operate();
    EXPECT_EQ(calc.value(), 1502);
}

TEST(CalculatorController, ValueAfterOperatorBecomesTheRightOperandAndSetValueLeavesInvalidState)
{
    CalculatorController calc(CalcNumberFormat::english());
    calc.allClear();
    press(calc, "10*");
    // Set after "10*", the value becomes the right operand: 10 × 2.5 = 25.
    calc.setValue(2.5);
    calc.operate();
    EXPECT_EQ(calc.value(), 25);

    // 1/0= leaves ∞, which blocks editing. setValue(7) replaces that state, so +1= gives 8.
    press(calc, "C1/0=");
    calc.setValue(7);
    press(calc, "+1=");
    EXPECT_EQ(calc.display(), QStringLiteral("8"));

    // Exponent-form operands reach the evaluator intact.
    calc.allClear();
    calc.setValue(1e21);
    press(calc, "*2=");
    // 2e21 is compared exactly as a double, so the operand must not lose digits on its way to the
    // evaluator.
    EXPECT_EQ(calc.value(), 2e21);
}

TEST(CalculatorController, TypedValueIsTheParsedNumberAndEveryOperationNotifies)
{
    CalculatorController calc(CalcNumberFormat::defaultFormat(QStringLiteral("fa")));
    QSignalSpy spy(&calc, &CalculatorController::changed);
    calc.allClear();
    press(calc, "1.50");
    EXPECT_EQ(calc.value(), 1.5);
    press(calc, "+2=");
    EXPECT_EQ(calc.value(), 3.5);
    // One notification per call: allClear (1) + "1.50" (4) + "+2=" (3) = 8.
    EXPECT_EQ(spy.count(), 8);
}

TEST(CalcNumberFormat, FormatsAndParsesBothLanguages)
{
    const CalcNumberFormat en = CalcNumberFormat::english();
    const CalcNumberFormat fa = CalcNumberFormat::defaultFormat(QStringLiteral("fa"));
    // Three fraction digits with grouping: .8915 becomes .892, with a plain leading minus in
    // English.
    EXPECT_EQ(en.format(-1234567.8915), QStringLiteral("-1,234,567.892"));
    EXPECT_EQ(en.format(0.0005), QStringLiteral("0")); // halfway: to even
    EXPECT_EQ(en.format(0.0015), QStringLiteral("0.002"));
    EXPECT_EQ(fa.format(-1234.5), QStringLiteral("\u200E\u2212۱٬۲۳۴٫۵"));
    // parse reads back the Persian formatted text, with its leading marks, separators and digits,
    // as the original number.
    EXPECT_EQ(fa.parse(QStringLiteral("\u200E\u2212۱٬۲۳۴٫۵")), -1234.5);
    EXPECT_EQ(en.parse(QStringLiteral("1,234.50")), 1234.5);
    // Invalid text (two points, or no digits) gives NaN instead of throwing, so callers must test
    // with isnan.
    EXPECT_TRUE(std::isnan(en.parse(QStringLiteral("1.2.3"))));
    EXPECT_TRUE(std::isnan(en.parse(QStringLiteral("abc"))));
}
