// The date field, its sheet and its three tabs, driven with clicks, keys and the mouse wheel.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Options are written with designated initializers; the members left out keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/date_picker_tabs.h"
#include "_zv_shared/date_picker/wheel_view.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_text.h"
#include "support/visible_text.h"

using namespace korvel;

namespace {

// Sends one wheel event per notch at the widget centre; an angle delta of 120 is one standard
// notch, and down is the negative y direction.
void notch(WheelView *w, int times, bool down = true)
{
    for (int i = 0; i < times; ++i) {
        const QPointF pos(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
}

// Waits until every wheel under root has stopped moving, then runs what their last move queued.
void settle(QWidget *root)
{
    // The wheels count as moving while any running QVariantAnimation under root has a WheelView as
    // its parent.
    const auto moving = [root] {
        QList<QVariantAnimation *> anims = root->findChildren<QVariantAnimation *>();
        for (QVariantAnimation *a : anims) {
            if (a->state() == QAbstractAnimation::Running && qobject_cast<WheelView *>(a->parent()))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moving(); }, 5000));
    // After the animations stop, queued calls from the last move, such as date reports, are run
    // before the test reads any state.
    QApplication::processEvents();
}

// The window owns the field; delivered records every value the field hands to onChanged, in order,
// so a test can count deliveries.
struct FieldFixture : ::testing::Test {
    std::unique_ptr<QWidget> window;
    AppDatePicker *field = nullptr;
    std::vector<std::optional<QDateTime>> delivered;

    // Calling make again replaces the window, destroying the previous field with it; onChanged is
    // always overwritten here, whatever the options held.
    void make(AppDatePickerOptions o)
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        auto *v = new QVBoxLayout(window.get());
        o.onChanged = [this](const auto &d) { delivered.push_back(d); };
        field = new AppDatePicker(o, window.get());
        v->addWidget(field);
        v->addStretch(1);
        window->show();
        QApplication::processEvents();
    }
    AppDatePickerSheet *openSheet()
    {
        field->openDatePicker();
        // The wait is not asserted, so the returned sheet may be null; callers check it.
        QTest::qWaitFor([this] { return field->sheet() != nullptr; }, 5000);
        return static_cast<AppDatePickerSheet *>(field->sheet());
    }
};

} // namespace

TEST_F(FieldFixture, AFieldWithoutDateShowsItsHintAndATapOutsideDeliversNow)
{
    make({.hintText = "pick"});
    EXPECT_TRUE(field->text().isEmpty());
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_NE(openSheet(), nullptr);
    // Tapping outside the sheet with no date set is expected to deliver the current date and time.
    field->route()->tapBarrier();
    QApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(delivered[0].has_value());
    EXPECT_EQ(delivered[0]->date(), QDate::currentDate());
    EXPECT_GE(delivered[0]->toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1) << "today's current time";
    EXPECT_EQ(field->text(), PickerDate::now(true).fullText("fa"));
}

TEST_F(FieldFixture, EscapeAndATapOutsideCommitTheDayReachedAndNoCancelIsOffered)
{
    // 2024-08-01 lies in Jalali month 5 (Mordad), so the wheels open there.
    make({.locale = "fa", .initialDate = QDateTime(QDate(2024, 8, 1), QTime(0, 0))});
    // The same flow runs twice on one field, first closed by a tap outside and then by Escape;
    // delivered is cleared each round.
    for (bool useEscape : {false, true}) {
        delivered.clear();
        AppDatePickerSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->findChild<QWidget *>("cancel"), nullptr);
        EXPECT_FALSE(test::shownTexts(sheet).contains(S::current().cancel()));
        sheet->setTab(1);
        auto *wheels = static_cast<SelectableBasedPickerWidget *>(sheet->page(1));
        // Index 20 is day 21, and 1403/5/21 is 2024-08-11, the date expected below.
        wheels->dayWheel()->jumpTo(20); // Mordad 21
        if (useEscape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            field->route()->tapBarrier();
        QApplication::processEvents();
        EXPECT_EQ(field->route(), nullptr);
        ASSERT_EQ(delivered.size(), 1u) << (useEscape ? "Escape" : "tap outside");
        EXPECT_EQ(*delivered[0], QDateTime(QDate(2024, 8, 11), QTime(0, 0)));
        EXPECT_EQ(field->text(), (PickerDate{true, 1403, 5, 21, QTime(0, 0)}.fullText("fa")));
    }
}

