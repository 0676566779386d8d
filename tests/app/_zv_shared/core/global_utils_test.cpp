/*
 * Tests that saving a produced file into the Downloads folder of a temporary home copies it under
 * its base name, adds a counter before the last extension when that name is taken, and fails with
 * a log entry when a folder holds the name. The windowed variant is also expected to show a dialog
 * with the saved path and reveal the file through a replaceable hook. The fixture initialises
 * preferences before each test. It writes sources under a "produced" folder of the same home whose
 * Downloads folder and general log the checks read.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"

#include "_zv_shared/core/global_utils.h"
#include "preferences/korvel_preference.h"
#include "generated/l10n.h"
#include "support/fake_backend.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

class DownloadsTest : public ::testing::Test {
protected:
    // A failed preference initialisation stops the test here, before any file is produced or
    // saved.
    void SetUp() override { ASSERT_TRUE(KorvelPreference::initSP().isOk()); }
    // Creates any missing parent folders, writes the content (default "data") and returns the full
    // path; the QFile closes when it leaves scope, so the bytes are on disk before the caller
    // saves them.
    QString produce(const QString &relative, const QByteArray &content = "data")
    {
        const QString path = home.path() + "/produced/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QString downloads() const { return home.path() + "/Downloads"; }
    QString generalLog() const { return home.generalLog(); }

    // Every path the fixture builds, including Downloads and the general log, is rooted in this
    // home.
    test::TempHome home;
};

TEST_F(DownloadsTest, TakenNamesGetACounterBeforeTheLastExtension)
{
    // Each name is saved once per expected entry, in order; for "archive.tar.gz" the counter goes
    // before the last extension only, giving "archive.tar(1).gz".
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"a.pdf", {"a.pdf", "a(1).pdf", "a(2).pdf"}},
        {"notes", {"notes", "notes(1)"}},
        {"archive.tar.gz", {"archive.tar.gz", "archive.tar(1).gz"}},
    };
    for (const auto &[name, expected] : cases) {
        // The content is the name itself, so each saved copy can be matched to the source it came
        // from.
        const QString source = produce(name, name.toUtf8());
        for (const QString &want : expected) {
            const Result<QString> r = GlobalUtils::saveInDownloadFolder(source);
            ASSERT_TRUE(r.isOk()) << r.failure().message().toStdString();
            EXPECT_EQ(r.value(), downloads() + "/" + want);
            QFile saved(r.value());
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), name.toUtf8());
        }
        EXPECT_TRUE(QFile::exists(source)); // copied, not moved
    }
    EXPECT_TRUE(generalLog().contains("[Export] file saved\n target: " + downloads() + "/a(2).pdf\n"));
    // Each copy was written under a temporary name and renamed into place: none is left behind.
    QStringList all;
    for (const auto &[name, expected] : cases)
        all << expected;
    all.sort();
    // Hidden entries are listed too, so any leftover temporary copy would make this list differ
    // from the seven expected names.
    QStringList listed = QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
    listed.sort();
    EXPECT_EQ(listed, all);
}

TEST_F(DownloadsTest, OnlyTheBaseNameIsUsedWhateverThePath)
{
    const QString source = produce("deep/../deep/report.xlsx");
    // The path still holds a ".." segment; only the base name "report.xlsx" may decide the target.
    const Result<QString> r = GlobalUtils::saveInDownloadFolder(home.path() + "/produced/deep/../deep/report.xlsx");
    ASSERT_TRUE(r.isOk());
    EXPECT_EQ(r.value(), downloads() + "/report.xlsx");
}

TEST_F(DownloadsTest, AFolderOfTheSameNameMakesTheSaveFailAndIsLogged)
{
    const QString source = produce("clash.txt");
    // A folder named like the file takes the target name, and the save is expected to fail rather
    // than pick a counter name.
    QDir().mkpath(downloads() + "/clash.txt");
    const Result<QString> r = GlobalUtils::saveInDownloadFolder(source);
    ASSERT_TRUE(r.isFailure());
    const QString log = generalLog();
    EXPECT_TRUE(log.contains("[ERROR][Export] saveInDownloadFolderInWindows failed\n cause: "));
    EXPECT_TRUE(log.contains(" source: " + source + "\n target: " + downloads() + "/clash.txt\n"));

    // A source that does not exist must also fail.
    EXPECT_TRUE(GlobalUtils::saveInDownloadFolder(home.path() + "/missing.bin").isFailure());
}

TEST_F(DownloadsTest, DialogShowsThePathAndOpensTheFolderOfTheSavedFile)
{
    S::load(QStringLiteral("en"));
    QWidget screen;
    screen.show();
    QString revealed;
    // The hook stands in for the file manager; returning false makes the reveal fail, so the "open
    // folder failed" warning can be checked below.
    GlobalUtils::setRevealInFileManager([&](const QString &p) {
        revealed = p;
        return false; // a file manager that cannot start
    });
    QString shownPath;
    int seen = 0;
    // The dialog is answered as soon as it shows, whenever that is.
    QTimer answer;
    // The dialog appears while the save task is awaited, so a 5 ms timer polls the open routes of
    // screen and stops once it has answered.
    answer.setInterval(5);
    QString secondButton;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (ModalRoute *route : ModalRoute::openRoutes(&screen))
            if (route->content()->objectName() == "downloadSavedDialog") {
                answer.stop();
                ++seen;
                EXPECT_EQ(route->kind(), ModalRoute::Kind::dialog) << "the kit's dialog, not a bare window";
                shownPath = route->content()->findChild<QLabel *>("savedPath")->text();
                secondButton = route->content()->findChild<SubmitCancelButtons *>()->cancelButton()->text();
                route->content()->findChild<QAbstractButton *>("openFileFolder")->click();
                return;
            }
    });
    answer.start();
    const auto r = test::awaitTask(GlobalUtils::saveInDownloadFolderInWindows(produce("x.csv"), &screen), 5000);
    // Cleared before any check can return, so no later save calls a lambda that captures this
    // test's locals.
    GlobalUtils::setRevealInFileManager({});
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->isOk());
    EXPECT_EQ(shownPath, downloads() + "/x.csv");
    EXPECT_EQ(secondButton, "Close") << "the file is saved already: nothing is left to cancel";
    EXPECT_EQ(revealed, downloads() + "/x.csv");
    EXPECT_TRUE(generalLog().contains("[WARN][Export] open folder failed"));

    // A screen that is gone gets no dialog; the file is saved all the same.
    QWidget hidden;
    // This widget was never shown, which is expected to suppress the dialog while the save itself
    // still succeeds.
    const auto quiet = test::awaitTask(GlobalUtils::saveInDownloadFolderInWindows(produce("y.csv"), &hidden), 2000);
    ASSERT_TRUE(quiet.has_value());
    EXPECT_TRUE(quiet->isOk());
}

} // namespace
