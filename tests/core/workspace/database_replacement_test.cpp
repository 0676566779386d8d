// Restoring the mounted workspace from a backup archive: real archives, real databases, and the
// workspace checked afterwards.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <functional>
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
    // The folder is emptied first, so a reused scratch folder such as s + "/src" yields a database
    // holding only this call's group.
    QDir(scratchDir).removeRecursively();
    {
        // The inner scope destroys the connection before the file is read below, so the bytes
        // returned are what it wrote.
        auto db = AppDatabase::forWorkspaceFolder(scratchDir);
        db->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES (?)", {uuid});
        db->close();
    }
    // The file takes the workspace's own database name, the same one expectNoLeftovers expects
    // beside the images folder.
    QFile f(scratchDir + "/KorveleCheck2.db");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A valid SQLite file built by hand: a version and a set of tables.
QByteArray sqliteFile(const QString &path, int version, const QStringList &tables)
{
    // Removing the file first keeps tables from an earlier call on the same path out of this one.
    QFile::remove(path);
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const QString &t : tables)
            db.exec(QStringLiteral("CREATE TABLE \"%1\" (\"uuid\" TEXT NOT NULL DEFAULT '' PRIMARY KEY)").arg(t).toStdString());
        // user_version is the schema version the restore checks, as the version 0, 2 and -1 cases
        // show.
        db.exec("PRAGMA user_version = " + std::to_string(version));
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The open result is not checked, so a missing file reads as an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A complete workspace database (the program's own schema and one group), then changed by `edit`
// with a raw connection.
QByteArray workspaceDatabase(const QString &scratchDir, const std::function<void(SQLite::Database &)> &edit)
{
    // The returned bytes are dropped; only the file left on disk at scratchDir matters, and edit
    // works on it.
    databaseWithGroup(scratchDir, "new");
    const QString path = scratchDir + "/KorveleCheck2.db";
    {
        // Opened without OPEN_CREATE, so the file must exist, which the line above guarantees.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // edit runs inside the scope, so its changes are closed and on disk before readAll.
        edit(db);
    }
    return readAll(path);
}

// The group tables exactly as the program creates them, and nothing else.
QByteArray groupTablesOnly(const QString &path, int version)
{
    QFile::remove(path);
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Only the four group tables are created, and with the program's own statements, so their
        // columns match; the version 0 case expects the remaining tables to be added when the
        // workspace opens.
        for (const SchemaEntity &entity : AppDatabase::allSchemaEntities())
            if (QStringList{"CheckGroups", "CheckDetails", "InvoiceGroups", "InvoiceDetails"}.contains(entity.name))
                db.exec(entity.createStatement.toStdString());
        db.exec("PRAGMA user_version = " + std::to_string(version));
    }
    return readAll(path);
}

// Rewrites the uncompressed size that the local and the central header give for every entry, so
// the archive lies about how far its entries inflate.
QByteArray withForgedSizes(QByteArray zip, quint32 claimed)
{
    // Writes claimed little-endian over four bytes; 1000 is 0x3E8, stored as E8 03 00 00.
    auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((claimed >> (8 * i)) & 0xFF);
    };
    // In a local file header the uncompressed size sits 22 bytes after the signature; the search
    // resumes 4 bytes on, past the signature just found.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        put(at + 22);
    // In a central directory header the same field sits 24 bytes after the signature.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        put(at + 24);
    return zip;
}

// Whatever of a file's permissions reaches other local users.
QFileDevice::Permissions forOthers(const QString &path)
{
    // Every group and other bit; an empty result means only the owner can reach the file.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                      | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFile::permissions(path) & others;
}

// A real 4×4 PNG, encoded in memory, so the restore can treat it as a decodable image.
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

// Reads the currently mounted database; sorting by uuid makes the lists comparable with fixed
// QStringLists.
QStringList groupUuids()
{
    QStringList uuids;
    for (const SqlRow &row : AppDatabase::appDB()->select("SELECT \"uuid\" FROM \"CheckGroups\" ORDER BY \"uuid\""))
        uuids << row.text(u"uuid");
    return uuids;
}

