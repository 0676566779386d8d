/*
 * Tests CatcherHandler's logging and report pages, with its clock and report page replaced by
 * fixture hooks. Time is set by hand, and each shown page is recorded as "accept text|trace". Each
 * test picks silent mode and re-runs init(), since the handler takes the mode only there. The
 * fixture's temporary home supplies the general log that the assertions read back.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "_core/handlers/catcher_handler.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

class CatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setAppLocale("en");
        // The clock answers the fixture's now, so tests step time by adding to it instead of
        // waiting.
        CatcherHandler::setClock([this] { return now; });
        CatcherHandler::setReportPage([this](const CatcherTexts &t, const QString &trace) {
            pages << t.accept + "|" + trace;
        });
    }
    void TearDown() override
    {
        // The hooks are static and capture this, so they are cleared after each test; otherwise
        // they would still point into a destroyed fixture.
        CatcherHandler::setReportPage({});
        CatcherHandler::setClock({});
    }
    void silentMode(bool silent)
    {
        KorvelGlobal::instance()->setUseReporterReleaseSilentMode(silent);
        KorvelGlobal::instance()->setUseReporterDebugSilentMode(silent);
        // Both flags are set before init() because init() is where they are read; changing them
        // afterwards only counts at the next init(), as the last test checks.
        CatcherHandler::init();
    }
    QString generalLog() const { return home.generalLog(); }

    test::TempHome home;
    qint64 now = 1'000'000;
    QStringList pages;
};

TEST_F(CatcherTest, ScreenErrorIsLoggedAsCrashWithCauseAndTrace)
{
    silentMode(true);
    CatcherHandler::reportUiError("null model", "widgets", QString("#0 build\n#1 paint"));
    EXPECT_TRUE(generalLog().contains(
        "[ERROR][Crash] A screen failed to build or update (widgets)\n cause: null model\n where it happened: #0 build\n#1 paint\n"));
    CatcherHandler::reportPlatformError("lost reply", std::nullopt);
    EXPECT_TRUE(generalLog().contains("[ERROR][Crash] The app hit an unexpected error\n cause: lost reply\n"));
    EXPECT_TRUE(pages.isEmpty()); // silent mode shows nothing
}

TEST_F(CatcherTest, OfflineNetworkSvgIsNeitherLoggedNorReported)
{
    silentMode(false);
    CatcherHandler::reportPlatformError("ClientException: SocketException: no route", QString("at SvgNetworkLoader.load"));
    EXPECT_FALSE(generalLog().contains("Crash"));
    EXPECT_TRUE(pages.isEmpty());
    // Neither a socket failure without a trace nor another error from the SVG loader counts as an
    // offline image.
    EXPECT_FALSE(CatcherHandler::_isOfflineNetworkSvg(QString("SocketException"), std::nullopt));
    EXPECT_FALSE(CatcherHandler::_isOfflineNetworkSvg(QString("FormatException"), QString("SvgNetworkLoader")));
}

TEST_F(CatcherTest, PageModeReportsTheSameErrorOnceWithinThreeSeconds)
{
    silentMode(false);
    CatcherHandler::reportPlatformError("boom", QString("trace"));
    // 2999 ms after the first report is still inside the three-second window, so no second page is
    // shown; one more millisecond, 3000 in all, reports again.
    now += 2999;
    CatcherHandler::reportPlatformError("boom", QString("trace"));
    EXPECT_EQ(pages, QStringList{"Accept|trace"});
    now += 1;
    CatcherHandler::reportPlatformError("boom", QString("trace"));
    EXPECT_EQ(pages.size(), 2);
}

TEST_F(CatcherTest, SilentModeChangeTakesEffectOnlyAtTheNextInit)
{
    silentMode(true);
    KorvelGlobal::instance()->setUseReporterReleaseSilentMode(false);
    KorvelGlobal::instance()->setUseReporterDebugSilentMode(false);
    CatcherHandler::reportPlatformError("first", QString("t"));
    EXPECT_TRUE(pages.isEmpty());
    CatcherHandler::init(); // the next start
    CatcherHandler::reportPlatformError("second", QString("t"));
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(CatcherHandler::releaseOptions().repeatedReportIntervalMs, 3000);
    EXPECT_EQ(CatcherHandler::releaseOptions().texts.value("fa").accept, "تایید");
}

} // namespace
