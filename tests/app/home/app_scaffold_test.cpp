// The desktop frame: the footer's backup and sync texts, leaving a page by Escape, back and the
// side bar, the home pages, the title bar's window buttons and the close question.
#include <QDateTime>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "_zv_shared/calculator_panel/korvel_calculator_field.h"

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/close_app_dialog.h"
#include "_core/scaffold/current_index.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_core/app_language.h"
#include "home/home_screen.h"
#include "loan/loan_screen.h"
#include "settings/settings_main_screen.h"
#include "support/temp_home.h"
#include "support/timer_waits.h"

using namespace korvel;

namespace {

// Times in these tests are in milliseconds, the unit of the epoch values that backupAgePhrase,
// backupDayDifference and lastSyncText take.
constexpr qint64 kSecond = 1000;
// One day in milliseconds: 24 × 3600 × 1000.
constexpr qint64 kDay = 86'400'000;

// One row of the age table: how long ago the backup was, and the exact phrase expected for that
// age.
struct AgeCase {
    qint64 ageMs;
    const char *phrase;
};

// Lets GoogleTest name a failing row by its age in whole seconds; integer division drops the
// remainder, so 2 * kDay - 1 prints as 172799 s.
void PrintTo(const AgeCase &c, std::ostream *os) { *os << c.ageMs / 1000 << " s"; }

class BackupAgePhraseTest : public ::testing::TestWithParam<AgeCase> {
protected:
    // Every row expects a Persian phrase, so each run applies Persian first, whatever language an
    // earlier test left behind.
    void SetUp() override { AppLanguage::apply(QStringLiteral("fa")); }
};

TEST_P(BackupAgePhraseTest, WordsTheAge)
{
    // A fixed now keeps the phrase independent of the machine's clock; the backup time is now
    // minus the row's age.
    const qint64 now = 1'750'000'000'000;
    EXPECT_EQ(AppScaffold::backupAgePhrase(now, now - GetParam().ageMs), QString::fromUtf8(GetParam().phrase));
}

// The rows come in pairs on either side of each band edge: 59 s and 60 s get different phrases, as
// do 3599 s and 3600 s, kDay - 1 s and kDay, 2 * kDay - 1 and 2 * kDay, and 8 * kDay - 1 and 8 *
// kDay. A boundary moved by one unit therefore fails a row.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, BackupAgePhraseTest,
    ::testing::Values(AgeCase{0, "لحظاتی پیش"}, AgeCase{59 * kSecond, "لحظاتی پیش"}, AgeCase{60 * kSecond, "دقایقی پیش"},
                      AgeCase{3599 * kSecond, "دقایقی پیش"}, AgeCase{3600 * kSecond, "ساعاتی پیش"},
                      AgeCase{kDay - kSecond, "ساعاتی پیش"}, AgeCase{kDay, "دیروز"}, AgeCase{2 * kDay - 1, "دیروز"},
                      AgeCase{2 * kDay, "چند روز پیش"}, AgeCase{8 * kDay - 1, "چند روز پیش"}, AgeCase{8 * kDay, "هفته پیش"},
                      AgeCase{13 * kDay, "هفته پیش"}, AgeCase{14 * kDay, "چند هفته پیش"}, AgeCase{27 * kDay, "چند هفته پیش"},
                      AgeCase{28 * kDay, "چند ماه پیش"}, AgeCase{29 * kDay, "چند ماه پیش"}, AgeCase{30 * kDay, "ماه پیش"},
                      AgeCase{59 * kDay, "ماه پیش"}, AgeCase{60 * kDay, "چند ماه پیش"}, AgeCase{359 * kDay, "چند ماه پیش"},
                      AgeCase{360 * kDay, "چند سال پیش"}, AgeCase{364 * kDay, "چند سال پیش"}, AgeCase{365 * kDay, "سال پیش"},
                      AgeCase{729 * kDay, "سال پیش"}, AgeCase{730 * kDay, "چند سال پیش"}));

