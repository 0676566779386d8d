// The calculator panel, the amount fields and the percent control, driven with keys and clicks.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "_zv_shared/calculator/calculator_controller.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "support/timer_waits.h"

using namespace korvel;

namespace {

// Collects the texts of the toasts currently visible for the given widget, so tests can check a
// message appeared without depending on timing.
QStringList toasts(QWidget *context)
{
    QStringList out;
    for (auto *t : KorvelToast::visibleToasts(context))
        out << t->text();
    return out;
}

// Each open() replaces window, so the previous route and panel go with the old window. accepted is
// never cleared, so it gathers every hand-over within one test.
struct PanelFixture : ::testing::Test {
    std::unique_ptr<QWidget> window;
    ModalRoute *route = nullptr;
    CalculatorQtz *panel = nullptr;
    std::vector<std::pair<std::optional<double>, QString>> accepted;

    void open(double value = 0)
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
        CalculatorQtz::Options o;
        o.value = value;
        // Records each accepted (value, expression) pair; the test checks both the count and the
        // contents.
        o.onChanged = [this](std::optional<double> v, const QString &e) { accepted.push_back({v, e}); };
        route = CalculatorQtz::showDialog(window.get(), o);
        ASSERT_NE(route, nullptr);
        panel = qobject_cast<CalculatorQtz *>(route->content());
        ASSERT_NE(panel, nullptr);
        // Lets the dialog finish showing before key events are sent to the panel.
        QApplication::processEvents();
    }
    void keys(const QString &seq)
    {
        for (QChar c : seq)
            QTest::keyClick(panel, c.toLatin1());
    }
    bool isOpen() const { return !route->isClosed(); }
};

} // namespace

TEST_F(PanelFixture, AcceptHandsOverTheResultAndTheExpressionAndCloses)
{
    open();
    // The expression shows grouping while typing. Accepting evaluates it to 1500, hands over that
    // pair and closes.
    keys("1000+500");
    EXPECT_EQ(panel->expressionText(), "1,000 + 500");
    QTest::mouseClick(panel->acceptButton(), Qt::LeftButton);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].first, 1500.0);
    EXPECT_EQ(accepted[0].second, "1,000 + 500");
    EXPECT_FALSE(isOpen());
}

