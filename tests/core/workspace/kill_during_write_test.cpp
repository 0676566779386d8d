// A real process killed with SIGKILL in the middle of a group save, a server backup, a restore from
// the server and a sync, at moments drawn from a seeded generator; after each kill the workspace
// is mounted again as the next start mounts it, and must be whole: every group with all its
// cheques or absent, no uuid twice, every image file a live Media row's and every live row's file
// present, a restore either wholly done or not at all, and a sync that completes on the next try
// with the server agreeing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <random>

#include "backup/backup_handler.h"
#include "preferences/korvel_preference.h"
#include "support/fake_backend.h"
#include "support/fake_backup.h"
#include "support/fake_datastore.h"
#include "support/kill_worker/kill_steps.h"
#include "support/temp_home.h"
#include "workspace/backup_archive.h"
#include "workspace_test_support.h"
#include "zip_fixture.h"

namespace korvel::test {
namespace {

// KORVEL_KILL_SEED replays a run; the seed is printed with every failure.
unsigned seedFor(unsigned fallback)
{
    bool ok = false;
    const unsigned fromEnv = qEnvironmentVariable("KORVEL_KILL_SEED").toUInt(&ok);
    return ok ? fromEnv : fallback;
}

QStringList column(const std::shared_ptr<AppDatabase> &db, const QString &sql)
{
    QStringList out;
    for (const SqlRow &row : db->select(sql))
        out << row.text(u"v");
    out.sort();
    return out;
}

class KillDuringWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        WorkspaceManager::hooks() = {};
        ASSERT_TRUE(backend.start());
        datastore.allowTeam(kill::team, kill::token);
    }
    void TearDown() override
    {
        WorkspaceManager::release();
        QCoreApplication::processEvents();
    }

    // Starts the worker, lets it commit `steps` progress lines, waits `delayUs` more while the fake
    // backend keeps answering (or, given `killWhen`, until that holds, `delayUs` at most), and kills
    // it. Returns the progress lines seen.
    QStringList runAndKill(const QStringList &args, int steps, int delayUs, const std::function<bool()> &killWhen = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the account's token goes to its file
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList lines;
        QByteArray pending;
        auto readLines = [&] {
            pending += worker.readAllStandardOutput();
            for (qsizetype at = pending.indexOf('\n'); at >= 0; at = pending.indexOf('\n')) {
                lines << QString::fromUtf8(pending.left(at));
                pending.remove(0, at + 1);
            }
        };
        QObject::connect(&worker, &QProcess::readyReadStandardOutput, readLines);
        worker.start(QStringLiteral(KORVEL_KILL_WORKER), args);
        if (!worker.waitForStarted(10000)) {
            ADD_FAILURE() << "the worker did not start";
            return lines;
        }
        auto progress = [&] { return int(lines.size()) - (lines.contains(QStringLiteral("mounted")) ? 1 : 0); };
        const bool reached = QTest::qWaitFor(
            [&] { return progress() >= steps || worker.state() != QProcess::Running; }, 30000);
        QElapsedTimer waited;
        waited.start();
        while (waited.nsecsElapsed() / 1000 < delayUs && worker.state() == QProcess::Running && !(killWhen && killWhen()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const bool wasRunning = worker.state() == QProcess::Running;
        if (wasRunning)
            ::kill(pid_t(worker.processId()), SIGKILL);
        worker.waitForFinished(10000);
        readLines();
        EXPECT_TRUE(reached && wasRunning) << "the worker ended by itself: " << lines.join('\n').toStdString()
                                           << worker.readAllStandardError().toStdString();
        lines.removeAll(QStringLiteral("mounted"));
        return lines;
    }

    // Mounts the workspace as the next start does.
    void mount() { await(WorkspaceManager::bootstrapApp()); }
    void unmount()
    {
        WorkspaceManager::release();
        QCoreApplication::processEvents();
    }

    // The mounted workspace is whole. Returns its cheque groups' uuids.
    QStringList expectIntact()
    {
        const auto db = AppDatabase::appDB();
        EXPECT_EQ(db->select("PRAGMA integrity_check").at(0).text(u"integrity_check"), "ok");
        for (const SqlRow &row : db->select("SELECT g.\"uuid\" AS v, COUNT(d.\"uuid\") AS n FROM \"CheckGroups\" g "
                                            "LEFT JOIN \"CheckDetails\" d ON d.\"check_group_id\" = g.\"uuid\" GROUP BY g.\"uuid\""))
            EXPECT_EQ(row.integer(u"n"), kill::chequesPerGroup) << "group " << row.text(u"v").toStdString();
        EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM \"CheckDetails\" WHERE \"check_group_id\" NOT IN "
                             "(SELECT \"uuid\" FROM \"CheckGroups\")").at(0).integer(u"n"), 0);
        for (const char *table : {"CheckGroups", "CheckDetails", "Media"}) {
            const SqlRow counts = db->select(QStringLiteral("SELECT COUNT(*) AS n, COUNT(DISTINCT \"uuid\") AS d FROM \"%1\"")
                                                 .arg(QLatin1String(table))).at(0);
            EXPECT_EQ(counts.integer(u"n"), counts.integer(u"d")) << table;
        }
        // Each save names its group after the count before it: a group saved twice shows up here.
        const SqlRow names = db->select("SELECT COUNT(*) AS n, COUNT(DISTINCT \"name\") AS d FROM \"CheckGroups\"").at(0);
        EXPECT_EQ(names.integer(u"n"), names.integer(u"d"));

        const QString images = *AppDatabase::workspaceMediaDir();
        QStringList files = QDir(images).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QStringList rowFiles;
        for (const QString &path : column(db, "SELECT \"file_path\" AS v FROM \"Media\" WHERE \"is_deleted\" = 0"))
            rowFiles << QFileInfo(path).fileName();
        rowFiles.sort();
        EXPECT_EQ(files.join(' ').toStdString(), rowFiles.join(' ').toStdString()) << "files, then the live Media rows' files";
        // Every picture is a group's, and every group's picture is there.
        EXPECT_EQ(column(db, "SELECT \"uuid\" AS v FROM \"Media\"").join(' ').toStdString(),
                  column(db, "SELECT \"media_id\" AS v FROM \"CheckGroups\" WHERE \"media_id\" <> ''").join(' ').toStdString());
        return column(db, "SELECT \"uuid\" AS v FROM \"CheckGroups\"");
    }

