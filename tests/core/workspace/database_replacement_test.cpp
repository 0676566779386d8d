// Restoring the mounted workspace from a backup archive: real archives, real databases, and the
// workspace checked afterwards.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>

#include "workspace/database_replacement.h"
#include "workspace_test_support.h"
#include "zip_fixture.h"

using namespace korvel;
using korvel::test::ZipEntries;

namespace {

// A workspace database file holding one cheque group with the given uuid.
QByteArray databaseWithGroup(const QString &scratchDir, const QString &uuid)
{
    QDir(scratchDir).removeRecursively();
    {
        auto db = AppDatabase::forWorkspaceFolder(scratchDir);
        db->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES (?)", {uuid});
        db->close();
    }
    QFile f(scratchDir + "/KorveleCheck2.db");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A valid SQLite file built by hand: a version and a set of tables.
QByteArray sqliteFile(const QString &path, int version, const QStringList &tables)
{
    QFile::remove(path);
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const QString &t : tables)
            db.exec(QStringLiteral("CREATE TABLE \"%1\" (\"uuid\" TEXT NOT NULL DEFAULT '' PRIMARY KEY)").arg(t).toStdString());
        db.exec("PRAGMA user_version = " + std::to_string(version));
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList groupUuids()
{
    QStringList uuids;
    for (const SqlRow &row : AppDatabase::appDB()->select("SELECT \"uuid\" FROM \"CheckGroups\" ORDER BY \"uuid\""))
        uuids << row.text(u"uuid");
    return uuids;
}

class RestoreTest : public korvel::test::WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        manager = &boot();
        folder = WorkspacePaths::workspaceDir(manager->current()->id);
        AppDatabase::appDB()->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES ('old')");
        QFile keep(folder + "/images/keep.png");
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write(pngBytes());
        keep.close();
        staging = scratch.path() + "/staging";
        archive = scratch.path() + "/Backup_20260101-10-00-00_linux.zip";
    }

    QStringList images() const { return QDir(folder + "/images").entryList(QDir::Files, QDir::Name); }

    void expectUnchanged()
    {
        ASSERT_TRUE(AppDatabase::isMounted());
        EXPECT_EQ(groupUuids(), QStringList{"old"});
        EXPECT_EQ(images(), QStringList{"keep.png"});
        EXPECT_EQ(manager->current()->id, QFileInfo(folder).fileName());
        EXPECT_TRUE(AppDatabase::operationLogAllowed());
    }

    QString restore(BackupArchiveLimits limits = {})
    {
        return korvel::test::failureOrEmpty(DatabaseReplacement::replaceDatabaseFile(archive, staging, limits));
    }

    WorkspaceManager *manager = nullptr;
    QString folder;
    QTemporaryDir scratch;
    QString staging;
    QString archive;
};

} // namespace

TEST_F(RestoreTest, TheApplicationsOwnBackupReplacesTheDatabaseAndKeepsTheImages)
{
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", databaseWithGroup(scratch.path() + "/src", "new")}});
    // A journal left beside the old file must not be applied to the new one.
    QFile journal(folder + "/KorveleCheck2.db-journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("stale");
    journal.close();
    bool logAllowedDuringTeardown = true;
    WorkspaceManager::hooks().removeSyncStatusService = [&] {
        logAllowedDuringTeardown = logAllowedDuringTeardown && AppDatabase::operationLogAllowed();
    };

    EXPECT_EQ(restore(), "");
    EXPECT_FALSE(logAllowedDuringTeardown);
    EXPECT_TRUE(AppDatabase::operationLogAllowed());
    EXPECT_EQ(groupUuids(), QStringList{"new"});
    EXPECT_EQ(images(), QStringList{"keep.png"});
    EXPECT_FALSE(QFile::exists(folder + "/KorveleCheck2.db-journal"));
    EXPECT_FALSE(QFile::exists(folder + "/KorveleCheck2.db.restoring"));
}

TEST_F(RestoreTest, AnImageArchiveReplacesTheImagesFolderWithItsImagesOnly)
{
    const QByteArray nested = korvel::test::zipBytes(scratch.path() + "/nested.zip",
                                                     {{"a.JPG", pngBytes()}, {"sub/b.png", pngBytes()}, {"notes.txt", "x"}});
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", databaseWithGroup(scratch.path() + "/src", "new")},
                                     {"images.zip", nested}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{"new"});
    EXPECT_EQ(images(), (QStringList{"a.JPG", "b.png"}));
    EXPECT_FALSE(QDir(folder + "/images.previous").exists());
}