TEST(FooterTextTest, LastSyncNeverOrWithItsTimeInTheLanguagesDigits)
{
    AppLanguage::apply(QStringLiteral("fa"));
    // A sync time of 0 means never synced and gives a fixed text with no time in it.
    EXPECT_EQ(AppScaffold::lastSyncText(0, "fa"), QStringLiteral("آخرین همگام\u200Cسازی : انجام نشده"));
    const qint64 at = QDateTime(QDate(2025, 3, 1), QTime(9, 5)).toMSecsSinceEpoch();
    // Only the end of the text is checked, the time after the dash; the second argument picks the
    // digits, Persian for fa and ASCII for en.
    EXPECT_TRUE(AppScaffold::lastSyncText(at, "fa").endsWith(QStringLiteral(" - ۰۹:۰۵")));
    EXPECT_TRUE(AppScaffold::lastSyncText(at, "en").endsWith(QStringLiteral(" - 09:05")));
}

// An English interface words the footer in English: no Persian word is left in it.
TEST(FooterTextTest, EnglishFooterTextsAreEnglish)
{
    AppLanguage::apply(QStringLiteral("en"));
    const qint64 now = 1'750'000'000'000;
    EXPECT_EQ(AppScaffold::lastSyncText(0, "en"), QStringLiteral("Last sync : Not yet"));
    // Five hours falls in the band the age table opens at 3600 s, and 400 days lies past the
    // 365-day edge; here both are checked in their English wording.
    EXPECT_EQ(AppScaffold::backupAgePhrase(now, now - 5 * 3600 * kSecond), QStringLiteral("Hours ago"));
    EXPECT_EQ(AppScaffold::backupAgePhrase(now, now - 400 * kDay), QStringLiteral("A year ago"));
    // Puts Persian back for the tests that follow in the same process.
    AppLanguage::apply(QStringLiteral("fa"));
}

TEST(FooterTextTest, DayDifferenceCountsTowardZero)
{
    const qint64 now = 1'750'000'000'000;
    // Whole days count toward zero: 10 days and 1 ms back gives -10, not -11, and 1 ms short of a
    // day back gives 0.
    EXPECT_EQ(AppScaffold::backupDayDifference(now, now - 10 * kDay - 1), -10);
    EXPECT_EQ(AppScaffold::backupDayDifference(now, now - 11 * kDay), -11);
    EXPECT_EQ(AppScaffold::backupDayDifference(now, now - kDay + 1), 0);
}

// Pages in a frame on a navigator of their own, in Persian.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences are opened before any page is built; if they fail to open, the test stops
        // here.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setAppLocale("fa");
        AppLanguage::apply(QStringLiteral("fa"));
        // currentIndex() is shared by all tests, so resetting it to 0 makes every test start on
        // home page 0.
        currentIndex() = 0;
        table.addRoute("/home", {}, [](const RouteState &) { return new HomeScreen(); });
        // /page is a child of /home and is built from pageOptions as they stand at push time. A
        // test therefore changes pageOptions before pushNamed to get a page with other options,
        // and lastPage then points at that newest page.
        table.addRoute("/page", "/home", [this](const RouteState &) {
            auto *scaffold = new AppScaffold(new QWidget(), pageOptions);
            lastPage = scaffold;
            return scaffold;
        });
        // The navigator shows its pages in a stack sized to a 1400 × 900 window.
        window.resize(1400, 900);
        stack = new QStackedWidget(&window);
        stack->resize(window.size());
        nav = new AppNavigator(stack, table, &window);
        // Made the root navigator so that app code reaching for the navigator lands on this one;
        // TearDown clears it again before the window and navigator are destroyed.
        AppNavigator::setRoot(nav);
        window.show();
        // Every test starts with home as the only page, at depth 1.
        nav->pushNamed("/home");
    }
    void TearDown() override { AppNavigator::setRoot(nullptr); }

    // sendEvent delivers the key at once; autoRepeat marks it as a repeat of a held key.
    void pressEscape(QWidget *w, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(w, &press);
    }
    // Finds the backup text in a page's footer by its object name; returns null when the footer
    // has none.
    AppText *footerBackupText(AppScaffold *s) { return s->footer()->findChild<AppText *>("footerBackupText"); }

    // Declared first, so it is destroyed last, after the window that owns the stack, the navigator
    // and every page.
    test::TempHome home;
    RouteTable table;
    QWidget window;
    QStackedWidget *stack = nullptr;
    AppNavigator *nav = nullptr;
    AppScaffoldOptions pageOptions;
    // The newest scaffold built by /page, or by a route a test adds; this fixture does not own it.
    AppScaffold *lastPage = nullptr;
};