TEST_F(PanelFixture, ANegativeResultIsRefusedByEveryAcceptingKeyButTheKeypadEqualsOnlyShowsIt)
{
    // Three accepting paths: the accept button, Return and the keyboard "=". With a result of 5 −
    // 8 = −3, each one shows −3 and a toast, and keeps the panel open. Because accepted
    // accumulates, it staying empty proves none of the three handed over.
    for (int how = 0; how < 3; ++how) {
        open();
        keys("5-8");
        if (how == 0)
            QTest::mouseClick(panel->acceptButton(), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(panel, Qt::Key_Return);
        else
            QTest::keyClick(panel, '=');
        EXPECT_TRUE(isOpen());
        EXPECT_TRUE(accepted.empty());
        EXPECT_TRUE(toasts(panel).contains(S::current().valueIsNegative()));
        EXPECT_EQ(panel->displayText(), "-3");
    }
    open();
    keys("5-8");
    // Clicking the keypad "=" only evaluates: −3 is shown with no toast and nothing accepted.
    QTest::mouseClick(panel->key("="), Qt::LeftButton);
    EXPECT_EQ(panel->displayText(), "-3");
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(toasts(panel).isEmpty());
}

TEST_F(PanelFixture, DivisionByZeroClosesWithNoValue)
{
    open();
    keys("1/0");
    // 1/0 accepted hands over no value, yet still closes the panel.
    QTest::mouseClick(panel->acceptButton(), Qt::LeftButton);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_FALSE(accepted[0].first.has_value());
    EXPECT_FALSE(isOpen());
}

TEST_F(PanelFixture, CopyKeysCopyTheDisplayOrThePlainNumber)
{
    open(1500);
    EXPECT_EQ(panel->displayText(), "1,500");
    QTest::keyClick(panel, Qt::Key_Control); // the modifier flag
    // Explicit press and release events around C make the panel see Control held. Ctrl+C then
    // copies the plain number "1500.0", not the grouped display.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(panel, &ctrlDown);
    QTest::keyClick(panel, Qt::Key_C);
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(panel, &ctrlUp);
    EXPECT_EQ(QApplication::clipboard()->text(), "1500.0");
    EXPECT_TRUE(toasts(panel).contains(S::current().numberCopied()));
    EXPECT_EQ(panel->displayText(), "1,500") << "C with Control does not clear";

    // The copy key copies the display text with its grouping and shows the text-copied toast
    // instead.
    QTest::mouseClick(panel->key("copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "1,500");
    EXPECT_TRUE(toasts(panel).contains(S::current().textCopied()));

    // Without Control, C is the clear key, so the display drops to 0.
    QTest::keyClick(panel, Qt::Key_C);
    EXPECT_EQ(panel->displayText(), "0") << "C alone clears";
}

TEST_F(PanelFixture, KeyboardMapCoversPercentCommaEscapeAndTab)
{
    open();
    keys("8");
    QTest::keyClick(panel, '%', Qt::ShiftModifier); // Shift+5 types "%"
    keys("2=");
    // "=" from the keyboard accepts: 8 ÷ 2 = 4.
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].first, 4.0);

    open();
    keys("1");
    // The comma key types the decimal point, so 1 , 5 shows "1.5".
    QTest::keyClick(panel, ',');
    keys("5");
    EXPECT_EQ(panel->displayText(), "1.5");
    // Counts Tab presses only and returns false, so the event still reaches its target.
    struct TabSeen : QObject {
        int seen = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Tab)
                ++seen;
            return false;
        }
    } dialogSide;
    route->panel()->installEventFilter(&dialogSide);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab sent to the panel must reach the filter on route->panel() and leave the display
    // unchanged.
    QApplication::sendEvent(panel, &tab);
    EXPECT_EQ(dialogSide.seen, 1) << "Tab is passed on to the dialog";
    EXPECT_EQ(panel->displayText(), "1.5");
    route->panel()->removeEventFilter(&dialogSide);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
    // The single entry is the "8 % 2 =" hand-over from the first open; Escape closes without
    // adding one.
    EXPECT_EQ(panel ? accepted.size() : 0u, 1u) << "Escape hands over nothing";
}

