// The backup archive, the manual backup with its pruning, and the automatic schedule on an
// injected clock, against the fake backup store.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include "backup/backup_api_service.h"
#include "backup/backup_handler.h"
#include "backup_test_support.h"
#include "workspace/backup_archive.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Clock steps for the schedule cases, in milliseconds.
constexpr qint64 hourMs = 3600LL * 1000;
constexpr qint64 dayMs = 24 * hourMs;

// One archive member: its name, content, compression method and Unix permission bits.
struct ZipEntry {
    QString name;
    QByteArray bytes;
    int method = -1;
    quint32 mode = 0;
};

// Reads every entry of a zip with libzip. A file that cannot be opened gives an empty list.
std::vector<ZipEntry> readZip(const QString &path)
{
    std::vector<ZipEntry> out;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        ZipEntry e;
        e.name = QString::fromUtf8(st.name);
        e.method = st.comp_method;
        zip_uint8_t os = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &os, &attributes);
        // For archives made on Unix, the upper 16 bits of the external attributes hold the file
        // mode; only the permission bits are kept.
        e.mode = (attributes >> 16) & 0777;
        zip_file_t *f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        // The buffer is sized from the stat, so the whole entry is read in one call.
        e.bytes.resize(qsizetype(st.size));
        zip_fread(f, e.bytes.data(), st.size);
        zip_fclose(f);
        out.push_back(e);
    }
    zip_close(zip);
    return out;
}

// Rows of a database file read without the application's layers.
qint64 countRows(const QString &dbPath, const char *sql)
{
    // The database is opened read-only. The result is -1 when the query fails or returns no row.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Uses the process-wide BackupHandler instance. scratch holds archives and extracted databases.
class BackupHandlerTest : public BackupFixture {
protected:
    BackupHandler &handler = BackupHandler::instance();
    QTemporaryDir scratch;

    // The single database of an uploaded archive, written to a file.
    QString uploadedDatabase(const QString &archiveName)
    {
        // Returns empty when the archive is not stored or does not hold exactly one entry, so
        // callers can assert on the result.
        const FakeBackup::StoredFile *f = fake.file(archiveName);
        if (!f)
            return QString();
        const QString zipPath = scratch.filePath("got.zip");
        QFile out(zipPath);
        out.open(QIODevice::WriteOnly);
        out.write(f->bytes);
        out.close();
        const auto entries = readZip(zipPath);
        if (entries.size() != 1)
            return QString();
        const QString dbPath = scratch.filePath("got.db");
        QFile db(dbPath);
        db.open(QIODevice::WriteOnly);
        db.write(entries[0].bytes);
        return dbPath;
    }
    // Sets the stored period and the last backup time, then switches automatic backup on.
    void turnAutomaticOn(BackupPeriodEnum period, qint64 lastBackup)
    {
        auto *g = KorvelGlobal::instance();
        g->setBackupPeriod(period);
        g->setLastBackupDate(lastBackup);
        g->setIsAutoBackup(true);
    }
    // Counts every upload request the fake backend saw, failed ones included.
    size_t uploads() const { return backend.requestsTo(FakeBackup::uploadPath).size(); }
};

TEST_F(BackupHandlerTest, ArchiveHoldsOneConsistentDatabaseEntry)
{
    // One group with its cheque gives the archived database a row to count.
    addGroupWithCheque(newId(), 1000);
    const QString archive = await(handler.makeBackupArchive(scratch.path()));
    const QString name = QFileInfo(archive).fileName();
    EXPECT_TRUE(QRegularExpression("^Backup_\\d{8}-\\d{2}-\\d{2}-\\d{2}_linux\\.zip$").match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(name, "Backup_20260301-10-00-00_linux.zip"); // local time of the injected clock

    const auto entries = readZip(archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "KorveleCheck2.db");
    // The entry must be deflated and carry mode 0644.
    EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[0].mode, 0644u);
    const QString db = scratch.filePath("entry.db");
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(entries[0].bytes);
    f.close();
    // checkDatabase is expected to accept the extracted file.
    EXPECT_NO_THROW(BackupArchive::checkDatabase(db));
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM CheckGroups"), 1);
    // The work files stay in the caller's folder and only the archive is left there.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), (QStringList{name, "entry.db"}));
}

TEST_F(BackupHandlerTest, ManualBackupWhileRowsAreWrittenTakesWholeTransactions)
{
    for (int i = 0; i < 50; ++i)
        addGroupWithCheque(newId(), i);
    // A writer adding a group with its cheque on every turn of the event loop during the backup.
    int written = 0;
    // A zero-interval timer fires on each pass of the event loop, so its writes interleave with
    // the awaited backup.
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        addGroupWithCheque(newId(), 7);
        ++written;
    });
    writer.start(0);
    // uploadTime fixes the creation time the fake store reports for the archive.
    fake.uploadTime = [] { return QStringLiteral("2026-03-01T06:30:00Z"); };
    await(handler.runManualBackup());
    writer.stop();
    EXPECT_GT(written, 0);

    ASSERT_EQ(fake.files().size(), 1u);
    const QString db = uploadedDatabase(fake.files()[0].name);
    ASSERT_FALSE(db.isEmpty());
    const qint64 groups = countRows(db, "SELECT COUNT(*) FROM CheckGroups");
    EXPECT_GE(groups, 50);
    // The count is at least the 50 groups written before, and at most those plus every concurrent
    // write.
    EXPECT_LE(groups, 50 + written);
    // Every group came with its cheque: no transaction was caught half-way.
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM CheckDetails"), groups);
    // The time is recorded by the backup itself, with no screen involved.
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), clockMs);
    // The same clock time is expected both in the global object and in the stored preferences.
    EXPECT_EQ(Korveltems().lastBackupDate(), clockMs);
}