TEST_F(FrameTest, EscapeClosesThePageInFrontOnceWithResultTrue)
{
    QVariant result;
    // The completion callback records the value the page is closed with.
    nav->pushNamed("/page", {}, {}, {}, [&](const QVariant &r) { result = r; });
    pressEscape(lastPage);
    // Right after the key press the page is still there; the pop comes only after the scaffold's
    // Escape delay.
    EXPECT_EQ(nav->depth(), 2) << "Escape acts 50 ms later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 1000));
    EXPECT_EQ(result, QVariant(true));

    // Key repeats of a held Escape do nothing; on home there is nothing to pop.
    nav->pushNamed("/page");
    // A repeated Escape is ignored: after waiting past the delay, the depth is still 2.
    pressEscape(lastPage, /*autoRepeat=*/true);
    ASSERT_TRUE(test::waitPastDelay(AppScaffold::escapeDelayMs));
    EXPECT_EQ(nav->depth(), 2);
    nav->pop();
    // Lets the pop finish before home is looked up as the current page.
    ASSERT_TRUE(test::flushQueued());
    auto *homeScreen = qobject_cast<HomeScreen *>(nav->currentPage());
    // Escape on home has nothing beneath it to go back to, so the depth stays 1.
    pressEscape(homeScreen->page());
    ASSERT_TRUE(test::waitPastDelay(AppScaffold::escapeDelayMs));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(FrameTest, OnBackReplacesClosingForEscapeAndBackRequests)
{
    int backs = 0;
    // With onBack set, back requests call it instead of closing the page.
    pageOptions.onBack = [&] { ++backs; };
    nav->pushNamed("/page");
    pressEscape(lastPage);
    // Escape reaches onBack only after its delay, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backs == 1; }, 5000));
    // requestBack calls onBack at once: the count is 2 without any wait, and the page stays.
    lastPage->requestBack();
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(nav->depth(), 2);
}

TEST_F(FrameTest, TheSideBarSwitchesAtOnceOrAfterTheClosePageQuestion)
{
    nav->pushNamed("/page");
    // With no close question, clicking entry 3 closes the page at once and home shows page 3.
    lastPage->sideBar()->entries().at(3)->click();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(currentIndex().value(), 3);
    auto *homeScreen = qobject_cast<HomeScreen *>(nav->currentPage());
    // The loan screen may be the body itself or a child of it.
    EXPECT_TRUE(homeScreen->page()->body()->findChild<LoanScreen *>() || qobject_cast<LoanScreen *>(homeScreen->page()->body()))
        << "page 3 is the loan calculator";

    // From here on, the next pushed page asks before it is closed.
    pageOptions.confirmClosePage = true;
    nav->pushNamed("/page");
    lastPage->sideBar()->entries().at(5)->click();
    // The side-bar click opens exactly one modal, the close question.
    const auto routes = ModalRoute::openRoutes(lastPage);
    ASSERT_EQ(routes.size(), 1);
    auto *buttons = routes.first()->content()->findChild<SubmitCancelButtons *>();
    ASSERT_TRUE(buttons);
    // Cancel keeps the page and the earlier choice of 3.
    buttons->cancelButton()->click();
    ASSERT_TRUE(test::flushQueued());
    EXPECT_EQ(nav->depth(), 2) << "cancel keeps the page";
    EXPECT_EQ(currentIndex().value(), 3);

    lastPage->sideBar()->entries().at(5)->click();
    // Submit closes the page and switches home to page 5 with no queued step, so the checks follow
    // at once.
    ModalRoute::openRoutes(lastPage).first()->content()->findChild<SubmitCancelButtons *>()->submitButton()->click();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(currentIndex().value(), 5);
}

TEST_F(FrameTest, TheLoanPageKeepsItsInputsWhenTheUserSwitchesPageAndBack)
{
    auto *homeScreen = qobject_cast<HomeScreen *>(nav->currentPage());
    // Looks for the loan screen in home's current body, either as the body or as a child; returns
    // null while another page is shown.
    const auto loanPage = [&] {
        QWidget *body = homeScreen->page()->body();
        auto *loan = qobject_cast<LoanScreen *>(body);
        return loan ? loan : body->findChild<LoanScreen *>();
    };
    homeScreen->page()->sideBar()->entries().at(3)->click();
    LoanScreen *loan = loanPage();
    ASSERT_TRUE(loan);
    // The inputs are set through the screen, and the resulting installment text is kept to compare
    // after the round trip.
    loan->setAmount(100000000);
    loan->setRate(24);
    loan->setMonths(12);
    const QString installment = loan->installmentText();

    // Page 4 replaces the loan page; once queued events have run, no loan screen is left in the
    // body.
    homeScreen->page()->sideBar()->entries().at(4)->click();
    ASSERT_TRUE(test::flushQueued());
    EXPECT_FALSE(loanPage());
    // Back on page 3, a loan screen is shown again with the values, installment and field texts
    // from before.
    homeScreen->page()->sideBar()->entries().at(3)->click();
    LoanScreen *again = loanPage();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->amount(), 100000000);
    EXPECT_EQ(again->rate(), 24);
    EXPECT_EQ(again->months(), 12);
    EXPECT_EQ(again->installmentText(), installment);
    EXPECT_EQ(again->amountField()->text(), KorvelCalculatorField::textFor(100000000, false)) << "the field shows it too";
    EXPECT_EQ(again->monthsField()->text(), KorvelCalculatorField::textFor(12, false));
}