TEST_F(PanelFixture, PasteSetsTheNumberAndTheNextDigitReplacesIt)
{
    open();
    // Plain digits paste as a number. "12,000" contains a separator and is rejected, leaving
    // 2,500. The next digit then replaces the pasted value.
    QApplication::clipboard()->setText("2500");
    QTest::keyClick(panel, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(panel->displayText(), "2,500");
    QApplication::clipboard()->setText("12,000");
    QTest::keyClick(panel, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(panel->displayText(), "2,500") << "grouped text is not a plain number";
    keys("7");
    EXPECT_EQ(panel->displayText(), "7");
}

TEST_F(PanelFixture, TheDisplayFollowsTheKeypadWithThousandsGrouping)
{
    open();
    QTest::mouseClick(panel->key("1"), Qt::LeftButton);
    // The "000" key appends three zeros at once: 1 becomes 1,000, and one backspace removes a
    // single zero.
    QTest::mouseClick(panel->key("000"), Qt::LeftButton);
    EXPECT_EQ(panel->displayText(), "1,000");
    QTest::mouseClick(panel->backspaceButton(), Qt::LeftButton);
    EXPECT_EQ(panel->displayText(), "100");
}

// ---- fields ----

namespace {

struct FieldHost : ::testing::Test {
    std::unique_ptr<QWidget> window;
    QVBoxLayout *layout = nullptr;
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        layout = new QVBoxLayout(window.get());
        window->show();
    }
    // Waits up to 5 s for the field to open its calculator. Returns null when it never opens, so
    // the caller's ASSERT fails instead of dereferencing null.
    CalculatorQtz *waitForPanel(KorvelCalculatorField *f)
    {
        QTest::qWaitFor([f] { return f->route() != nullptr; }, 5000);
        return f->route() ? qobject_cast<CalculatorQtz *>(f->route()->content()) : nullptr;
    }
};

} // namespace

TEST_F(FieldHost, TheStartingValueShowsOnlyWhenItsWholePartIsNotZero)
{
    // A zero whole part gives empty text (0 and 0.75). Otherwise only the grouped whole part shows
    // (1500000.75 becomes "1,500,000"). With showAsDecimal the value shows as is ("4.5").
    struct Case { double value; bool decimal; const char *text; };
    for (const Case &c : {Case{0, false, ""}, Case{0.75, false, ""}, Case{1500000, false, "1,500,000"},
                          Case{1500000.75, false, "1,500,000"}, Case{4.5, true, "4.5"}}) {
        KorvelCalculatorFieldOptions o;
        o.value = c.value;
        o.showAsDecimal = c.decimal;
        o.hintText = "Amount";
        KorvelCalculatorField f(o);
        EXPECT_EQ(f.text(), c.text) << c.value;
    }
}

TEST_F(FieldHost, AnAcceptedResultIsShownAsAWholeAmountOrAsADecimal)
{
    // In both modes 2500.5 is handed over unchanged; only the text differs, "2,500" in whole mode
    // and "2500.5" in decimal mode.
    for (bool decimal : {false, true}) {
        std::vector<std::optional<double>> got;
        KorvelCalculatorFieldOptions o;
        o.showAsDecimal = decimal;
        o.onChanged = [&](std::optional<double> v) { got.push_back(v); };
        // Parented to window, so the field is deleted with the fixture.
        auto *f = new KorvelCalculatorField(o, window.get());
        layout->addWidget(f);
        f->show();
        QTest::mouseClick(f, Qt::LeftButton);
        CalculatorQtz *panel = waitForPanel(f);
        ASSERT_NE(panel, nullptr);
        for (char c : std::string("2500.5"))
            QTest::keyClick(panel, c);
        QTest::keyClick(panel, Qt::Key_Enter);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], 2500.5);
        EXPECT_EQ(f->text(), decimal ? "2500.5" : "2,500");
    }
}

TEST_F(FieldHost, EnterOpensTheCalculatorWithTheValueAndANoValueResultEmptiesTheText)
{
    std::vector<std::optional<double>> got;
    KorvelCalculatorFieldOptions o;
    o.value = 1200;
    o.onChanged = [&](std::optional<double> v) { got.push_back(v); };
    o.validator = [](const QString &t) -> std::optional<QString> {
        return t.isEmpty() ? std::optional<QString>("required") : std::nullopt;
    };
    auto *f = new KorvelCalculatorField(o, window.get());
    layout->addWidget(f);
    f->show();
    f->setFocus();
    // Return on the focused field opens the calculator seeded with the field's 1200.
    QTest::keyClick(f, Qt::Key_Return);
    CalculatorQtz *panel = waitForPanel(f);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->displayText(), "1,200");
    // 1200/0 accepted gives no value. The field empties its text, so the validator then reports
    // "required".
    QTest::keyClick(panel, '/');
    QTest::keyClick(panel, '0');
    QTest::keyClick(panel, Qt::Key_Return);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].has_value());
    EXPECT_TRUE(f->text().isEmpty());
    EXPECT_FALSE(f->validate());
    EXPECT_EQ(f->errorText(), "required");
}

