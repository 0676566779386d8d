// Restoring a workspace from a server backup: a backup made here, restored into a fresh data
// folder with every row and image; images the archive does not carry are kept, an image that
// cannot be fetched is a warning, and a broken archive leaves the workspace as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include "backup/backup_handler.h"
#include "backup/server_backup_restore.h"
#include "backup_test_support.h"

using namespace korvel;
using namespace korvel::test;

namespace {

class ServerBackupRestoreTest : public BackupFixture {
protected:
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Starts over on another computer: a new data folder and a freshly booted workspace.
    void moveToFreshDataFolder()
    {
        WorkspaceManager::release();
        QCoreApplication::processEvents();
        fresh.emplace();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        useBackend(backend.baseUrl());
        boot();
        setToken(token);
    }
    std::optional<TempHome> fresh;
};

TEST_F(ServerBackupRestoreTest, BackupRestoresIntoAFreshDataFolderWithEveryRowAndImage)
{
    const QString groupId = newId();
    addGroupWithCheque(groupId, 125000);
    addGroupWithCheque(newId(), 9);
    const QString url = serveImage("receipt.jpg", "JPEG-receipt");
    addMedia(url, imagesDir() + "/receipt.jpg");
    addMedia(serveImage("unattached.jpg", "x"), std::nullopt); // a row without a file gets nothing
    // The user keeps entering groups while the backup runs.
    int written = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        addGroupWithCheque(newId(), 1);
        ++written;
    });
    writer.start(0);
    await(BackupHandler::instance().runManualBackup());
    writer.stop();
    ASSERT_EQ(fake.files().size(), 1u);
    const QString archive = fake.files()[0].name;

    moveToFreshDataFolder();
    ASSERT_EQ(rowCount("CheckGroups"), 0);
    const RestoreReport report = await(ServerBackupRestore::restore(archive));
    EXPECT_TRUE(report.imageWarnings.isEmpty()) << report.imageWarnings.join("; ").toStdString();
    EXPECT_EQ(report.imagesDownloaded, 1);
    const qint64 groups = rowCount("CheckGroups");
    EXPECT_GE(groups, 2);
    EXPECT_LE(groups, 2 + written);
    EXPECT_EQ(rowCount("CheckDetails"), groups); // each group with its cheque
    EXPECT_EQ(rowCount("Media"), 2);
    const auto rows =
        AppDatabase::appDB()->select("SELECT CAST(price AS INTEGER) AS p FROM CheckDetails WHERE check_group_id = ?", {groupId});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0).integer(u"p"), 125000);
    EXPECT_EQ(readAll(imagesDir() + "/receipt.jpg"), "JPEG-receipt");
    EXPECT_EQ(QDir(imagesDir()).entryList(QDir::Files), QStringList{"receipt.jpg"});
    // The restored path points into this data folder.
    const auto media = AppDatabase::appDB()->select("SELECT file_path FROM Media WHERE file_path IS NOT NULL");
    EXPECT_EQ(QFileInfo(media.at(0).text(u"file_path")).absolutePath(), QFileInfo(imagesDir()).absoluteFilePath());
}

TEST_F(ServerBackupRestoreTest, KeptImagesSurviveAndAFailedImageIsOnlyAWarning)
{
    addGroupWithCheque(newId(), 1);
    addMedia(serveImage("fine.jpg", "new-fine"), imagesDir() + "/fine.jpg");
    addMedia(backend.baseUrl() + "/media/gone.jpg", imagesDir() + "/gone.jpg");
    addMedia("http://example.com/plain.jpg", imagesDir() + "/plain.jpg");
    await(BackupHandler::instance().runManualBackup());
    const QString archive = fake.files()[0].name;

    // Files of this workspace the archive knows nothing about, and an older copy of one it does.
    writeFile(imagesDir() + "/gone.jpg", "local-gone");
    writeFile(imagesDir() + "/other.png", "local-other");
    addGroupWithCheque(newId(), 2); // made after the backup: the restore drops it

    const RestoreReport report = await(ServerBackupRestore::restore(archive));
    EXPECT_EQ(rowCount("CheckGroups"), 1);
    EXPECT_EQ(report.imagesDownloaded, 1);
    ASSERT_EQ(report.imageWarnings.size(), 2) << report.imageWarnings.join("; ").toStdString();
    EXPECT_TRUE(report.imageWarnings[0].startsWith("gone.jpg: Exception: Download failed: "));
    EXPECT_TRUE(report.imageWarnings[1].startsWith("plain.jpg: Exception: Download failed: "));
    EXPECT_EQ(readAll(imagesDir() + "/fine.jpg"), "new-fine");
    EXPECT_EQ(readAll(imagesDir() + "/gone.jpg"), "local-gone"); // a failed download replaces nothing
    EXPECT_EQ(readAll(imagesDir() + "/other.png"), "local-other");
}

TEST_F(ServerBackupRestoreTest, BrokenArchiveOrFailedDownloadLeavesTheWorkspace)
{
    addGroupWithCheque(newId(), 1);
    fake.addFile("Backup_20260101-09-00-00_linux.zip", "this is not a zip", QStringLiteral("2026-01-01T05:30:00Z"));
    const QString broken = failureOf(ServerBackupRestore::restore("Backup_20260101-09-00-00_linux.zip"));
    EXPECT_TRUE(broken.startsWith("Exception: ")) << broken.toStdString();
    EXPECT_EQ(rowCount("CheckGroups"), 1);

    const QString missing = failureOf(ServerBackupRestore::restore("nope.zip"));
    EXPECT_TRUE(missing.startsWith("Exception: Download failed: file not found")) << missing.toStdString();
    EXPECT_EQ(rowCount("CheckGroups"), 1);
}

TEST_F(ServerBackupRestoreTest, ServerChosenNamesNeverLeaveThePrivateDownloadFolder)
{
    addGroupWithCheque(newId(), 1);
    await(BackupHandler::instance().runManualBackup());
    const QString planted = QDir::tempPath() + "/korvel-planted.zip";
    QFile::remove(planted);
    const FakeBackup::StoredFile stored = fake.files()[0];
    fake.addFile("../korvel-planted.zip", stored.bytes, QStringLiteral("2026-01-01T05:30:00Z"));
    await(ServerBackupRestore::restore("../korvel-planted.zip"));
    EXPECT_FALSE(QFile::exists(planted));
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + "/../korvel-planted.zip"));
    EXPECT_EQ(backend.requestsTo(FakeBackup::downloadPath).back().json()["fileName"], "../korvel-planted.zip");
    EXPECT_EQ(rowCount("CheckGroups"), 1);
}

} // namespace