// Each test starts from a mounted workspace holding one group 'old' and one image keep.png, then
// restores from the archive path into the staging path.
class RestoreTest : public korvel::test::WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        manager = &boot();
        // expectUnchanged later compares the folder's name with the current workspace id, to show
        // the restore did not switch workspaces.
        folder = WorkspacePaths::workspaceDir(manager->current()->id);
        // The 'old' row tells the old database from any restored one.
        AppDatabase::appDB()->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES ('old')");
        // The write only succeeds if the images folder exists after boot; the ASSERT stops the
        // test otherwise.
        QFile keep(folder + "/images/keep.png");
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write(pngBytes());
        keep.close();
        // Nothing is created at the staging path here; the restore uses it, and expectNoLeftovers
        // requires it to be left empty.
        staging = scratch.path() + "/staging";
        // The archive is not written in SetUp, so a case that writes nothing restores a path that
        // does not exist.
        archive = scratch.path() + "/Backup_20260101-10-00-00_linux.zip";
    }

    // Only plain files, sorted by name; subfolders of images are not listed.
    QStringList images() const { return QDir(folder + "/images").entryList(QDir::Files, QDir::Name); }

    void expectUnchanged()
    {
        // ASSERT returns at once if nothing is mounted, since the queries below need a mounted
        // database.
        ASSERT_TRUE(AppDatabase::isMounted());
        EXPECT_EQ(groupUuids(), QStringList{"old"});
        EXPECT_EQ(images(), QStringList{"keep.png"});
        EXPECT_EQ(manager->current()->id, QFileInfo(folder).fileName());
        // The restore turns the operation log off while it swaps files (the first test sees it off
        // during teardown), so it must be back on afterwards.
        EXPECT_TRUE(AppDatabase::operationLogAllowed());
        expectNoLeftovers();
    }

    // Nothing of a restore stays behind: no staging folder, nothing kept aside or half moved in.
    void expectNoLeftovers()
    {
        // Hidden and system entries are included, so dot files and other hidden files left in
        // staging also fail the check.
        EXPECT_TRUE(QDir(staging).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System));
        QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        entries.sort();
        // Any extra name, such as a journal or a .previous or .restoring entry, breaks the
        // equality; the joined names are printed on failure.
        EXPECT_EQ(entries, (QStringList{"KorveleCheck2.db", "images"})) << entries.join(", ").toStdString();
    }

    QString restore(BackupArchiveLimits limits = {})
    {
        // Returns the restore's error text, or an empty string when it succeeded, as the tests
        // compare it.
        return korvel::test::failureOrEmpty(DatabaseReplacement::replaceDatabaseFile(archive, staging, limits));
    }

    WorkspaceManager *manager = nullptr;
    QString folder;
    // The scratch folder and everything in it is removed when the fixture is destroyed.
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
    // The hook runs while the old workspace is taken down; the flag starts true and is ANDed with
    // each call's state, so it ends false only if the hook ran with the log off every time.
    WorkspaceManager::hooks().removeSyncStatusService = [&] {
        logAllowedDuringTeardown = logAllowedDuringTeardown && AppDatabase::operationLogAllowed();
    };

    EXPECT_EQ(restore(), "");
    EXPECT_FALSE(logAllowedDuringTeardown);
    EXPECT_TRUE(AppDatabase::operationLogAllowed());
    EXPECT_EQ(groupUuids(), QStringList{"new"});
    EXPECT_EQ(images(), QStringList{"keep.png"});
    EXPECT_FALSE(QFile::exists(folder + "/KorveleCheck2.db-journal"));
    expectNoLeftovers();
}