// Typing as a user does: keys go to the window, and so to whatever holds the keyboard in it.
static void typeInWindow(QWidget *window, const char *keys)
{
    for (const char *k = keys; *k; ++k)
        QTest::keyClick(window->windowHandle(), *k);
}

TEST_F(FieldFixture, TheTypingTabHasTheKeyboardAtOnceAndEnterTakesTheTypedDate)
{
    // The stored last-used tab is 2, so the sheet opens on the typing tab.
    Korveltems::setTypeDatePicker(2);
    make({.locale = "fa", .initialDate = QDateTime(QDate(2026, 12, 15), QTime(0, 0))});
    field->setFocus();
    // The key goes to the window, so it reaches the field through the focus set above.
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return field->sheet() != nullptr; }, 5000));
    auto *sheet = static_cast<AppDatePickerSheet *>(field->sheet());
    EXPECT_EQ(sheet->currentTab(), 2);
    QLineEdit *line = static_cast<TypeBasedPicker *>(sheet->page(2))->field()->lineEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, 2000)) << "the typing field takes the keyboard";
    // The date the field held is replaced by the keys, not added to.
    typeInWindow(window.get(), "14051120");
    EXPECT_EQ(line->text(), "1405/11/20");
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(field->route(), nullptr);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(*delivered[0], (PickerDate{true, 1405, 11, 20, QTime(0, 0)}.toLocalDateTime()));
    EXPECT_EQ(field->text(), (PickerDate{true, 1405, 11, 20, QTime(0, 0)}.fullText("fa")));
}

TEST_F(FieldFixture, EnterAndAcceptAreRefusedWhileTheTypingTabHoldsNoWholeDate)
{
    Korveltems::setTypeDatePicker(2);
    make({.locale = "fa"});
    AppDatePickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto *typed = static_cast<TypeBasedPicker *>(sheet->page(2));
    QLineEdit *line = typed->field()->lineEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, 2000));
    // keys are typed first; viaAccept presses the accept button instead of Enter; message is the
    // error text expected after.
    struct Step {
        const char *keys;
        bool viaAccept;
        QString message;
    };
    // The required message is taken from the shared validator on an empty string and must be
    // non-empty, or the comparisons below would pass trivially.
    const QString required = FormValidationUtils::required().validate(QString()).value_or(QString());
    ASSERT_FALSE(required.isEmpty());
    // Typed keys accumulate across steps: two empty tries give the required message, then "140511"
    // leaves the partial "1405/11/" which is not a date, by Enter and then by accept.
    for (const Step &step : {Step{"", false, required}, Step{"", true, required},
                             Step{"140511", false, S::current().dateIsNotCorrect()},
                             Step{"", true, S::current().dateIsNotCorrect()}}) {
        typeInWindow(window.get(), step.keys);
        if (step.viaAccept)
            QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        else
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_NE(field->route(), nullptr) << "the sheet stays open";
        EXPECT_TRUE(delivered.empty()) << "no date the user did not type";
        EXPECT_EQ(typed->field()->errorText(), step.message);
        EXPECT_TRUE(line->hasFocus()) << "the keyboard stays in the field";
    }
    // Adding "20" completes 1405/11/20, so this Enter is the first to deliver.
    typeInWindow(window.get(), "20");
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(*delivered[0], (PickerDate{true, 1405, 11, 20, QTime(0, 0)}.toLocalDateTime()));
}

TEST_F(FieldFixture, ACallerTitleAndAStartingSuggestionForAnEmptyField)
{
    Korveltems::setTypeDatePicker(1);
    // openOn only places the wheels on 2025-06-03; the field keeps showing its hint until
    // something is committed.
    make({.locale = "en", .hintText = "pick", .title = "Start Date", .openOn = QDateTime(QDate(2025, 6, 3), QTime(0, 0))});
    AppDatePickerSheet *sheet = openSheet();
    auto *title = sheet->findChild<AppText *>("sheetTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->displayedText(), "Start Date");
    auto *wheels = static_cast<SelectableBasedPickerWidget *>(sheet->page(1));
    EXPECT_EQ(QDate(wheels->year(), wheels->month(), wheels->day()), QDate(2025, 6, 3));
    EXPECT_EQ(field->text(), QString()) << "the hint stays until a date is committed";
    QTest::keyClick(sheet, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]->date(), QDate(2025, 6, 3)) << "the date on show is the one committed";
}