TEST_F(FrameTest, APageChoiceSurvivesANewHomeScreen)
{
    // The choice is set before goNamed builds a new home screen, which takes its shown page from
    // that choice.
    currentIndex() = 5;
    nav->goNamed("/home");
    auto *homeScreen = qobject_cast<HomeScreen *>(nav->currentPage());
    ASSERT_TRUE(homeScreen);
    EXPECT_EQ(homeScreen->shownIndex(), 5);
    // The matching entry is marked and the others checked are not; the last entry is support.
    EXPECT_TRUE(homeScreen->page()->sideBar()->entries().at(5)->isSelected());
    EXPECT_FALSE(homeScreen->page()->sideBar()->entries().at(0)->isSelected());
    EXPECT_FALSE(homeScreen->page()->sideBar()->entries().last()->isSelected()) << "support is never selected";
}

// The settings page is built anew whenever it is chosen; the home screen keeps its scroll
// position meanwhile, as long as the home screen lives.
TEST_F(FrameTest, TheSettingsPageComesBackWhereItWasScrolled)
{
    // Page 5 is built by this builder using state held by the home screen, so that state outlives
    // each settings page.
    HomeScreen::setPageBuilder(5, [](HomeScreen *home) { return new SettingsMainScreen(home->pageState<MainSettingsController>()); });
    // A height of 600 px leaves the settings page taller than its scroll area, so there is room to
    // scroll 100 px.
    window.resize(1400, 600);
    currentIndex() = 5;
    nav->goNamed("/home");
    // Runs deferred deletions so the home screen that goNamed replaced is gone before children are
    // searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto scrollBar = [this] {
        // The scroll area is looked up anew on each call, because the settings page is rebuilt.
        auto *area = nav->currentPage()->findChild<QAbstractScrollArea *>(QStringLiteral("settingsScroll"));
        return area ? area->verticalScrollBar() : nullptr;
    };
    ASSERT_TRUE(scrollBar());
    // Layout may take a moment, so the test waits until the scroll range passes 100.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scrollBar()->maximum() > 100; }, 5000));
    scrollBar()->setValue(100);
    QPointer<QWidget> firstPage = nav->currentPage()->findChild<SettingsMainScreen *>();

    auto *homeScreen = qobject_cast<HomeScreen *>(nav->currentPage());
    ASSERT_TRUE(homeScreen);
    // Scrolling is written through to the home screen's state at once.
    EXPECT_EQ(homeScreen->pageState<MainSettingsController>()->scrollOffset, 100);
    currentIndex() = 3;
    // Switching to page 3 deletes the settings page by deferred deletion; running those deletions
    // makes the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstPage) << "the page itself went";
    EXPECT_EQ(homeScreen->pageState<MainSettingsController>()->scrollOffset, 100);
    currentIndex() = 5;
    ASSERT_TRUE(scrollBar());
    // The rebuilt page scrolls back to the kept offset of 100, possibly after layout, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrollBar()->value() == 100; }, 5000));

    // A new home screen (as after a workspace switch) starts at the top.
    nav->goNamed("/home");
    // The new home screen comes with fresh state, so its settings page starts at 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(scrollBar());
    QTest::qWait(20);
    EXPECT_EQ(scrollBar()->value(), 0);
    // The builder is static, so the one set at the start is cleared here for the tests that
    // follow.
    HomeScreen::setPageBuilder(5, HomeScreen::PageBuilder());
}

