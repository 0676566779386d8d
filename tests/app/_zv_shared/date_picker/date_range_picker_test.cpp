// The date range field: Submit's checks, whole-day ranges, Cancel, clear and focus.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/app_date_range_picker.h"
#include "_zv_shared/date_picker/wheel_view.h"
#include "generated/l10n.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"

using namespace korvel;

namespace {

// Drives one AppDateRangePicker inside a shown window the way a user would. openSheet opens the
// range sheet, pick opens one end's AppDatePicker and runs a callback against its sheet, and
// pickJalali turns a year, month and day into wheel positions and accepts. The three constructor
// callbacks record what the field reports: ranges collects every (from, until) pair, and fromNulls
// and untilNulls count reports of an empty end. toastTexts reads the toasts shown over the field
// at that moment, so tests can check Submit's refusals. Each test calls openSheet first, and
// openSheet asserts that the from picker exists.
struct RangeFixture : ::testing::Test {
    std::unique_ptr<QWidget> window;
    AppDateRangePicker *range = nullptr;
    std::vector<std::pair<std::optional<QDateTime>, std::optional<QDateTime>>> ranges;
    int fromNulls = 0, untilNulls = 0;

    void SetUp() override
    {
        // Persian locale and strings are loaded before the picker is built, so it starts with
        // them; the expected texts in the tests are read from S::current() rather than written
        // out.
        KorvelGlobal::instance()->setAppLocale("fa");
        S::load(QStringLiteral("fa"));
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        auto *v = new QVBoxLayout(window.get());
        // Each end callback gets an optional date; `d ? 0 : 1` adds one only when that end was
        // reported empty.
        range = new AppDateRangePicker([this](const auto &d) { fromNulls += d ? 0 : 1; },
                                       [this](const auto &d) { untilNulls += d ? 0 : 1; },
                                       [this](const auto &f, const auto &u) { ranges.push_back({f, u}); },
                                       QString("raas"), window.get());
        v->addWidget(range);
        v->addStretch(1);
        window->show();
        // Lets the show and layout settle before a test opens any sheet.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        KorvelGlobal::instance()->setAppLocale("fa");
        S::load(QStringLiteral("en"));
    }

    void openSheet()
    {
        range->openSheet();
        QApplication::processEvents();
        // The range sheet holds the two end pickers; this stops a test whose sheet did not build
        // them.
        ASSERT_NE(range->fromPicker(), nullptr);
    }
    // Opens one end's picker and lets `act` close it.
    void pick(AppDatePicker *picker, const std::function<void(AppDatePickerSheet *)> &act)
    {
        picker->openDatePicker();
        // The sheet may appear after a delay, so this polls for up to five seconds; on a timeout
        // sheet stays null and the next assertion fails.
        QTest::qWaitFor([picker] { return picker->sheet() != nullptr; }, 5000);
        auto *sheet = static_cast<AppDatePickerSheet *>(picker->sheet());
        ASSERT_NE(sheet, nullptr);
        act(sheet);
        // Processes the close and the report that follow the callback's accept.
        QApplication::processEvents();
    }
    void pickJalali(AppDatePicker *picker, int y, int m, int d)
    {
        pick(picker, [&](AppDatePickerSheet *sheet) {
            // Page 1 is the wheel page; every wheel index is zero-based.
            sheet->setTab(1);
            auto *wheels = static_cast<SelectableBasedPickerWidget *>(sheet->page(1));
            // The year wheel's index counts from 1320, so 1403 lands on index 83; month and day
            // subtract one, so month 5 is index 4 and day 10 is index 9.
            wheels->yearWheel()->jumpTo(y - 1320);
            wheels->monthWheel()->jumpTo(m - 1);
            wheels->dayWheel()->jumpTo(d - 1);
            QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        });
    }
    QStringList toastTexts()
    {
        QStringList out;
        // Only toasts visible at this moment count, so a check must come right after the action
        // that raised them.
        for (auto *t : KorvelToast::visibleToasts(range))
            out << t->text();
        return out;
    }
};

} // namespace

TEST_F(RangeFixture, SubmitWithOneEndWarnsAndKeepsTheSheetOpen)
{
    openSheet();
    pickJalali(range->fromPicker(), 1403, 5, 10);
    // With only the start chosen, submit returns false, nothing reaches the ranges callback and
    // the sheet stays up.
    EXPECT_FALSE(range->submit());
    EXPECT_TRUE(toastTexts().contains(S::current().selectDatesPrompt()));
    EXPECT_TRUE(range->isSheetOpen());
    EXPECT_TRUE(ranges.empty());
}