    // Syncs the mounted workspace as the application does and expects the run to succeed with
    // every table's checksum agreeing with the server's.
    void syncToTheEnd()
    {
        kill::SyncStack stack(backend.baseUrl());
        DataSyncOptions options;
        options.bypassCooldown = true;
        const auto report = awaitTask(stack.repository->syncAll(options));
        ASSERT_TRUE(report);
        ASSERT_TRUE(report->success()) << report->details().toStdString();
        for (const TableSyncStat &table : report->result.tables)
            EXPECT_TRUE(table.checksumOk) << table.table.toStdString();
    }

    // Every Media row has its url, and the server holds a file under the row's key with the row's
    // own file name. Returns the rows' file names in order.
    QStringList expectPicturesOnTheServer()
    {
        const auto db = AppDatabase::appDB();
        EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM \"Media\" WHERE \"url\" = ''").at(0).integer(u"n"), 0);
        QStringList names;
        for (const SqlRow &row : db->select("SELECT \"uuid\", \"file_path\", \"hollbex_media_key\" FROM \"Media\"")) {
            names << QFileInfo(row.text(u"file_path")).fileName();
            EXPECT_EQ(datastore.mediaFileName(row.text(u"hollbex_media_key")), names.last()) << row.text(u"uuid").toStdString();
        }
        names.sort();
        return names;
    }

    // Kills the worker `kills` times at drawn moments, checking the workspace after each.
    template <typename Check>
    void killRepeatedly(const QStringList &args, int kills, int maxSteps, int maxDelayUs, unsigned seed, Check check)
    {
        std::mt19937 random(seedFor(seed));
        SCOPED_TRACE("KORVEL_KILL_SEED=" + std::to_string(seedFor(seed)));
        for (int k = 0; k < kills && !HasFailure(); ++k) {
            const int steps = std::uniform_int_distribution<int>(0, maxSteps)(random);
            const int delayUs = std::uniform_int_distribution<int>(0, maxDelayUs)(random);
            SCOPED_TRACE(QStringLiteral("kill %1 after %2 steps and %3 us").arg(k).arg(steps).arg(delayUs).toStdString());
            unmount();
            const QStringList lines = runAndKill(args, steps, delayUs);
            mount();
            check(lines);
        }
    }

    TempHome home;
    FakeBackend backend;
    FakeDatastore datastore{backend};
    FakeBackup backup{backend};
};