TEST_F(FieldHost, AutomaticOpeningFollowsThePreference)
{
    for (bool on : {false, true}) {
        // The preference is global and outlives this test; it is set back to true once both runs
        // are done.
        KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(on);
        KorvelCalculatorFieldOptions o;
        o.autoShow = true;
        auto *f = new KorvelCalculatorField(o, window.get());
        layout->addWidget(f);
        f->show();
        if (on)
            ASSERT_TRUE(QTest::qWaitFor([f] { return f->route() != nullptr; }, 5000));
        else
            ASSERT_TRUE(test::waitPastDelay(KorvelCalculatorField::openDelayMs)); // past its opening delay
        EXPECT_EQ(f->route() != nullptr, on);
        if (f->route())
            f->route()->close();
    }
    KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(true);
}

TEST(RangeEndText, PercentAndPriceEnds)
{
    // Percent ends: 2 shows "2.0" and 15 shows "15.0", while 10 and 0 show bare and 4.5 keeps its
    // fraction. A price end is grouped.
    EXPECT_EQ(KorvelRangeCalculatorField::endText(2, true), "2.0");
    EXPECT_EQ(KorvelRangeCalculatorField::endText(4.5, true), "4.5");
    EXPECT_EQ(KorvelRangeCalculatorField::endText(10, true), "10");
    EXPECT_EQ(KorvelRangeCalculatorField::endText(0, true), "0");
    EXPECT_EQ(KorvelRangeCalculatorField::endText(15, true), "15.0");
    EXPECT_EQ(KorvelRangeCalculatorField::endText(2500000, false), "2,500,000");
}

TEST_F(FieldHost, TheRangeSheetAppliesEndsOnSubmitAndTheClearIconForgetsThem)
{
    std::vector<std::pair<std::optional<double>, std::optional<double>>> got;
    // The callback receives the from and until ends, each possibly empty.
    auto *range = new KorvelRangeCalculatorField([&](auto f, auto u) { got.push_back({f, u}); }, std::nullopt,
                                                 QString("interest"), true, window.get());
    layout->addWidget(range);
    range->show();
    // Opens the field's calculator, clears it with C, types the keys and accepts with Return.
    auto enter = [&](KorvelCalculatorField *f, const char *keys) {
        QTest::mouseClick(f, Qt::LeftButton);
        CalculatorQtz *panel = waitForPanel(f);
        ASSERT_NE(panel, nullptr);
        QTest::keyClick(panel, Qt::Key_C);
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(panel, *k);
        QTest::keyClick(panel, Qt::Key_Return);
    };
    range->openSheet();
    QApplication::processEvents();
    ASSERT_NE(range->fromField(), nullptr);
    enter(range->fromField(), "2");
    enter(range->untilField(), "4.5");
    // Submitting reports (2, 4.5) once, writes the joined range text and closes the sheet.
    range->submit();
    EXPECT_EQ(range->text(), QString("From 2.0 - to 4.5")) << "the English interface";
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, 4.5);
    EXPECT_FALSE(range->isSheetOpen());

    // The clear icon reports two empty ends and empties the text. The next sheet then opens with
    // both fields empty.
    QTest::mouseClick(reinterpret_cast<QWidget *>(range->field()->clearButton()), Qt::LeftButton);
    EXPECT_TRUE(range->text().isEmpty());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].first.has_value());
    EXPECT_FALSE(got[1].second.has_value());
    range->openSheet();
    QApplication::processEvents();
    EXPECT_TRUE(range->fromField()->text().isEmpty()) << "the next sheet starts at 0";
    EXPECT_TRUE(range->untilField()->text().isEmpty());
}

// ---- percent control ----