TEST_F(FieldFixture, EnterOpensAfterTheDelayAndEnterInTheSheetDeliversTheDayReached)
{
    make({.locale = "en", .initialDate = QDateTime(QDate(2024, 3, 10), QTime(9, 30))});
    field->setFocus();
    // Return only starts a delay, so no route exists right after the key.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->route(), nullptr) << "not before 200 ms";
    QTest::qWaitFor([this] { return field->sheet() != nullptr; }, 5000);
    auto *sheet = static_cast<AppDatePickerSheet *>(field->sheet());
    ASSERT_NE(sheet, nullptr);
    sheet->setTab(0);
    auto *days = static_cast<DayBasedPickerWidget *>(sheet->page(0));
    // Two notches down move the day list two days forward, from 2024-03-10 to 2024-03-12.
    notch(days->wheel(), 2);
    settle(sheet);
    QTest::keyClick(sheet, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(*delivered[0], QDateTime(QDate(2024, 3, 12), QTime(9, 30))) << "the day list keeps the time of day";
    // The English text is the weekday followed by year/month/day without zero padding.
    EXPECT_EQ(field->text(), "Tuesday 2024/3/12");
}

TEST_F(FieldFixture, TheTabUsedLastOpensEveryFieldAndAStoredZeroOpensTheDayList)
{
    // With no stored value, the sheet is expected to open on tab 1, the wheels.
    KorvelPreference::store().remove("typeDatePicker");
    make({});
    AppDatePickerSheet *sheet = openSheet();
    EXPECT_EQ(sheet->currentTab(), 1) << "absent reads as the wheels";
    // Choosing tab 2 and closing is expected to store 2 as the last-used tab.
    QTest::mouseClick(sheet->tabButton(2), Qt::LeftButton);
    field->route()->close();
    QApplication::processEvents();
    EXPECT_EQ(Korveltems::typeDatePicker(), 2);
    // Reloading the store checks that the choice survives, as it would across a restart.
    ASSERT_TRUE(KorvelPreference::store().load().isOk()); // as after a restart
    make({});
    EXPECT_EQ(openSheet()->currentTab(), 2);
    field->route()->close();
    // A stored 0 is a real choice, not read as absent, and opens the day list.
    Korveltems::setTypeDatePicker(0);
    make({});
    EXPECT_EQ(openSheet()->currentTab(), 0);
    field->route()->close();
}

TEST_F(FieldFixture, SelectTodayFollowsTheCalendarOfTheLanguage)
{
    for (const char *locale : {"en", "fa"}) {
        delivered.clear();
        // 2020-01-01 falls in Jalali year 1398, which is what the wheels show in Persian.
        make({.locale = locale, .initialDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
        AppDatePickerSheet *sheet = openSheet();
        auto *wheels = static_cast<SelectableBasedPickerWidget *>(sheet->page(1));
        EXPECT_EQ(wheels->year(), QString(locale) == "fa" ? 1398 : 2020);
        QTest::mouseClick(sheet->todayButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0]->date(), QDate::currentDate());
        EXPECT_EQ(field->text(), PickerDate::now(QString(locale) == "fa").fullText(locale));
    }
}

TEST_F(FieldFixture, ARequiredValidatorReportsAnEmptyFieldUntilADateIsDelivered)
{
    // The validator reports "required" for empty text and accepts anything else.
    make({.validator = [](const QString &t) -> std::optional<QString> {
        return t.isEmpty() ? std::optional<QString>("required") : std::nullopt;
    }});
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(field->errorText(), "required");
    openSheet();
    // Closing the route commits a date, so the field gains text and passes validation.
    field->route()->close();
    QApplication::processEvents();
    EXPECT_TRUE(field->validate());
    EXPECT_TRUE(field->errorText().isEmpty());
}

TEST(DayList, StartsCentredWithAHundredDaysEachSideAndGrowsAtBothEnds)
{
    // The list is built around this day with 100 days on each side, hence 201 entries.
    const PickerDate start{true, 1403, 5, 10, QTime(0, 0)};
    std::vector<PickerDate> reported;
    DayBasedPickerWidget w([&](const PickerDate &d) { reported.push_back(d); }, start, "fa");
    w.resize(400, 300);
    w.show();
    EXPECT_EQ(w.days().size(), 201u);
    EXPECT_EQ(w.centreDay(), start);
    EXPECT_EQ(w.minDate(), start.addDays(-100));

    // Reaching within 5 rows of the first day prepends another 100 days: index 4 was start minus
    // 96, and the same day stays centred as indices shift, giving 301 entries.
    w.wheel()->jumpTo(4); // within 5 rows of the first day
    QApplication::processEvents();
    EXPECT_EQ(w.days().size(), 301u);
    EXPECT_EQ(w.centreDay(), start.addDays(-96)) << "the same day stays under the centre";
    EXPECT_EQ(w.minDate(), start.addDays(-200));

    // Near the far end, 100 more days are appended: 401 entries ending at start plus 200.
    w.wheel()->jumpTo(int(w.days().size()) - 3);
    QApplication::processEvents();
    EXPECT_EQ(w.days().size(), 401u);
    EXPECT_EQ(w.maxDate(), start.addDays(200));
    for (const auto &d : reported)
        EXPECT_TRUE(d.jalali && d.time == QTime(0, 0));
}

TEST(DayList, WheelNotchesAndTapsMoveOneDayEach)
{
    // 2024 is a leap year, so four days after 2024-02-27 is 2024-03-02; the 08:00 time stays with
    // each day.
    const PickerDate start{false, 2024, 2, 27, QTime(8, 0)};
    DayBasedPickerWidget w([](const PickerDate &) {}, start, "en");
    w.resize(400, 300);
    w.show();
    notch(w.wheel(), 1);
    settle(&w);
    EXPECT_EQ(w.centreDay(), start.addDays(1));
    // Three quick notches add up to three days, not one.
    notch(w.wheel(), 3); // quick notches add up
    settle(&w);
    EXPECT_EQ(w.centreDay(), start.addDays(4));
    EXPECT_EQ(w.centreDay(), (PickerDate{false, 2024, 3, 2, QTime(8, 0)}));
    // A tap two rows below the centre moves one row down.
    QTest::mouseClick(w.wheel(), Qt::LeftButton, {}, QPoint(100, w.wheel()->height() / 2 + 2 * WheelView::itemHeight));
    settle(&w);
    EXPECT_EQ(w.centreDay(), start.addDays(5));
}

// start is the date the wheels open on; wheel names the child to scroll; steps counts notches,
// positive meaning down; expected is the last date reported.
struct WheelCase {
    bool jalali;
    PickerDate start;
    const char *wheel;
    int steps;
    PickerDate expected;
};
class Wheels : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheels, MonthAndYearChangesClampTheDayAndEveryDateIsMidnight)
{
    const WheelCase c = GetParam();
    std::vector<PickerDate> reported;
    SelectableBasedPickerWidget w([&](const PickerDate &d) { reported.push_back(d); }, c.start,
                                  c.jalali ? SelectableBasedPickerWidget::jalaliCalendar()
                                           : SelectableBasedPickerWidget::gregorianCalendar());
    w.resize(400, 300);
    w.show();
    WheelView *wheel = w.findChild<WheelView *>(c.wheel);
    ASSERT_NE(wheel, nullptr);
    // The sign of steps picks the direction and its size the number of notches.
    notch(wheel, std::abs(c.steps), c.steps > 0);
    settle(&w);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), c.expected);
    for (const auto &d : reported)
        EXPECT_EQ(d.time, QTime(0, 0));
}