TEST_F(RestoreTest, AnImageArchiveReplacesTheImagesFolderWithItsImagesOnly)
{
    // The nested archive holds an upper-case .JPG, an image in a subfolder and a text file; the
    // expected result keeps a.JPG and b.png by base name and drops notes.txt.
    const QByteArray nested = korvel::test::zipBytes(scratch.path() + "/nested.zip",
                                                     {{"a.JPG", pngBytes()}, {"sub/b.png", pngBytes()}, {"notes.txt", "x"}});
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", databaseWithGroup(scratch.path() + "/src", "new")},
                                     {"images.zip", nested}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{"new"});
    EXPECT_EQ(images(), (QStringList{"a.JPG", "b.png"}));
    expectNoLeftovers();
    // The restored files are the user's alone.
    for (const QString &path : {folder + "/KorveleCheck2.db", folder + "/images", folder + "/images/a.JPG"})
        EXPECT_EQ(forOthers(path), QFileDevice::Permissions{}) << path.toStdString();
}

TEST_F(RestoreTest, FoldersNamedLikeImagesAreNotTakenForTheImageArchive)
{
    // An "images/" folder entry and names that merely contain "images" are no image archive, so
    // keep.png stays, while the database is found by its base name inside backup_images/.
    korvel::test::writeZip(archive, {{"images/", ""},
                                     {"my_images/readme.txt", "x"},
                                     {"backup_images/KorveleCheck2.db", databaseWithGroup(scratch.path() + "/src", "new")}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{"new"});
    EXPECT_EQ(images(), QStringList{"keep.png"});
    expectNoLeftovers();
}

TEST_F(RestoreTest, ALargeArchiveIsUnpackedOffTheEventLoopWithTheWorkspaceStillMounted)
{
    // 48 MB of database entry that is not a database: unpacked, then refused by its header.
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", QByteArray(48 << 20, '\0')}});
    int ticks = 0;
    bool mountedWhileUnpacking = true;
    QTimer timer;
    // An interval of 0 fires on every pass of the event loop, so ticks counts the passes that
    // happen while restore() waits.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // The user can go on reading and writing the old workspace meanwhile.
        mountedWhileUnpacking = mountedWhileUnpacking && AppDatabase::isMounted() && groupUuids() == QStringList{"old"};
        // Stopping after the third tick stops the timer once the three ticks asked for below have
        // been seen.
        if (ticks > 2)
            timer.stop();
    });
    timer.start();
    const QString error = restore();
    EXPECT_TRUE(error.contains("not an SQLite database")) << error.toStdString();
    // At least three ticks means the restore returned to the event loop while unpacking instead of
    // blocking it.
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(mountedWhileUnpacking);
    expectUnchanged();
}

TEST_F(RestoreTest, ANewDatabaseThatCannotBeMountedGivesWayToTheOldOne)
{
    const QByteArray nested = korvel::test::zipBytes(scratch.path() + "/nested.zip", {{"a.png", pngBytes()}});
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", databaseWithGroup(scratch.path() + "/src", "new")},
                                     {"images.zip", nested}});
    // The first mount over the new files fails; the old ones must come back and mount.
    int mounts = 0;
    // The first mount, over the new files, throws; the second, over the old files put back,
    // succeeds, hence two mounts in all.
    WorkspaceManager::hooks().initSyncStatusService = [&]() -> QCoro::Task<void> {
        if (++mounts == 1)
            throw std::runtime_error("sync service refused the workspace");
        co_return;
    };
    const QString error = restore();
    EXPECT_TRUE(error.contains("sync service refused the workspace")) << error.toStdString();
    EXPECT_EQ(mounts, 2);
    expectUnchanged();
}