TEST_F(RestoreTest, TheLastDatabaseEntryWins)
{
    korvel::test::writeZip(archive, {{"first.db", databaseWithGroup(scratch.path() + "/a", "first")},
                                     {"nested/second.db", databaseWithGroup(scratch.path() + "/b", "second")}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{"second"});
}

TEST_F(RestoreTest, AVersionZeroDatabaseWithTheGroupTablesGetsTheRestAtOpening)
{
    const QByteArray old = sqliteFile(scratch.path() + "/v0.db", 0,
                                      {"CheckGroups", "CheckDetails", "InvoiceGroups", "InvoiceDetails"});
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", old}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{});
    EXPECT_NO_THROW(AppDatabase::appDB()->select("SELECT count(*) AS n FROM \"OperationLogs\""));
    EXPECT_EQ(AppDatabase::appDB()->select("PRAGMA user_version").at(0).integer(u"user_version"), 1);
}

struct BadArchive {
    const char *name;
    std::function<void(const QString &archive, const QString &scratch)> make;
    const char *error; // a part of the reported error
    BackupArchiveLimits limits = {};
};

class RestoreFailureTest : public RestoreTest, public ::testing::WithParamInterface<BadArchive> {};

TEST_P(RestoreFailureTest, FailsClearlyAndLeavesTheWorkspaceAsItWas)
{
    GetParam().make(archive, scratch.path());
    const QString error = restore(GetParam().limits);
    EXPECT_TRUE(error.startsWith("Exception: ")) << error.toStdString();
    EXPECT_TRUE(error.contains(GetParam().error)) << error.toStdString();
    expectUnchanged();
    // Nothing was written outside the staging folder.
    EXPECT_FALSE(QFile::exists(scratch.path() + "/evil.db"));
    EXPECT_FALSE(QFile::exists(QFileInfo(scratch.path()).path() + "/evil.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreFailureTest,
    ::testing::Values(
        BadArchive{"missingArchive", [](const QString &, const QString &) {}, "Backup archive not found"},
        BadArchive{"notAZip",
                   [](const QString &a, const QString &) {
                       QFile f(a);
                       f.open(QIODevice::WriteOnly);
                       f.write("this is not a zip archive");
                   },
                   "not a readable ZIP archive"},
        BadArchive{"upperCaseExtension",
                   [](const QString &a, const QString &s) {
                       korvel::test::writeZip(a, {{"backup.DB", databaseWithGroup(s + "/src", "new")}});
                   },
                   "No .db file found in the backup archive"},
        BadArchive{"noDatabase", [](const QString &a, const QString &) { korvel::test::writeZip(a, {{"readme.txt", "hi"}}); },
                   "No .db file found"},
        BadArchive{"databaseNotSqlite",
                   [](const QString &a, const QString &) {
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", QByteArray(4096, 'x')}});
                   },
                   "not an SQLite database"},
        BadArchive{"databaseWithoutTables",
                   [](const QString &a, const QString &s) {
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", sqliteFile(s + "/empty.db", 1, {"Other"})}});
                   },
                   "lacks the tables"},
        BadArchive{"versionOneMissingOperationLogs",
                   [](const QString &a, const QString &s) {
                       korvel::test::writeZip(
                           a, {{"KorveleCheck2.db",
                                sqliteFile(s + "/v1.db", 1,
                                           {"CheckGroups", "CheckDetails", "InvoiceGroups", "InvoiceDetails", "Media",
                                            "PrintConfig", "Notifications"})}});
                   },
                   "OperationLogs"},
        BadArchive{"damagedDatabase",
                   [](const QString &a, const QString &s) {
                       QByteArray bytes = databaseWithGroup(s + "/src", "new");
                       for (qsizetype i = 1024; i < bytes.size(); ++i)
                           bytes[i] = char(0xA5);
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", bytes}});
                   },
                   "The backup's database"},
        BadArchive{"brokenImageArchive",
                   [](const QString &a, const QString &s) {
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", databaseWithGroup(s + "/src", "new")},
                                                  {"images.zip", "not a zip"}});
                   },
                   "The image archive is not a readable ZIP archive"},
        BadArchive{"traversalNamesOnly",
                   [](const QString &a, const QString &) {
                       korvel::test::writeZip(a, {{"../../evil.db", QByteArray(10, 'x')}, {"..", "x"}, {"a/..", "x"}});
                   },
                   "not an SQLite database"},
        BadArchive{"entryTooLarge",
                   [](const QString &a, const QString &s) {
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", databaseWithGroup(s + "/src", "new")}});
                   },
                   "too large", BackupArchiveLimits{1 << 20, 1024, 1 << 20, 100}},
        BadArchive{"tooManyEntries",
                   [](const QString &a, const QString &) {
                       ZipEntries many;
                       for (int i = 0; i < 12; ++i)
                           many.push_back({QString("f%1.txt").arg(i), "x"});
                       korvel::test::writeZip(a, many);
                   },
                   "too many entries", BackupArchiveLimits{1 << 20, 1 << 20, 1 << 20, 10}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BackupArchiveTest, EntriesAreTakenByUsableBaseNamesOnly)
{
    const std::pair<const char *, const char *> cases[] = {
        {"KorveleCheck2.db", "KorveleCheck2.db"}, {"a/b/c.db", "c.db"}, {"..\\..\\x.db", "x.db"},
        {"../../evil.db", "evil.db"},             {"..", ""},            {"a/..", ""},
        {"a/.", ""},                               {"dir/", ""},          {"", ""},
    };
    for (const auto &[entry, base] : cases)
        EXPECT_EQ(BackupArchive::safeBaseName(entry), base) << entry;
}