TEST(ProfitSteps, PlusAndMinusStepExactlyAndStopAtTheBounds)
{
    std::vector<double> got;
    // From 99.9, two plus clicks both report 100: the first is clamped to 100, and the second
    // stays at the bound but still reports.
    NumericProfitWidget w(99.9, [&](double v) { got.push_back(v); });
    w.show();
    QTest::mouseClick(w.plusKey(), Qt::LeftButton);
    QTest::mouseClick(w.plusKey(), Qt::LeftButton);
    EXPECT_EQ(got, (std::vector<double>{100, 100}));
    EXPECT_EQ(w.shownText(), "% 100");

    got.clear();
    NumericProfitWidget zero(0, [&](double v) { got.push_back(v); });
    zero.show();
    // Minus at 0 stays at 0 and still reports it. Three plus clicks reach exactly 0.3, with no
    // binary drift from repeated 0.1 steps.
    QTest::mouseClick(zero.minusKey(), Qt::LeftButton);
    EXPECT_EQ(got, std::vector<double>{0});
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(zero.plusKey(), Qt::LeftButton);
    EXPECT_EQ(zero.percent(), 0.3);
    EXPECT_EQ(zero.shownText(), "% 0.3");
    EXPECT_EQ(NumericProfitWidget::stepped(4.1, 1), 4.2);
    EXPECT_EQ(NumericProfitWidget::stepped(0.3, -1), 0.2);
}

TEST(ProfitCalculator, ResultsAboveAHundredAreRefusedOthersRoundToOneDecimal)
{
    std::vector<double> got;
    QWidget window;
    window.resize(1000, 760);
    auto *w = new NumericProfitWidget(4, [&](double v) { got.push_back(v); }, &window);
    w->setGeometry(10, 10, 400, 45);
    window.show();
    struct Case { double in; std::optional<double> shown; };
    // 100.04 is above 100, so it is refused: no callback, the percent stays 4, and a toast
    // appears.
    w->takeCalculated(100.04);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(w->percent(), 4);
    QStringList texts;
    for (auto *t : KorvelToast::visibleToasts(w))
        texts << t->text();
    EXPECT_TRUE(texts.contains(S::current().interestExceedsMax()));
    w->takeCalculated(100);
    EXPECT_EQ(w->percent(), 100);
    // 12.25 rounds to one decimal as 12.3. A missing value changes nothing and reports nothing, so
    // got holds exactly 100, 12.3 and 7.
    w->takeCalculated(12.25);
    EXPECT_EQ(w->percent(), 12.3);
    w->takeCalculated(std::nullopt);
    EXPECT_EQ(w->percent(), 12.3);
    w->takeCalculated(7);
    EXPECT_EQ(w->shownText(), "% 7");
    EXPECT_EQ(got, (std::vector<double>{100, 12.3, 7}));

    // Through the real panel: a click on the percent, keys, Enter.
    QTest::mouseClick(w->percentBox(), Qt::LeftButton);
    ASSERT_NE(w->route(), nullptr);
    auto *panel = qobject_cast<CalculatorQtz *>(w->route()->content());
    QTest::keyClick(panel, Qt::Key_C);
    // Typed through the real panel, 4.55 rounds to 4.6.
    for (char c : std::string("4.55"))
        QTest::keyClick(panel, c);
    QTest::keyClick(panel, Qt::Key_Enter);
    EXPECT_EQ(w->percent(), 4.6);
}

TEST(ProfitCalculator, PersianUiGivesTheRateCalculatorPersianDigitsAndAmountsLatinOnes)
{
    // Under the Persian interface the profit widget's rate calculator shows Persian digits, while
    // a plain amount calculator opened the same way still shows "12". Both settings are put back
    // to English at the end for the tests that follow.
    KorvelGlobal::instance()->setAppLocale("fa");
    S::load(QStringLiteral("fa"));
    QWidget window;
    window.resize(1000, 760);
    auto *profit = new NumericProfitWidget(12, [](double) {}, &window);
    profit->setGeometry(10, 10, 400, 45);
    window.show();
    profit->openCalculator();
    auto *panel = qobject_cast<CalculatorQtz *>(profit->route()->content());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->displayText(), QString::fromUtf8("۱۲"));
    profit->route()->close();

    CalculatorQtz::Options o;
    o.value = 12;
    auto *route = CalculatorQtz::showDialog(&window, o);
    EXPECT_EQ(qobject_cast<CalculatorQtz *>(route->content())->displayText(), "12");
    route->close();
    S::load(QStringLiteral("en"));
    KorvelGlobal::instance()->setAppLocale("en");
}