TEST_F(RestoreTest, TheLastDatabaseEntryWins)
{
    // Neither entry uses the workspace's file name and the second sits in a subfolder; the later
    // entry in the archive is the one restored.
    korvel::test::writeZip(archive, {{"first.db", databaseWithGroup(scratch.path() + "/a", "first")},
                                     {"nested/second.db", databaseWithGroup(scratch.path() + "/b", "second")}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{"second"});
}

TEST_F(RestoreTest, AVersionZeroDatabaseWithTheGroupTablesGetsTheRestAtOpening)
{
    // Only the group tables at version 0: accepted, and after opening, OperationLogs exists and
    // user_version reads 1.
    const QByteArray old = groupTablesOnly(scratch.path() + "/v0.db", 0);
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", old}});
    EXPECT_EQ(restore(), "");
    EXPECT_EQ(groupUuids(), QStringList{});
    EXPECT_NO_THROW(AppDatabase::appDB()->select("SELECT count(*) AS n FROM \"OperationLogs\""));
    EXPECT_EQ(AppDatabase::appDB()->select("PRAGMA user_version").at(0).integer(u"user_version"), 1);
}

// One failing case: name becomes the test name's suffix, make writes the archive from the archive
// path and the scratch folder, error is matched as a substring, limits default to the standard
// ones.
struct BadArchive {
    const char *name;
    std::function<void(const QString &archive, const QString &scratch)> make;
    const char *error; // a part of the reported error
    BackupArchiveLimits limits = {};
};

class RestoreFailureTest : public RestoreTest, public ::testing::WithParamInterface<BadArchive> {};

TEST_P(RestoreFailureTest, FailsClearlyAndLeavesTheWorkspaceAsItWas)
{
    // Each case builds its archive, restores with its own limits, and must fail with an error
    // starting "Exception: " and leave the old workspace as expectUnchanged describes.
    GetParam().make(archive, scratch.path());
    const QString error = restore(GetParam().limits);
    EXPECT_TRUE(error.startsWith("Exception: ")) << error.toStdString();
    EXPECT_TRUE(error.contains(GetParam().error)) << error.toStdString();
    expectUnchanged();
    // Nothing was written outside the staging folder.
    EXPECT_FALSE(QFile::exists(scratch.path() + "/evil.db"));
    // Staging is scratch/staging, so "../evil.db" would land in scratch and "../../evil.db" in
    // scratch's parent; both places are checked.
    EXPECT_FALSE(QFile::exists(QFileInfo(scratch.path()).path() + "/evil.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreFailureTest,
    ::testing::Values(
        BadArchive{"missingArchive", [](const QString &, const QString &) {}, "Backup archive not found"},
        BadArchive{"notAZip",
                   [](const QString &a, const QString &) {
                       // Text with no ZIP structure.
                       QFile f(a);
                       f.open(QIODevice::WriteOnly);
                       f.write("this is not a zip archive");
                   },
                   "not a readable ZIP archive"},
        BadArchive{"upperCaseExtension",
                   [](const QString &a, const QString &s) {
                       // The extension check tells case apart: backup.DB is not taken for a
                       // database.
                       korvel::test::writeZip(a, {{"backup.DB", databaseWithGroup(s + "/src", "new")}});
                   },
                   "No .db file found in the backup archive"},
        BadArchive{"noDatabase", [](const QString &a, const QString &) { korvel::test::writeZip(a, {{"readme.txt", "hi"}}); },
                   "No .db file found"},
        BadArchive{"databaseNotSqlite",
                   [](const QString &a, const QString &) {
                       // 4096 bytes of 'x' fail the SQLite header check.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", QByteArray(4096, 'x')}});
                   },
                   "not an SQLite database"},
        BadArchive{"databaseWithoutTables",
                   [](const QString &a, const QString &s) {
                       // A version 1 SQLite file whose only table is "Other".
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", sqliteFile(s + "/empty.db", 1, {"Other"})}});
                   },
                   "lacks the tables"},
        BadArchive{"versionOneMissingOperationLogs",
                   [](const QString &a, const QString &s) {
                       // Seven of the tables at version 1, without OperationLogs; the error must
                       // name the missing table.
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
                       // Everything after the first 1024 bytes is overwritten, so the SQLite
                       // header stays intact and the file passes the header check but fails the
                       // deeper checks.
                       for (qsizetype i = 1024; i < bytes.size(); ++i)
                           bytes[i] = char(0xA5);
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", bytes}});
                   },
                   "The backup's database"},
        BadArchive{"brokenImageArchive",
                   [](const QString &a, const QString &s) {
                       // The database is fine but images.zip is plain text.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", databaseWithGroup(s + "/src", "new")},
                                                  {"images.zip", "not a zip"}});
                   },
                   "The image archive is not a readable ZIP archive"},
        BadArchive{"traversalNamesOnly",
                   [](const QString &a, const QString &) {
                       // Names that safeBaseName reduces to evil.db, "" and ""; only the first is
                       // taken, and its 10 bytes fail the header check instead of landing outside
                       // staging.
                       korvel::test::writeZip(a, {{"../../evil.db", QByteArray(10, 'x')}, {"..", "x"}, {"a/..", "x"}});
                   },
                   "not an SQLite database"},
        BadArchive{"entryTooLarge",
                   [](const QString &a, const QString &s) {
                       // A real database checked against a 1024-byte limit.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", databaseWithGroup(s + "/src", "new")}});
                   },
                   "too large", BackupArchiveLimits{.maxDatabaseBytes = 1024}},
        BadArchive{"entryLyingAboutItsSize",
                   [](const QString &a, const QString &s) {
                       // 4 MiB of zeros whose headers claim 1000 bytes; with a 1 MiB limit the
                       // entry must still be refused, so the limit holds against bytes actually
                       // inflated, not the sizes the headers give.
                       const QByteArray zip = korvel::test::zipBytes(s + "/honest.zip",
                                                                     {{"KorveleCheck2.db", QByteArray(4 << 20, '\0')}});
                       QFile f(a);
                       f.open(QIODevice::WriteOnly);
                       f.write(withForgedSizes(zip, 1000));
                   },
                   "KorveleCheck2.db is too large", BackupArchiveLimits{.maxDatabaseBytes = 1 << 20}},
        BadArchive{"imageTooLarge",
                   [](const QString &a, const QString &s) {
                       // A 70 MiB image, refused under the default limits.
                       const QByteArray nested =
                           korvel::test::zipBytes(s + "/nested.zip", {{"big.png", QByteArray(70 << 20, 'p')}});
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", databaseWithGroup(s + "/src", "new")},
                                                  {"images.zip", nested}});
                   },
                   "big.png is too large"},
        BadArchive{"imagesAboveTheTotal",
                   [](const QString &a, const QString &s) {
                       ZipEntries many;
                       // Eight 1 MiB images, 8 MiB in all, are more than maxTotalBytes of 5 MiB,
                       // though each alone is below it.
                       for (int i = 0; i < 8; ++i)
                           many.push_back({QString("img%1.png").arg(i), QByteArray(1 << 20, char('a' + i))});
                       const QByteArray nested = korvel::test::zipBytes(s + "/nested.zip", many);
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", databaseWithGroup(s + "/src", "new")},
                                                  {"images.zip", nested}});
                   },
                   "expands beyond the size limit", BackupArchiveLimits{.maxTotalBytes = 5 << 20}},
        BadArchive{"versionTwo",
                   [](const QString &a, const QString &s) {
                       // The program's schema, marked as version 2.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", workspaceDatabase(s + "/src", [](SQLite::Database &db) {
                                                       db.exec("PRAGMA user_version = 2");
                                                   })}});
                   },
                   "schema version 2"},
        BadArchive{"versionMinusOne",
                   [](const QString &a, const QString &s) {
                       // The same schema, marked as version -1.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", workspaceDatabase(s + "/src", [](SQLite::Database &db) {
                                                       db.exec("PRAGMA user_version = -1");
                                                   })}});
                   },
                   "schema version -1"},
        BadArchive{"rightTablesOtherColumns",
                   [](const QString &a, const QString &s) {
                       const QString path = s + "/other.db";
                       QFile::remove(path);
                       {
                           SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                           // Every schema table is present, but each has only uuid and "something"
                           // columns, at version 1.
                           for (const SchemaEntity &entity : AppDatabase::allSchemaEntities())
                               db.exec(QStringLiteral("CREATE TABLE \"%1\" (\"uuid\" TEXT NOT NULL DEFAULT '' PRIMARY KEY, "
                                                      "\"something\" TEXT)")
                                           .arg(entity.name)
                                           .toStdString());
                           db.exec("PRAGMA user_version = 1");
                       }
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", readAll(path)}});
                   },
                   "columns differ"},
        BadArchive{"oneColumnMissing",
                   [](const QString &a, const QString &s) {
                       // A complete database with one column dropped from Media; the error must
                       // name that table.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", workspaceDatabase(s + "/src", [](SQLite::Database &db) {
                                                       db.exec("ALTER TABLE \"Media\" DROP COLUMN \"mime_type\"");
                                                   })}});
                   },
                   "columns differ from this version's: Media"},
        BadArchive{"indexThatDisagreesWithItsTable",
                   [](const QString &a, const QString &s) {
                       // quick_check passes this file; only integrity_check compares the index
                       // with the rows.
                       korvel::test::writeZip(a, {{"KorveleCheck2.db", workspaceDatabase(s + "/src", [](SQLite::Database &db) {
                                                       // Twenty rows: i = 0 gives name n0 and payee p40, i
                                                       // = 19 gives n19 and p21, so ordering by name and by
                                                       // payee differ.
                                                       for (int i = 0; i < 20; ++i)
                                                           db.exec(QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\", "
                                                                                  "\"name\", \"payee\") VALUES ('g%1', 'n%1', 'p%2')")
                                                                       .arg(i)
                                                                       .arg(40 - i)
                                                                       .toStdString());
                                                       // The index is filled in name order, then its stored
                                                       // definition is rewritten to payee through
                                                       // writable_schema, so its entries disagree with what
                                                       // its definition says.
                                                       db.exec("CREATE INDEX \"by_name\" ON \"CheckGroups\" (\"name\")");
                                                       db.exec("PRAGMA writable_schema = ON");
                                                       db.exec("UPDATE sqlite_master SET sql = 'CREATE INDEX \"by_name\" ON "
                                                               "\"CheckGroups\" (\"payee\")' WHERE name = 'by_name'");
                                                       // The ASSERT ends only this lambda; it shows that
                                                       // quick_check reports ok for this file.
                                                       ASSERT_EQ(db.execAndGet("PRAGMA quick_check").getString(), "ok");
                                                   })}});
                   },
                   "is damaged"},
        BadArchive{"tooManyEntries",
                   [](const QString &a, const QString &) {
                       ZipEntries many;
                       // Twelve entries against maxEntries = 10.
                       for (int i = 0; i < 12; ++i)
                           many.push_back({QString("f%1.txt").arg(i), "x"});
                       korvel::test::writeZip(a, many);
                   },
                   "too many entries", BackupArchiveLimits{.maxEntries = 10}}),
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