TEST_F(KillDuringWriteTest, AGroupSaveIsWholeOrAbsentWithItsPicture)
{
    mount();
    int saved = 0;
    killRepeatedly({"save", backend.baseUrl()}, 8, 6, 3000, 101, [&](const QStringList &lines) {
        const QStringList groups = expectIntact();
        saved += int(lines.size());
        // A group reported saved is there; the one being saved at the kill may be too.
        EXPECT_GE(groups.size(), saved);
        EXPECT_LE(groups.size(), saved + 1);
        saved = int(groups.size());
    });
}

TEST_F(KillDuringWriteTest, AServerBackupLeavesTheWorkspaceWholeAndOnlyWholeArchivesOnTheServer)
{
    mount();
    killRepeatedly({"backup", backend.baseUrl()}, 5, 4, 20000, 202, [](const QStringList &) { });
    expectIntact();
    ASSERT_FALSE(backup.files().empty());
    QTemporaryDir scratch;
    for (const FakeBackup::StoredFile &file : backup.files()) {
        SCOPED_TRACE(file.name.toStdString());
        const QString path = scratch.filePath(file.name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
        out.close();
        const StagedBackup staged = BackupArchive::stage(path, scratch.filePath("staged-" + file.name));
        ASSERT_FALSE(staged.database.isEmpty());
        BackupArchive::checkDatabase(staged.database);
        SQLite::Database db(staged.database.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM \"CheckDetails\"").getInt(),
                  kill::chequesPerGroup * db.execAndGet("SELECT COUNT(*) FROM \"CheckGroups\"").getInt());
    }
}