TEST_F(BackupHandlerTest, ManualBackupUploadsPendingImagesFirstAndFailsWithoutRecording)
{
    std::vector<QString> order;
    // The hook records how many uploads had happened when it ran. The value 0 shows the images
    // went before the archive.
    BackupHandler::setPendingImageUpload([&]() -> QCoro::Task<void> {
        order.push_back("images:" + QString::number(uploads()));
        co_return;
    });
    await(handler.runManualBackup());
    EXPECT_EQ(order, std::vector<QString>{"images:0"});
    EXPECT_EQ(uploads(), 1u);

    // A marker time, so the failing run below can be shown not to overwrite it.
    KorvelGlobal::instance()->setLastBackupDate(5);
    clockMs += dayMs;
    // One archive is already stored, so a quota of one rejects the second upload.
    fake.maxFileCount = 1;
    fake.uploadTime = [] { return QStringLiteral("2026-03-02T06:30:00Z"); };
    const QString text = failureOf(handler.runManualBackup());
    EXPECT_EQ(text, "Exception: backup quota is full");
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), 5);
    // The running flag is cleared even after a failure.
    EXPECT_FALSE(handler.isManualBackupRunning());
}

TEST_F(BackupHandlerTest, PruningKeepsTheNewestItCanDate)
{
    // Builds a listing entry. Without a server date it gets the current time, and hasServerDate
    // stays false.
    auto file = [](const QString &name, std::optional<QString> created) {
        BackupFileModel f;
        f.fileName = name;
        if (created) {
            f.createdAt = QDateTime::fromString(*created, Qt::ISODate);
            f.hasServerDate = true;
        } else {
            f.createdAt = QDateTime::currentDateTime();
        }
        return f;
    };
    std::vector<BackupFileModel> seven;
    for (int day = 1; day <= 7; ++day)
        seven.push_back(file(QString("d%1.zip").arg(day), QString("2026-02-0%1T08:00:00Z").arg(day)));
    // Swapping d1 and d5 shows that order comes from the dates, not from the position in the
    // listing.
    std::swap(seven[0], seven[4]); // the server's order is not the age order
    // Keeping 5 of 7 prunes the two oldest, newest first: d2 then d1.
    EXPECT_EQ(BackupHandler::filesToPrune(seven, 5), (QStringList{"d2.zip", "d1.zip"}));
    EXPECT_TRUE(BackupHandler::filesToPrune(seven, 10).isEmpty());
    // Keeping 1 of 7 prunes the other 6.
    EXPECT_EQ(BackupHandler::filesToPrune(seven, 1).size(), 6);

    // Without a server date an archive is dated by its name; a name without a stamp is left alone.
    std::vector<BackupFileModel> mixed = {
        file("Backup_20260101-09-00-00_windows.zip", std::nullopt), // oldest, by its name
        file("notes.zip", std::nullopt),                            // cannot be dated
        file("d5.zip", "2026-02-05T08:00:00Z"),
        file("Backup_20260210-09-00-00_linux.zip", std::nullopt),
    };
    // Three entries can be dated. The Linux archive's name stamp is the newest, so it is kept, and
    // the other two are pruned newest first. notes.zip is never listed.
    EXPECT_EQ(BackupHandler::filesToPrune(mixed, 1), (QStringList{"d5.zip", "Backup_20260101-09-00-00_windows.zip"}));
    // Keeping 3 covers all three datable entries, so nothing is pruned.
    EXPECT_TRUE(BackupHandler::filesToPrune(mixed, 3).isEmpty());
}