// Moving year or month clamps the day to the new month's length: Jalali 1403/12/30 becomes
// 1404/12/29, and Jan 31 becomes Feb 29 in 2024 but Feb 28 in 2023; a day that fits, such as the
// 15th, is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wheels,
    ::testing::Values(WheelCase{true, {true, 1403, 12, 30, QTime(0, 0)}, "yearWheel", 1, {true, 1404, 12, 29, QTime(0, 0)}},
                      WheelCase{false, {false, 2024, 1, 31, QTime(0, 0)}, "monthWheel", 1, {false, 2024, 2, 29, QTime(0, 0)}},
                      WheelCase{false, {false, 2023, 1, 31, QTime(0, 0)}, "monthWheel", 1, {false, 2023, 2, 28, QTime(0, 0)}},
                      WheelCase{false, {false, 2024, 1, 15, QTime(0, 0)}, "monthWheel", 1, {false, 2024, 2, 15, QTime(0, 0)}},
                      WheelCase{true, {true, 1403, 5, 10, QTime(0, 0)}, "dayWheel", -2, {true, 1403, 5, 8, QTime(0, 0)}},
                      WheelCase{true, {true, 1400, 1, 1, QTime(0, 0)}, "yearWheel", 3, {true, 1403, 1, 1, QTime(0, 0)}}));