TEST_F(RangeFixture, AnEndBeforeTheStartIsRefusedAndEqualDaysAreAccepted)
{
    openSheet();
    pickJalali(range->fromPicker(), 1403, 5, 10);
    pickJalali(range->untilPicker(), 1403, 5, 1);
    // Day 1 before day 10 of the same month is refused with its own toast.
    EXPECT_FALSE(range->submit());
    EXPECT_TRUE(toastTexts().contains(S::current().untilDateCanNotBeSamllerThanStartDate()));
    // Picking the until end again replaces the earlier choice; the same day as the start is
    // accepted.
    pickJalali(range->untilPicker(), 1403, 5, 10);
    EXPECT_TRUE(range->submit());
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(range->text(), QString("از 1403/05/10 - تا 1403/05/10"));
}

TEST_F(RangeFixture, AOneDayRangeIsAcceptedWhicheverWayItsEndsWerePicked)
{
    // Start through Select today (the current time of day), end the same day from the wheels
    // (midnight): whole days make this a valid one-day range.
    openSheet();
    pick(range->fromPicker(), [](AppDatePickerSheet *s) { QTest::mouseClick(s->todayButton(), Qt::LeftButton); });
    // Today's date in the year, month and day form the wheels take, so the end is picked on the
    // same day as the start.
    const PickerDate today = PickerDate::now(true);
    pickJalali(range->untilPicker(), today.year, today.month, today.day);
    EXPECT_TRUE(range->submit());
    ASSERT_EQ(ranges.size(), 1u);
    // The reported start is cut to midnight even though Select today carried the time of day.
    EXPECT_EQ(*ranges[0].first, QDate::currentDate().startOfDay());
    // The end runs to the last millisecond of the day: the next day's midnight minus one
    // millisecond, for example 23:59:59.999.
    EXPECT_EQ(*ranges[0].second, QDate::currentDate().addDays(1).startOfDay().addMSecs(-1));
    EXPECT_FALSE(range->isSheetOpen());
}

TEST_F(RangeFixture, EnglishShowsGregorianDatesBetweenEnglishWords)
{
    // Locale and strings are switched before openSheet, so the sheet is built in English with
    // Gregorian dates.
    KorvelGlobal::instance()->setAppLocale("en");
    S::load(QStringLiteral("en"));
    openSheet();
    pick(range->fromPicker(), [](AppDatePickerSheet *s) {
        // Page 2 holds a typed-date line edit; eight digits are entered with no separators.
        s->setTab(2);
        auto *typed = s->page(2)->findChild<QLineEdit *>();
        typed->setFocus();
        QTest::keyClicks(typed, "20240801");
        QTest::mouseClick(s->acceptButton(), Qt::LeftButton);
    });
    pick(range->untilPicker(), [](AppDatePickerSheet *s) {
        s->setTab(2);
        auto *typed = s->page(2)->findChild<QLineEdit *>();
        // Selecting first makes the typed digits replace whatever the field already shows.
        typed->selectAll();
        QTest::keyClicks(typed, "20240831");
        // Return on the sheet accepts the date the same way the accept button does.
        QTest::keyClick(s, Qt::Key_Return);
    });
    EXPECT_TRUE(range->submit());
    // The short date writes the day without a leading zero.
    EXPECT_EQ(range->text(), QString("From 2024/08/1 - to 2024/08/31"));
}

TEST_F(RangeFixture, CancelKeepsTheReportedRangeAndClearReportsNothing)
{
    openSheet();
    pickJalali(range->fromPicker(), 1403, 1, 1);
    pickJalali(range->untilPicker(), 1403, 2, 1);
    // An ASSERT because the reopen and cancel checks need one reported range first.
    ASSERT_TRUE(range->submit());
    const QString text = range->text();
    openSheet();
    // The wheels set midnight, so the stored start carries QTime(0, 0).
    EXPECT_EQ(range->fromPicker()->selectedDate(), (PickerDate{true, 1403, 1, 1, QTime(0, 0)}))
        << "the sheet reopens on the dates chosen";
    // Cancel must leave the last submitted text in place and report no new range.
    range->cancel();
    QApplication::processEvents();
    EXPECT_EQ(range->text(), text);
    EXPECT_EQ(ranges.size(), 1u);
    // By now each end's callback has been called with an empty date exactly once.
    EXPECT_EQ(fromNulls, 1);
    EXPECT_EQ(untilNulls, 1);

    // After the sheet closes the field has the focus again, 400 ms later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return range->field()->lineEdit()->hasFocus(); }, 5000));

    // The clear button is cast because QTest::mouseClick takes a QWidget.
    QTest::mouseClick(reinterpret_cast<QWidget *>(range->field()->clearButton()), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(range->text().isEmpty());
    // Clearing reports one more range with both ends empty and also empties the field's own from
    // value.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_FALSE(ranges[1].first.has_value());
    EXPECT_FALSE(ranges[1].second.has_value());
    EXPECT_FALSE(range->from().has_value());
}
