/*
 * Exercises the logger against a temporary home: each test pins the clock through a settable hook,
 * writes lines and reads back the dated files under the data folder's korvel/log. The fixture
 * sends the live console into a list and re-arms the one-time context files. TearDown clears the
 * clock, sink and assets-root hooks so later tests get the defaults. The tests cover the stamp and
 * argument layout, the split at local midnight, writing again after the day's file is removed, the
 * context files, cleanup of old files, byte formatting, the console echo and the encrypted log
 * archive.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <zip.h>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "logger/zv_logger.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// Turns a local ISO time into microseconds since the epoch; for example 09:04:05.123 with 456
// extra gives a stamp whose fraction reads .123456.
qint64 micros(const QString &localIso, int extraMicros = 0)
{
    return QDateTime::fromString(localIso, Qt::ISODateWithMs).toMSecsSinceEpoch() * 1000 + extraMicros;
}

// Returns the file's text, or <missing> when it cannot be opened, so a failed comparison prints a
// readable value instead of stopping the test.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// Creates a one-byte file and backdates its modification time; the cleanup test uses this to set
// each file's age.
void touch(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush(); // a later flush would stamp the file again
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
        KorvelGlobal::instance()->setIsLiveLogConsoleEnabled(false);
        // Re-arms the context files so this test's first general line writes them again, whatever
        // earlier tests did.
        ZvLogger::rewriteContextFilesAtNextLine();
        ZvLogger::setAssetsRoot(home.path() + "/assets");
        ZvLogger::setLiveConsoleSink([this](const QString &line) { echoed << line; });
        now = micros("2025-03-01T09:04:05.123", 456);
        // The hook reads the member now on every call, so a test moves the logger's time by
        // assigning to it.
        ZvLogger::setClock([this] { return now; });
    }
    void TearDown() override
    {
        // Empty hooks restore the real clock, console and assets root for the tests that follow.
        ZvLogger::setClock({});
        ZvLogger::setLiveConsoleSink({});
        ZvLogger::setAssetsRoot({});
    }
    QString logDir() const { return home.dataHome() + "/korvel/log"; }

    test::TempHome home;
    qint64 now = 0;
    QStringList echoed;
};

TEST_F(LoggerTest, LinesCarryStampLevelCategoryAndArgumentsInOrder)
{
    ZvLogger::log("plain");
    ZvLogger::event("open /home", "Nav", {{"from", "/splash"}, {"extra", QString()}});
    ZvLogger::warning("slow", "App", QString("timeout"), {{"ms", "10"}});
    now = micros("2025-03-01T09:04:06.000"); // no microseconds: three fraction digits only
    ZvLogger::error("boom", "Crash", QString("bad state"), QString("#0 main\n#1 start"), {{"route", "/home"}});
    ZvLogger::logApi("Body => {}");

    // A general line opens with the stamp and the Korvel Logger tag; named arguments follow one
    // per line with a null value written as null, the cause comes before them and the stack text
    // comes last after where it happened.
    const QString s1 = "{2025-03-01T09:04:05.123456} {Korvel Logger} ===> ";
    const QString s2 = "{2025-03-01T09:04:06.000} {Korvel Logger} ===> ";
    EXPECT_EQ(readAll(logDir() + "/log_2025-03-01.txt"),
              s1 + "plain\n" + s1 + "[Nav] open /home\n from: /splash\n extra: null\n" + s1
                  + "[WARN][App] slow\n cause: timeout\n ms: 10\n" + s2
                  + "[ERROR][Crash] boom\n cause: bad state\n route: /home\n where it happened: #0 main\n#1 start\n");
    // API lines go to their own dated file with no stamp.
    EXPECT_EQ(readAll(logDir() + "/logApi_2025-03-01.txt"), "Body => {}\n");
}

TEST_F(LoggerTest, LineAfterLocalMidnightGoesToTheNewDaysFile)
{
    now = micros("2025-03-01T23:59:59.999");
    ZvLogger::log("late");
    now = micros("2025-03-02T00:00:00.001");
    ZvLogger::log("early");
    EXPECT_TRUE(readAll(logDir() + "/log_2025-03-01.txt").endsWith("late\n"));
    EXPECT_TRUE(readAll(logDir() + "/log_2025-03-02.txt").endsWith("early\n"));
}

// The day's file stays open between lines; one removed or replaced meanwhile (a user clearing the
// folder) is written again under its name, never to the file that is gone.
TEST_F(LoggerTest, LinesGoToTheFileNowUnderTheDaysNameAfterItIsRemovedOrReplaced)
{
    const QString file = logDir() + "/log_2025-03-01.txt";
    ZvLogger::log("one");
    ASSERT_TRUE(QFile::remove(file));
    ZvLogger::log("two");
    EXPECT_TRUE(readAll(file).endsWith("two\n"));
    EXPECT_FALSE(readAll(file).contains("one"));

    ASSERT_TRUE(QFile::remove(file));
    QFile replacement(file);
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write("kept\n");
    replacement.close();
    ZvLogger::log("three");
    // The replacement's content is still first, so the line was appended to the new file rather
    // than truncating it.
    EXPECT_TRUE(readAll(file).startsWith("kept\n"));
    EXPECT_TRUE(readAll(file).endsWith("three\n"));
}

TEST_F(LoggerTest, ContextFilesAreWrittenOnceBeforeTheFirstGeneralLine)
{
    QDir().mkpath(home.path() + "/assets/images");
    QFile a(home.path() + "/assets/images/logo.svg");
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray(1536, 'x'));
    a.close();
    QDir().mkpath(home.dataHome() + "/korvel/report_templates/TMPL_cheque/inner");
    QDir().mkpath(home.dataHome() + "/korvel/Workspaces/w1");

    // The API line comes first to show that only general lines produce the context files.
    ZvLogger::logApi("api lines do not write them");
    EXPECT_FALSE(QFile::exists(logDir() + "/_deviceInfo.txt"));
    ZvLogger::log("first");

    const QString device = readAll(logDir() + "/_deviceInfo.txt");
    EXPECT_TRUE(device.startsWith("\n environment: ")) << device.toStdString();
    EXPECT_TRUE(device.contains("\n numberOfCores: "));

    const QString map = readAll(logDir() + "/_directoryMap.txt");
    // Each level indents two more spaces, so eight spaces is the fourth level and ten the fifth;
    // the map stops below TMPL_cheque, which is why inner is absent.
    const QString in4 = QString(8, ' '), in5 = QString(10, ' ');
    EXPECT_TRUE(map.contains(in4 + "+ report_templates \n" + in5 + "+ TMPL_cheque \n")) << map.toStdString();
    EXPECT_FALSE(map.contains("inner"));
    // Folders before files, each sorted without regard to case.
    EXPECT_LT(map.indexOf(in4 + "+ log \n"), map.indexOf(in4 + "+ report_templates"));
    // Workspaces begins with an upper-case W yet sorts after report_templates, which plain
    // code-point order would not do.
    EXPECT_LT(map.indexOf(in4 + "+ report_templates"), map.indexOf(in4 + "+ Workspaces"));
    EXPECT_TRUE(map.contains(in5 + "- _deviceInfo.txt ("));

    EXPECT_EQ(readAll(logDir() + "/_assetsMap.txt"), "    + assets \n      + images \n        - logo.svg (1.50 KB) \n");

    QFile::remove(logDir() + "/_deviceInfo.txt");
    ZvLogger::log("second");
    EXPECT_FALSE(QFile::exists(logDir() + "/_deviceInfo.txt")); // once per process
}

TEST_F(LoggerTest, ContextFilesPreparedAheadDescribeTheFoldersOfThatMomentAndTheFirstLineWaitsForThem)
{
    QDir().mkpath(home.path() + "/assets/images");
    QFile a(home.path() + "/assets/images/logo.svg");
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray(1536, 'x'));
    a.close();
    QDir().mkpath(home.path() + "/other/icons");

    // Starts writing the context files for the current assets root before any line is logged.
    ZvLogger::prepareContextFiles();
    // Set after the start: the files being written keep the folders they were asked for.
    ZvLogger::setAssetsRoot(home.path() + "/other");
    ZvLogger::log("first");

    // Written by the time the first line is.
    EXPECT_TRUE(readAll(logDir() + "/_deviceInfo.txt").startsWith("\n environment: "));
    EXPECT_TRUE(readAll(logDir() + "/_directoryMap.txt").contains(QString(8, ' ') + "+ log \n"));
    // The assets map still lists the assets folder and not other/icons, because it was started
    // before the root changed.
    EXPECT_EQ(readAll(logDir() + "/_assetsMap.txt"), "    + assets \n      + images \n        - logo.svg (1.50 KB) \n");
    EXPECT_TRUE(readAll(logDir() + "/log_2025-03-01.txt").endsWith("===> first\n"));

    // Once per process: neither a second start nor a later line writes them again.
    QFile::remove(logDir() + "/_deviceInfo.txt");
    ZvLogger::prepareContextFiles();
    ZvLogger::log("second");
    EXPECT_FALSE(QFile::exists(logDir() + "/_deviceInfo.txt"));
}

TEST_F(LoggerTest, CleanUpKeepsTheTenNewestOfEachKindOnly)
{
    ZvLogger::cleanUp(); // no log folder yet: nothing happens
    EXPECT_FALSE(QDir(logDir()).exists());

    QDir().mkpath(logDir());
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    // Twelve dated files of each kind, the file for day i+10 stamped i days after base, so the two
    // oldest of each kind are days 10 and 11.
    for (int i = 0; i < 12; ++i) {
        touch(logDir() + QString("/log_2025-01-%1.txt").arg(i + 10), base.addDays(i));
        touch(logDir() + QString("/logApi_2025-01-%1.txt").arg(i + 10), base.addDays(i));
    }
    for (const char *other : {"_deviceInfo.txt", "_directoryMap.txt", "_assetsMap.txt", "notes.txt"})
        touch(logDir() + "/" + other, base.addDays(-100));
    // Startup runs the cleanup; ^log_ does not match the logApi_ names because A follows log.
    ZvLogger::initLogger();

    const QStringList left = QDir(logDir()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left.filter(QRegularExpression("^log_")).size(), 10);
    EXPECT_EQ(left.filter(QRegularExpression("^logApi_")).size(), 10);
    EXPECT_FALSE(left.contains("log_2025-01-10.txt"));
    EXPECT_FALSE(left.contains("logApi_2025-01-11.txt"));
    EXPECT_TRUE(left.contains("log_2025-01-12.txt"));
    for (const char *other : {"_deviceInfo.txt", "_directoryMap.txt", "_assetsMap.txt", "notes.txt"})
        EXPECT_TRUE(left.contains(other)) << other;
}

TEST_F(LoggerTest, FormatBytes)
{
    // Below 1024 the count keeps two decimals, zero and negatives give 0 B, and 1048575 shows as
    // 1024.00 KB because the unit is chosen from the raw count, which is under 1048576, and only
    // then rounded to two places.
    const std::vector<std::pair<qint64, QString>> cases = {{0, "0 B"},           {-5, "0 B"},
                                                           {1023, "1023.00 B"},  {1024, "1.00 KB"},
                                                           {1536, "1.50 KB"},    {1048575, "1024.00 KB"},
                                                           {1048576, "1.00 MB"}, {1073741824, "1.00 GB"}};
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(ZvLogger::formatBytes(bytes), text) << bytes;
}

TEST_F(LoggerTest, LiveConsoleEchoesOnlyWhileEnabled)
{
    // The flag is read at each line, so switching it on mid-test changes what is echoed from then
    // on.
    ZvLogger::log("quiet");
    EXPECT_TRUE(echoed.isEmpty());
    KorvelGlobal::instance()->setIsLiveLogConsoleEnabled(true);
    ZvLogger::log("loud", {{"k", "v"}});
    ZvLogger::logApi("api\n\n");
    ASSERT_EQ(echoed.size(), 2);
    // The echo drops trailing line breaks: the general line loses its final newline and the API
    // line both of its own.
    EXPECT_EQ(echoed[0], "{2025-03-01T09:04:05.123456} {Korvel Logger} ===> loud\n k: v");
    EXPECT_EQ(echoed[1], "api");
    KorvelGlobal::instance()->setIsLiveLogConsoleEnabled(false);
}

TEST_F(LoggerTest, ShareLogsEncryptsEveryEntryAndRefusesWithoutAPassword)
{
    ZvLogger::log("secretless line");
    QDir().mkpath(logDir() + "/sub");
    touch(logDir() + "/sub/extra.txt", QDateTime::currentDateTime());

    const QString archive = home.dataHome() + "/korvel/korvel_log.zip";
    // With no archive password stored, sharing fails and leaves no archive behind.
    const Result<QString> refused = ZvLogger::shareLogs();
    ASSERT_TRUE(refused.isFailure());
    EXPECT_FALSE(QFile::exists(archive));

    KorvelPreference::store().setString("logArchivePassword", "Abc123Def456Ghi789Jkl0Mno");
    const Result<QString> made = ZvLogger::shareLogs();
    ASSERT_TRUE(made.isOk()) << made.failure().message().toStdString();
    EXPECT_EQ(made.value(), archive);

    int err = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(zip, nullptr);
    zip_stat_t st;
    // Entries keep the folder layout under a log/ prefix, the subfolder included, and each one is
    // AES-256 encrypted.
    ASSERT_EQ(zip_stat(zip, "log/log_2025-03-01.txt", 0, &st), 0);
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
    ASSERT_EQ(zip_stat(zip, "log/sub/extra.txt", 0, &st), 0);
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);

    EXPECT_EQ(zip_fopen_encrypted(zip, "log/log_2025-03-01.txt", 0, "wrong-password-0000000000"), nullptr);
    zip_file_t *f = zip_fopen_encrypted(zip, "log/log_2025-03-01.txt", 0, "Abc123Def456Ghi789Jkl0Mno");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    // Reads at most 511 bytes so the zeroed buffer keeps a terminator.
    const zip_int64_t n = zip_fread(f, buf, sizeof buf - 1);
    zip_fclose(f);
    zip_close(zip);
    EXPECT_TRUE(QString::fromUtf8(buf, int(n)).contains("secretless line"));
}

} // namespace
