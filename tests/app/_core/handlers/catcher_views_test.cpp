// What the user meets when something fails: a page whose builder throws is replaced by the error
// view while the navigator goes on; an exception at the event loop is reported and the loop goes
// on; with silent mode off the report page opens over the page in front. The error view and the
// report page are rendered in Persian and English, light and dark, into <build>/gallery.
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QCoro/QCoroSignal>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

#include "_core/handlers/catcher_handler.h"
#include "_core/handlers/catcher_views.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "host_window.h"
#include "plugins/app_plugins.h"
#include "preferences/korvel_preference.h"
#include "runner_application.h"
#include "runner_host.h"
#include "support/gallery_host.h"
#include "support/gallery_look.h"
#include "support/temp_home.h"
#include "support/visible_text.h"

using namespace korvel;

namespace {

// Fixture run once per look from test::allLooks(). Each test gets a fresh temp home and a 900×640
// window holding a stacked widget. An AppNavigator drives that stack over a two-route table:
// "/fine" builds an empty widget, and "/broken" has a builder that always throws.
class CatcherScreens : public ::testing::TestWithParam<test::Look> {
protected:
    void SetUp() override
    {
        // Preferences are initialised first because silentMode and CatcherHandler::init go through
        // KorvelGlobal. A failing init stops the test at this point.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // applyLook returns whether the look is right-to-left. The tests compare the error view's
        // layout direction and the report page's button labels against this flag.
        rtl = test::applyLook(GetParam());
        // Every test starts silent, so no report page opens over the window unless the test itself
        // turns silent mode off.
        silentMode(true);
        CatcherHandler::setClock({}); // forgets the reports of earlier tests (one per 3 s)
        window.resize(900, 640);
        test::paintPageBackground(&window);
        // The stack has no layout, so it is sized by hand to fill the window; the saved pictures
        // then show the page at full size.
        stack = new QStackedWidget(&window);
        stack->resize(window.size());
        table.addRoute("/fine", {}, [](const RouteState &) { return new QWidget(); });
        table.addRoute("/broken", {}, [](const RouteState &) -> QWidget * {
            throw std::runtime_error("the group list model is missing");
        });
        nav = new AppNavigator(stack, table, &window);
        // The navigator is installed as the root for the test. TearDown resets the root to null
        // before the window, which owns nav, is destroyed with the fixture.
        AppNavigator::setRoot(nav);
        window.show();
    }
    void TearDown() override
    {
        // Cleared first, because nav is a child of window and dies with the fixture.
        AppNavigator::setRoot(nullptr);
        // Returns to silent so a test that turned it off does not leave it off for the next one;
        // silentMode also reruns CatcherHandler::init.
        silentMode(true);
        test::restoreDefaultLook();
    }
    // Sets the release flag and the debug flag together, so the outcome is the same for either
    // build type. It then calls CatcherHandler::init after both flags are set.
    static void silentMode(bool silent)
    {
        KorvelGlobal::instance()->setUseReporterReleaseSilentMode(silent);
        KorvelGlobal::instance()->setUseReporterDebugSilentMode(silent);
        CatcherHandler::init();
    }
    void save(QWidget *w, const QString &what)
    {
        // The file name is the given name, an underscore and the look's name from test::lookName,
        // so each look writes its own picture into the gallery directory.
        const QString file = test::galleryDir() + "/" + what + "_" + QString::fromStdString(test::lookName({GetParam(), 0})) + ".png";
        // grab renders the widget into a pixmap. A failed save fails the test and prints the path.
        ASSERT_TRUE(w->grab().save(file)) << file.toStdString();
    }