TEST_F(BackupHandlerTest, ManualBackupRemovesTheOldestBeyondTheKeptCountInOneRequest)
{
    for (int day = 1; day <= 6; ++day)
        fake.addFile(QString("Backup_2026020%1-08-00-00_linux.zip").arg(day), "old", QString("2026-02-0%1T08:00:00Z").arg(day));
    fake.addFile("keepsake.zip", "mine"); // listed without a date
    fake.uploadTime = [] { return QStringLiteral("2026-03-01T06:30:00Z"); };
    await(handler.runManualBackup());
    const auto deletes = backend.requestsTo(FakeBackup::deletePath);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(fake.fileNames(), (QStringList{"Backup_20260203-08-00-00_linux.zip", "Backup_20260204-08-00-00_linux.zip",
                                             "Backup_20260205-08-00-00_linux.zip", "Backup_20260206-08-00-00_linux.zip",
                                             "keepsake.zip", "Backup_20260301-10-00-00_linux.zip"}));

    // A refused removal is only logged: the backup still counts.
    backend.failWithHttpStatus(FakeBackup::deletePath, 500);
    // The clock moves on, so this run makes a new archive name and a new time.
    clockMs += hourMs;
    fake.uploadTime = [] { return QStringLiteral("2026-03-01T07:30:00Z"); };
    EXPECT_EQ(failureOrEmpty(handler.runManualBackup()), "");
    // The refused removal still leaves the new time recorded.
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), clockMs);
}

struct ScheduleCase {
    const char *name;
    BackupPeriodEnum period;
    qint64 sinceLastMs; // now minus the last backup; none made when negative and huge
    // When true, the last backup is stored as 0.
    bool neverMade;
    bool runs;
};

class AutomaticSchedule : public BackupHandlerTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(AutomaticSchedule, RunsOnlyWhenThePeriodHasPassed)
{
    const ScheduleCase c = GetParam();
    // A backup never made is stored as time 0.
    const qint64 last = c.neverMade ? 0 : clockMs - c.sinceLastMs;
    turnAutomaticOn(c.period, last);
    const auto outcome = await(handler.runAutomaticBackupIfDue());
    EXPECT_EQ(outcome.result, c.runs ? BackupHandler::AutoResult::succeeded : BackupHandler::AutoResult::notDue)
        << outcome.error.toStdString();
    EXPECT_EQ(uploads(), c.runs ? 1u : 0u);
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), c.runs ? clockMs : last);
    // The busy flag must be off again after every check.
    EXPECT_FALSE(KorvelGlobal::instance()->isBackingUp());
}