// The account page has its own side-bar entry: the home page chosen before is not marked there.
TEST_F(FrameTest, OnTheAccountPageNoHomePageEntryIsMarked)
{
    // The account route is added for this test only and is built the same way as /page.
    table.addRoute("/signIn", "/home", [this](const RouteState &) {
        auto *scaffold = new AppScaffold(new QWidget(), pageOptions);
        lastPage = scaffold;
        return scaffold;
    });
    // Page 5 is the chosen page, yet none of the six page entries is marked on the account page;
    // its own sideBarSignIn entry is marked instead.
    currentIndex() = 5;
    nav->pushNamed("/signIn");
    const auto entries = lastPage->sideBar()->entries();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(entries.at(i)->isSelected()) << "page entry " << i;
    auto *account = lastPage->sideBar()->findChild<DesktopItemSideMenu *>("sideBarSignIn");
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->isSelected());
    // On any other page, the chosen page is marked again.
    nav->pushNamed("/page");
    EXPECT_TRUE(lastPage->sideBar()->entries().at(5)->isSelected()) << "elsewhere the chosen page stays marked";
}

TEST_F(FrameTest, FooterBackupFormsFollowTheLastBackup)
{
    auto *g = KorvelGlobal::instance();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    nav->pushNamed("/page");
    // With no user address and no backup, the whole backup part of the footer is hidden;
    // isVisibleTo checks this within the page, regardless of the window.
    EXPECT_FALSE(lastPage->footer()->findChild<QWidget *>("footerBackup")->isVisibleTo(lastPage))
        << "no backup and nobody signed in: nothing";

    // With a user signed in and no backup (date 0), a page built now shows the text for a backup
    // never taken.
    Korveltems().setUserEmail("a@b.c");
    g->setLastBackupDate(0);
    nav->pushNamed("/page");
    ASSERT_TRUE(footerBackupText(lastPage));
    EXPECT_EQ(footerBackupText(lastPage)->text(), QStringLiteral("آخرین پشتیبان گیری : گرفته نشده "));

    // The shown footer follows date changes without a new page; 5 hours falls in the hours band of
    // the age table.
    g->setLastBackupDate(now - 5 * 3600 * 1000);
    EXPECT_TRUE(footerBackupText(lastPage)->text().contains(QStringLiteral("ساعاتی پیش"))) << "follows the change";
    g->setLastBackupDate(now - 12 * kDay);
    // At 12 days, the main pages drop the relative phrase and show a date.
    EXPECT_FALSE(footerBackupText(lastPage)->text().contains(QStringLiteral("پیش"))) << "an old backup shows its date";

    // The row-entry screens (no Escape handling) warn about an old backup.
    pageOptions.handleEscape = false;
    nav->pushNamed("/page");
    EXPECT_TRUE(footerBackupText(lastPage)->text().contains(QStringLiteral("هفته پیش")));
    // At 3 days, the text starts with a different label.
    g->setLastBackupDate(now - 3 * kDay);
    EXPECT_TRUE(footerBackupText(lastPage)->text().startsWith(QStringLiteral("تاریخ آخرین پشتیبان گیری : ")));
}