    test::TempHome home;
    bool rtl = false;
    QWidget window;
    QStackedWidget *stack = nullptr;
    RouteTable table;
    AppNavigator *nav = nullptr;
};

TEST_P(CatcherScreens, ARouteWhoseBuilderThrowsShowsTheErrorViewAndTheAppGoesOn)
{
    nav->goNamed("/fine");
    // pushNamed returns the page built for the route. For "/broken" that page is the error view
    // put in place of the failed page, and the route stays on the stack under its own name.
    QWidget *page = nav->pushNamed("/broken");
    auto *view = qobject_cast<CatcherErrorView *>(page);
    ASSERT_TRUE(view) << "the failed page is replaced, not left out";
    EXPECT_EQ(nav->currentName(), "/broken");
    // Lets layout run so isCompact reflects the real 900-pixel width before it is read.
    QApplication::processEvents();
    EXPECT_FALSE(view->isCompact());
    const QStringList seen = test::shownTexts(view);
    EXPECT_TRUE(seen.contains(S::current().somethingWentWrong())) << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.contains(S::current().contactSupport())) << seen.join(" | ").toStdString();
    // The message of the thrown exception is kept in details.
    EXPECT_TRUE(view->details().contains("the group list model is missing"));
    EXPECT_EQ(view->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The failure must also reach the temp home's general log, as a header line followed by the
    // cause line.
    EXPECT_TRUE(home.generalLog().contains("[ERROR][Crash] A screen failed to build or update (widgets library)\n"
                                          " cause: the group list model is missing\n"));
    save(&window, "error_view");

    // Narrow places show only the mark.
    QWidget narrow;
    // Built directly with a title, a message and the details "x", so the narrow layout is tested
    // apart from navigation.
    auto *narrowView = new CatcherErrorView(S::current().somethingWentWrong(), S::current().contactSupport(), "x");
    (new QVBoxLayout(&narrow))->addWidget(narrowView);
    // At 120 pixels wide the view switches to compact and shows no text at all.
    narrow.resize(120, 300);
    narrow.show();
    QApplication::processEvents();
    EXPECT_TRUE(narrowView->isCompact()) << narrowView->width();
    EXPECT_TRUE(test::shownTexts(narrowView).isEmpty()) << test::shownTexts(narrowView).join(" | ").toStdString();

    // The user can leave it and go on.
    ASSERT_TRUE(nav->pop());
    // After the error view is popped, "/fine" is on top again. Pushing another "/fine" gives a
    // depth of two, so the navigator still works.
    EXPECT_EQ(nav->currentName(), "/fine");
    EXPECT_TRUE(nav->pushNamed("/fine"));
    EXPECT_EQ(nav->depth(), 2);
}

TEST_P(CatcherScreens, ASheetWhoseContentThrowsShowsTheErrorViewInsteadOfTakingTheAppDown)
{
    KitEnvironment::setBuildGuard(&CatcherHandler::buildOrErrorView); // as the start-up installs it
    nav->goNamed("/fine");
    // The sheet content is built through the installed guard, so the throwing builder yields an
    // error view instead of the exception leaving this call.
    ModalRoute *route = openBottomSheetOrDialog(nav->currentPage(), [](QWidget *) -> QWidget * {
        throw std::runtime_error("the member list is empty");
    });
    // The guard is removed right after opening, so no other test runs with it.
    KitEnvironment::setBuildGuard({});
    auto *view = qobject_cast<CatcherErrorView *>(route->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title(), S::current().somethingWentWrong());
    EXPECT_TRUE(home.generalLog().contains(" cause: the member list is empty\n"));
    route->close();
    // Closing the sheet leaves no open modal route on the window.
    EXPECT_TRUE(ModalRoute::openRoutes(&window).isEmpty());
}

TEST_P(CatcherScreens, WithSilentModeOffTheReportPageOpensOverThePageInFront)
{
    // Turns both silent flags off and reinitialises the handler, so the report page is shown.
    silentMode(false);
    nav->goNamed("/fine");
    // Reported with a message and a two-line trace; the trace is later expected among the page's
    // texts.
    CatcherHandler::reportPlatformError("lost reply of a queued call", QString("#0 onReply\n#1 dispatch"));
    ModalRoute *route = nullptr;
    // The page opens after the report call returns, so the test polls for up to 2000 ms and keeps
    // the last open modal route on the window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto routes = ModalRoute::openRoutes(&window);
        route = routes.isEmpty() ? nullptr : routes.last();
        return route != nullptr;
    }, 2000));
    QApplication::processEvents(); // the scroll area settles its bars on a queued call
    // The report page may sit inside the route's content or be the content itself, so both places
    // are tried.
    auto *page = route->content()->findChild<CatcherReportPage *>();
    if (!page)
        page = qobject_cast<CatcherReportPage *>(route->content());
    ASSERT_TRUE(page);
    const QStringList seen = test::shownTexts(page);
    // This first string is expected in either direction; only the two button labels depend on rtl.
    EXPECT_TRUE(seen.contains(QString::fromUtf8("خطایی رخ داد"))) << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.contains(rtl ? QString::fromUtf8("تایید") : QString("Accept"))) << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.contains(rtl ? QString::fromUtf8("کنسل") : QString("Cancel"))) << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.join("\n").contains("#0 onReply")) << "the trace is shown";
    // The trace area is found by its object name.
    auto *details = page->findChild<AppScrollArea *>("errorDetails");
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->verticalScrollBar()->isVisible()) << "a short trace needs no scrolling";
    save(&window, "crash_report");

    // Tapping outside does not dismiss it; Accept closes it and sends nothing.
    route->tapBarrier();
    EXPECT_FALSE(route->isClosed());
    auto *buttons = page->findChild<SubmitCancelButtons *>();
    ASSERT_TRUE(buttons);
    // The submit button is the Accept button checked above.
    QTest::mouseClick(buttons->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(ModalRoute::openRoutes(&window).isEmpty());
}