TEST_F(KillDuringWriteTest, ARestoreFromTheServerIsTheOldWorkspaceOrTheBackupNeverAMix)
{
    mount();
    QTemporaryDir scratch;
    const QString picture = kill::writePicture(scratch.filePath("picked.png"), 7);
    int index = 0;
    // Two backups with their pictures, and a workspace that has moved on since.
    auto archiveNow = [&](const QString &name) {
        const QString folder = scratch.filePath(name + "-parts");
        QDir().mkpath(folder);
        const QString database = BackupHandler::snapshotDatabase(folder);
        ZipEntries pictures;
        const QDir images(*AppDatabase::workspaceMediaDir());
        for (const QString &file : images.entryList(QDir::Files)) {
            QFile f(images.filePath(file));
            f.open(QIODevice::ReadOnly);
            pictures.emplace_back(file, f.readAll());
        }
        QFile db(database);
        db.open(QIODevice::ReadOnly);
        const QByteArray bytes = zipBytes(scratch.filePath(name), {{"KorveleCheck2.db", db.readAll()},
                                                                  {"images.zip", zipBytes(folder + "/images.zip", pictures)}});
        backup.addFile(name, bytes);
        return expectIntact();
    };
    for (; index < 2; ++index)
        kill::saveChequeGroup(index, picture);
    const QStringList a = archiveNow("Backup_20260101-10-00-00_linux.zip");
    for (; index < 4; ++index)
        kill::saveChequeGroup(index, picture);
    const QStringList b = archiveNow("Backup_20260102-10-00-00_linux.zip");
    kill::saveChequeGroup(index++, picture);
    const QStringList before = expectIntact();

    QSet<QString> seen;
    killRepeatedly({"restore", backend.baseUrl(), "Backup_20260101-10-00-00_linux.zip", "Backup_20260102-10-00-00_linux.zip"},
                   8, 3, 60000, 303, [&](const QStringList &) {
                       const QStringList groups = expectIntact();
                       EXPECT_TRUE(groups == before || groups == a || groups == b) << groups.join(", ").toStdString();
                       seen << groups.join(',');
                       // Nothing of the interrupted swap stays beside the workspace's own files.
                       QStringList entries = QDir(AppDatabase::dbFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                       entries.removeAll("KorveleCheck2.db");
                       entries.removeAll("images");
                       for (const char *journal : {"KorveleCheck2.db-journal", "KorveleCheck2.db-wal", "KorveleCheck2.db-shm"})
                           entries.removeAll(journal);
                       EXPECT_TRUE(entries.isEmpty()) << entries.join(", ").toStdString();
                   });
    // Restores did land between the kills. Which states the kills caught depends on the machine's
    // speed (a fast worker often finishes both restores first), so only that one was seen is asked.
    EXPECT_TRUE(seen.contains(a.join(',')) || seen.contains(b.join(','))) << QStringList(seen.values()).join(" | ").toStdString();
}

TEST_F(KillDuringWriteTest, AKilledSyncCompletesOnTheNextRunWithTheServerAgreeing)
{
    mount();
    const int kills = 6;
    killRepeatedly({"sync", backend.baseUrl()}, kills, 5, 20000, 404, [](const QStringList &) { });
    const QStringList groups = expectIntact();
    ASSERT_NO_FATAL_FAILURE(syncToTheEnd());

    const auto db = AppDatabase::appDB();
    for (const char *table : {"CheckGroups", "CheckDetails", "Media"}) {
        const qint64 local = db->select(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(QLatin1String(table))).at(0).integer(u"n");
        EXPECT_EQ(datastore.rowCount(kill::team, QLatin1String(table)), local) << table;
        EXPECT_EQ(db->select(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\" WHERE \"sync_ver\" = 0")
                                 .arg(QLatin1String(table))).at(0).integer(u"n"), 0) << table;
    }
    EXPECT_EQ(groups.size(), datastore.rowCount(kill::team, "CheckGroups"));
    // Every picture reached the server. A kill that lands after the media store kept an upload but
    // before the answer's key and url were written to the Media row leaves that row waiting, and the
    // next run uploads the picture again. The store gives every upload a key of its own and cannot
    // be asked for a picture it already holds, so the first copy stays there with no row naming it:
    // one more file of a picture the server has, nothing lost or changed. Uploads go one at a time,
    // so each kill leaves one such copy at most.
    const QStringList pictures = expectPicturesOnTheServer();
    QStringList stored = datastore.mediaFileNames();
    EXPECT_GE(stored.size(), pictures.size());
    EXPECT_LE(stored.size(), pictures.size() + kills) << stored.join(' ').toStdString();
    stored.removeDuplicates();
    EXPECT_EQ(stored.join(' ').toStdString(), pictures.join(' ').toStdString()) << "the server's files, then the Media rows'";
}

TEST_F(KillDuringWriteTest, AnUploadCutOffBeforeItsAnswerWasStoredIsMadeAgainAndTheFirstCopyStaysUnnamed)
{
    mount();
    unmount();
    // The media store keeps the picture of the group the worker saves, and the worker is killed
    // while the answer is still on its way.
    backend.delayAnswers(FakeDatastore::mediaPath + "/upload", 60000);
    runAndKill({"sync", backend.baseUrl()}, 1, 10000000, [&] { return datastore.uploads() > 0; });
    backend.clearSwitches();
    ASSERT_EQ(datastore.uploads(), 1);
    mount();
    expectIntact();
    EXPECT_EQ(column(AppDatabase::appDB(), "SELECT \"uuid\" AS v FROM \"Media\" WHERE \"url\" = ''").size(), 1);

    ASSERT_NO_FATAL_FAILURE(syncToTheEnd());
    const QStringList pictures = expectPicturesOnTheServer();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(datastore.uploads(), 2);
    EXPECT_EQ(datastore.mediaFileNames(), QStringList({pictures.at(0), pictures.at(0)}));
}

} // namespace
} // namespace korvel::test