TEST_F(FrameTest, TitleBarKeepsItsRightToLeftOrderAndTogglesTheMaximiseIcon)
{
    // The English locale is set to show that the title bar keeps right-to-left order anyway.
    KorvelGlobal::instance()->setAppLocale("en");
    nav->pushNamed("/page");
    DesktopTitleBar *bar = lastPage->titleBar();
    bar->resize(1200, DesktopTitleBar::barHeight);
    // Resizing posts a layout request; flushing it lets the button positions settle.
    ASSERT_TRUE(test::flushQueued()); // the layout request
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    // In right-to-left order, close sits further right than minimize.
    EXPECT_GT(bar->closeButton()->x(), bar->minimizeButton()->x()) << "close stays at the right edge";
    // isFullScreen() is a shared value; it is cleared so the icon starts from the not-maximised
    // state.
    isFullScreen() = false;
    EXPECT_TRUE(bar->maximizeIcon().endsWith("ic_crop.svg"));
    // resizeWindows flips the full-screen state and the icon follows it; the second call flips it
    // back for later tests.
    DesktopTitleBar::resizeWindows(&window);
    EXPECT_TRUE(isFullScreen().value());
    EXPECT_TRUE(bar->maximizeIcon().endsWith("ic_maximize.svg"));
    DesktopTitleBar::resizeWindows(&window);
    KorvelGlobal::instance()->setAppLocale("fa");
}

TEST_F(FrameTest, TheToolGroupNeedsBothConditions)
{
    // The defaults show the tool group; turning off either showSearch or showTitleBarTools removes
    // it, each checked on a newly pushed page.
    nav->pushNamed("/page");
    EXPECT_TRUE(lastPage->titleBar()->toolGroup());
    pageOptions.showSearch = false;
    nav->pushNamed("/page");
    EXPECT_FALSE(lastPage->titleBar()->toolGroup());
    pageOptions.showSearch = true;
    pageOptions.showTitleBarTools = false;
    nav->pushNamed("/page");
    EXPECT_FALSE(lastPage->titleBar()->toolGroup());
}

TEST_F(FrameTest, CloseQuestionIgnoresTapsOutsideAndClosesTheWindowAfterItsDelay)
{
    // A bare window hosts the question, apart from the navigator.
    QWidget top;
    top.resize(1000, 700);
    top.show();
    // show opens the question as one modal route over top.
    CloseAppDialog::show(&top);
    auto routes = ModalRoute::openRoutes(&top);
    ASSERT_EQ(routes.size(), 1);
    // Tapping outside leaves the question open.
    routes.first()->tapBarrier();
    EXPECT_FALSE(routes.first()->isClosed());
    auto *dialog = routes.first()->content()->findChild<CloseAppDialog *>();
    // The route's content may be the dialog itself or may hold it.
    if (!dialog)
        dialog = qobject_cast<CloseAppDialog *>(routes.first()->content());
    ASSERT_TRUE(dialog);
    dialog->buttons()->cancelButton()->click();
    // Cancel closes the route and keeps the window shown.
    EXPECT_TRUE(routes.first()->isClosed());
    EXPECT_TRUE(top.isVisible());

    CloseAppDialog::show(&top);
    routes = ModalRoute::openRoutes(&top);
    // The new route is the last one in the list.
    auto *second = qobject_cast<CloseAppDialog *>(routes.last()->content());
    if (!second)
        second = routes.last()->content()->findChild<CloseAppDialog *>();
    ASSERT_TRUE(second);
    second->buttons()->submitButton()->click();
    // After submit, the window is still shown once queued events have run; it hides within the
    // second the test waits for.
    ASSERT_TRUE(test::flushQueued());
    EXPECT_TRUE(top.isVisible()) << "the window waits 200 ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !top.isVisible(); }, 1000));
}

} // namespace