// One instantiation per look from test::allLooks(), each named by test::lookName.
INSTANTIATE_TEST_SUITE_P(Looks, CatcherScreens, test::allLooks(), test::lookName);

// A receiver whose handler throws, as a page's paint or click handler might.
class ThrowingReceiver : public QObject {
public:
    // Throws only for QEvent::User; every other event goes to QObject::event unchanged.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("thrown in a click handler");
        return QObject::event(e);
    }
};

TEST(CatcherEventLoop, AnExceptionInAHandlerIsReportedAsAPlatformErrorAndTheLoopGoesOn)
{
    test::TempHome home;
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    KorvelGlobal::instance()->setUseReporterReleaseSilentMode(true);
    KorvelGlobal::instance()->setUseReporterDebugSilentMode(true);
    CatcherHandler::init();
    runner::HostWindow window;
    runner::RunnerHost host{&window, {}, runner::registerAppPlugins(&window, {}, "/opt/korvel/korvel")};
    CatcherHandler::installErrorHooks(&host);

    ThrowingReceiver receiver;
    // The object name is expected in the log, showing where the exception was caught.
    receiver.setObjectName("saveButton");
    QEvent click(QEvent::User);
    // The runner's notify() runs every delivery under this guard.
    const bool taken = runner::RunnerApplication::deliverGuarded(&receiver, &click, [&] {
        return QCoreApplication::instance()->notify(&receiver, &click);
    });
    // The exception does not escape deliverGuarded, and false is returned as the delivery result.
    EXPECT_FALSE(taken);
    const QString log = home.generalLog();
    EXPECT_TRUE(log.contains("[ERROR][Crash] The app hit an unexpected error\n cause: thrown in a click handler\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("saveButton")) << "the report says where it was caught";

    // The loop goes on delivering.
    bool ran = false;
    // A zero-delay timer fires only if the loop still dispatches; the wait gives it up to 1000 ms.
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));
    host.setUncaughtErrorHandler({});
}

// Suspends until the gate timer fires and only then throws, so the failure comes after
// runInBackground has already returned.
QCoro::Task<void> failingLater(QTimer *gate)
{
    co_await qCoro(gate, &QTimer::timeout);
    throw std::runtime_error("the answer could not be read");
}

TEST(CatcherEventLoop, ABackgroundTaskThatFailsIsReportedInsteadOfVanishing)
{
    test::TempHome home;
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    KorvelGlobal::instance()->setUseReporterReleaseSilentMode(true);
    KorvelGlobal::instance()->setUseReporterDebugSilentMode(true);
    CatcherHandler::init();
    QTimer gate;
    gate.setSingleShot(true);
    // The task is handed over before the gate starts, together with a label that the log must
    // carry.
    CatcherHandler::runInBackground(failingLater(&gate), QStringLiteral("story refresh"));
    gate.start(0);
    // The failure happens on a later loop pass, so the log is polled for up to 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return home.generalLog().contains("[ERROR][Crash] The app hit an unexpected error\n cause: the answer could not be read\n");
    }, 2000)) << home.generalLog().toStdString();
    EXPECT_TRUE(home.generalLog().contains("story refresh"));
}

} // namespace