TEST_F(RestoreTest, ImagesLeftAsideByARestoreThatDiedMidSwapAreBackAtTheNextMount)
{
    // What a kill between moving the old images aside and moving the new ones in leaves.
    ASSERT_TRUE(QDir().rename(folder + "/images", folder + "/images.previous"));
    // A plain mount of the same workspace, with no restore, must move images.previous back.
    korvel::test::await(manager->mount(manager->current()->id));
    EXPECT_EQ(images(), QStringList{"keep.png"});
    EXPECT_FALSE(QFileInfo::exists(folder + "/images.previous"));
    EXPECT_EQ(groupUuids(), QStringList{"old"});
}

TEST_F(RestoreTest, ASwapKilledBeforeOrAfterTheDatabaseMovedIsUndoneOrCompletedAtTheNextMount)
{
    // Killed with the new images in place and the new database still under its incoming name:
    // the old workspace comes back whole.
    const QByteArray incoming = databaseWithGroup(scratch.path() + "/src", "new");
    // The ASSERT inside ends only the lambda when the file cannot be opened.
    auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString id = manager->current()->id;
    // Released so the workspace files can be changed while nothing holds them open.
    WorkspaceManager::release();
    // A hard link, or a copy where links fail, puts the old database under .previous while it also
    // keeps its own name.
    ASSERT_TRUE(QFile::link(folder + "/KorveleCheck2.db", folder + "/KorveleCheck2.db.previous")
                || QFile::copy(folder + "/KorveleCheck2.db", folder + "/KorveleCheck2.db.previous"));
    ASSERT_TRUE(QDir().rename(folder + "/images", folder + "/images.previous"));
    QDir().mkpath(folder + "/images");
    writeFile(folder + "/images/a.png", pngBytes());
    // The new database waits under its incoming name, so boot must treat the swap as unfinished
    // and bring the old state back.
    writeFile(folder + "/KorveleCheck2.db.restoring", incoming);
    manager = &boot();
    ASSERT_EQ(manager->current()->id, id);
    expectUnchanged();

    // Killed after the new database took its name: the swap is completed.
    WorkspaceManager::release();
    ASSERT_TRUE(QDir().rename(folder + "/images", folder + "/images.previous"));
    QDir().mkpath(folder + "/images");
    writeFile(folder + "/images/a.png", pngBytes());
    // Now the old database is moved aside and the new one holds the real name, so boot must finish
    // the swap: new group, new images, nothing left over.
    ASSERT_TRUE(QFile::rename(folder + "/KorveleCheck2.db", folder + "/KorveleCheck2.db.previous"));
    writeFile(folder + "/KorveleCheck2.db", incoming);
    manager = &boot();
    EXPECT_EQ(groupUuids(), QStringList{"new"});
    EXPECT_EQ(images(), QStringList{"a.png"});
    expectNoLeftovers();
}