TEST(TypedEntry, TheFormatterKeepsEightAsciiDigitsWithSlashes)
{
    // Slashes follow the fourth and sixth digits, a ninth digit is dropped, and fewer than four
    // digits stay bare.
    const std::pair<const char *, const char *> cases[] = {
        {"1403", "1403/"}, {"140305", "1403/05/"}, {"14030517", "1403/05/17"}, {"140305179", "1403/05/17"},
        {"1403", "1403/"} /* backspace after the slash gives the same text back */, {"140", "140"}, {"", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ShamsiDateInputFormatter::formatEditUpdate({}, in), out) << in;
}

TEST(TypedEntry, KeysFormADateAndBadDatesShowTheMessage)
{
    DateTextController text;
    std::vector<PickerDate> reported;
    TypeBasedPicker w([&](const PickerDate &d) { reported.push_back(d); }, &text, true);
    w.show();
    QLineEdit *line = w.field()->lineEdit();
    line->setFocus();
    QTest::keyClicks(line, "1403");
    EXPECT_EQ(line->text(), "1403/");
    QTest::keyClicks(line, "a05");
    EXPECT_EQ(line->text(), "1403/05/") << "letters never enter";
    QTest::keyClicks(line, "17");
    EXPECT_EQ(line->text(), "1403/05/17");
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), (PickerDate{true, 1403, 5, 17, QTime(0, 0)}));
    EXPECT_EQ(text.text(), "1403/05/17") << "the field's own text is the one edited";
    QTest::keyClicks(line, "9");
    EXPECT_EQ(line->text(), "1403/05/17");
    // A key event whose text is a Persian digit must leave the text unchanged.
    QKeyEvent persianOne(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("۱"));
    QApplication::sendEvent(line, &persianOne);
    EXPECT_EQ(line->text(), "1403/05/17") << "Persian digits do not count";

    // 1402/12/30 is refused while 1403/12/30 is accepted; month 13, month 00 and a partial date
    // are refused; empty text raises no message.
    for (const auto &[txt, valid] : std::vector<std::pair<QString, bool>>{
             {"1402/12/30", false}, {"1403/12/30", true}, {"1403/13/01", false}, {"1403/00/10", false},
             {"1403/05", false}, {"", true}}) {
        const size_t before = reported.size();
        const auto message = w.validate(txt);
        EXPECT_EQ(!message.has_value(), valid) << txt.toStdString();
        // Only a valid, non-empty text reports a date, exactly once.
        EXPECT_EQ(reported.size() - before, (valid && !txt.isEmpty()) ? 1u : 0u) << txt.toStdString();
    }
}

TEST(TypedEntry, GregorianModeTakesTheYearAsGregorian)
{
    DateTextController text;
    std::vector<PickerDate> reported;
    // The third argument selects Gregorian mode, so "1403/05/17" is read as the Gregorian year
    // 1403 with no Jalali conversion.
    TypeBasedPicker w([&](const PickerDate &d) { reported.push_back(d); }, &text, false);
    EXPECT_FALSE(w.validate("1403/05/17").has_value());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0].jalali);
    EXPECT_EQ(reported[0].gregorianDay(), QDate(1403, 5, 17));
}

TEST(PickerController, OpensItsBoundFieldAndNothingWhenUnbound)
{
    AppDatePickerController controller;
    // With no field bound, opening does nothing visible.
    controller.openDatePicker(); // unbound: a debug line only
    QWidget window;
    window.resize(900, 700);
    auto *field = new AppDatePicker({.onChanged = [](const auto &) {}}, &window);
    window.show();
    controller.bind(field);
    controller.openDatePicker();
    // Even through the controller the sheet only opens after the field's delay.
    EXPECT_EQ(field->route(), nullptr) << "opens after its delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->route() != nullptr; }, 5000));
    field->route()->close();
}