// Each case is named after its period and the time elapsed. A backup is due exactly at the
// period's length and not an hour before: 7 days weekly, 1 day daily, 30 days monthly. A last
// backup later than now is not due.
INSTANTIATE_TEST_SUITE_P(
    Periods, AutomaticSchedule,
    ::testing::Values(ScheduleCase{"never", BackupPeriodEnum::weekly, 0, true, true},
                      ScheduleCase{"weekly_6d23h", BackupPeriodEnum::weekly, 7 * dayMs - hourMs, false, false},
                      ScheduleCase{"weekly_7d", BackupPeriodEnum::weekly, 7 * dayMs, false, true},
                      ScheduleCase{"daily_23h", BackupPeriodEnum::daily, 23 * hourMs, false, false},
                      ScheduleCase{"daily_1d", BackupPeriodEnum::daily, dayMs, false, true},
                      ScheduleCase{"monthly_29d", BackupPeriodEnum::monthly, 29 * dayMs, false, false},
                      ScheduleCase{"monthly_30d", BackupPeriodEnum::monthly, 30 * dayMs, false, true},
                      ScheduleCase{"in_the_future", BackupPeriodEnum::daily, -3 * dayMs, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BackupHandlerTest, AutomaticBackupReadsTheStoredPeriod)
{
    turnAutomaticOn(BackupPeriodEnum::daily, clockMs - 2 * dayMs);
    // A monthly period stored by an earlier run of the application.
    Korveltems().setBackupPeriod(30);
    KorvelGlobal::instance()->reloadFromPreferences();
    EXPECT_EQ(KorvelGlobal::instance()->backupPeriod(), BackupPeriodEnum::monthly);
    EXPECT_EQ(await(handler.runAutomaticBackupIfDue()).result, BackupHandler::AutoResult::notDue);
    EXPECT_EQ(uploads(), 0u);
}

TEST_F(BackupHandlerTest, TwoChecksAtOnceMakeOneBackup)
{
    turnAutomaticOn(BackupPeriodEnum::daily, 0);
    // Records every change of the busy flag.
    QSignalSpy busy(KorvelGlobal::instance(), &KorvelGlobal::isBackingUpChanged);
    // Both tasks start before either is awaited, so the second finds the first still running.
    auto first = handler.runAutomaticBackupIfDue();
    auto second = handler.runAutomaticBackupIfDue();
    EXPECT_EQ(await(std::move(second)).result, BackupHandler::AutoResult::busy);
    EXPECT_EQ(await(std::move(first)).result, BackupHandler::AutoResult::succeeded);
    EXPECT_EQ(uploads(), 1u);
    // Exactly one true and then one false: the second check never toggled the flag.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());

    KorvelGlobal::instance()->setIsAutoBackup(false);
    KorvelGlobal::instance()->setLastBackupDate(0);
    // With automatic backup off, the result is off even though the last backup time is 0.
    EXPECT_EQ(await(handler.runAutomaticBackupIfDue()).result, BackupHandler::AutoResult::off);
}

TEST_F(BackupHandlerTest, FailedAutomaticBackupWaitsBeforeTheNextTry)
{
    turnAutomaticOn(BackupPeriodEnum::weekly, clockMs - 8 * dayMs);
    const qint64 last = KorvelGlobal::instance()->lastBackupDate();
    backend.failWithHttpStatus(FakeBackup::uploadPath, 503, "Unavailable");
    const auto failed = await(handler.runAutomaticBackupIfDue());
    EXPECT_EQ(failed.result, BackupHandler::AutoResult::failed);
    EXPECT_TRUE(failed.error.startsWith("Exception: Upload failed: server failure (")) << failed.error.toStdString();
    // A failed run leaves the last time unchanged, so the backup is still due.
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), last);
    EXPECT_FALSE(KorvelGlobal::instance()->isBackingUp());

    // Pages opened soon after do not try again.
    clockMs += 10 * 60 * 1000;
    // Ten minutes later is still inside the retry wait, so the check returns without uploading.
    EXPECT_EQ(await(handler.runAutomaticBackupIfDue()).result, BackupHandler::AutoResult::waitingAfterFailure);
    EXPECT_EQ(uploads(), 1u);

    backend.clearSwitches();
    // Adding automaticRetryDelayMs puts the clock past the retry wait, so a new try runs and
    // records the time.
    clockMs += BackupHandler::automaticRetryDelayMs;
    EXPECT_EQ(await(handler.runAutomaticBackupIfDue()).result, BackupHandler::AutoResult::succeeded);
    EXPECT_EQ(uploads(), 2u);
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), clockMs);
}

TEST_F(BackupHandlerTest, AutomaticCheckStandsAsideWhileAManualBackupRuns)
{
    turnAutomaticOn(BackupPeriodEnum::daily, 0);
    // Upload answers are delayed, so the manual backup is still running when the checks below
    // happen.
    backend.delayAnswers(FakeBackup::uploadPath, 200);
    auto manual = handler.runManualBackup();
    // Waits up to 5000 ms for the upload request to reach the fake backend, so the manual run is
    // known to be in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.requestsTo(FakeBackup::uploadPath).empty(); }, 5000));
    EXPECT_EQ(await(handler.runAutomaticBackupIfDue()).result, BackupHandler::AutoResult::busy);
    // A second manual backup is refused outright rather than queued.
    EXPECT_EQ(failureOf(handler.runManualBackup()), "Exception: A backup is already running");
    await(std::move(manual));
    EXPECT_EQ(uploads(), 1u);
}

} // namespace