TEST_F(RestoreTest, AStepOfTheSwapThatFailsPutsTheOldFilesBack)
{
    const QByteArray nested = korvel::test::zipBytes(scratch.path() + "/nested.zip", {{"a.png", pngBytes()}});
    korvel::test::writeZip(archive, {{"KorveleCheck2.db", databaseWithGroup(scratch.path() + "/src", "new")},
                                     {"images.zip", nested}});
    // Taken offline for the swap, the new images vanish: the database is swapped by then and the
    // old images are aside when their move fails.
    WorkspaceManager::hooks().removeSyncStatusService = [this] {
        QDir(folder + "/images.restoring").removeRecursively();
    };
    const QString error = restore();
    EXPECT_TRUE(error.contains("Cannot move")) << error.toStdString();
    expectUnchanged();
}

TEST_F(RestoreTest, AnEntryThatInflatesFarIsStreamedNotHeldInMemory)
{
    // A 96 MB entry of zeros, compressed from a sparse file so that making it costs no memory.
    const QString big = scratch.path() + "/big.db";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing without writing makes a sparse 96 MiB file of zeros.
        ASSERT_TRUE(f.resize(qint64(96) << 20));
    }
    {
        int code = 0;
        // ZIP_TRUNCATE replaces any archive already at the path.
        zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(zip, nullptr);
        // Offset 0 and length -1 take the whole file.
        zip_source_t *source = zip_source_file(zip, QFile::encodeName(big).constData(), 0, -1);
        const zip_int64_t index = zip_file_add(zip, "KorveleCheck2.db", source, 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        // zip_close writes the archive, reading the source file at that point.
        ASSERT_EQ(zip_close(zip), 0);
    }
    QFile::remove(big);
    // Zeros deflate to under 1 MiB, while the entry inflates to 96 MiB.
    ASSERT_LT(QFileInfo(archive).size(), qint64(1) << 20);

    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const QString error = restore();
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_TRUE(error.contains("not an SQLite database")) << error.toStdString();
    // The peak grew by far less than the entry (ru_maxrss is in kilobytes).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024);
    expectUnchanged();
}
