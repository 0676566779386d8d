// The older app's settings file normalised and applied, its database summarised and its backup
// unpacked, including the hostile inputs each must refuse.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <zip.h>

#include "global/korvel_global.h"
#include "java_stream_builder.h"
#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_backup_extractor.h"
#include "migration/utils/legacy_database_summary.h"
#include "migration/utils/legacy_migration_files.h"
#include "migration/utils/legacy_prefs_normalizer.h"
#include "migration/utils/shared_preferences_migration.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "settings/app_lock_secrets.h"
#include "settings/lock_secret_hash.h"
#include "support/fake_backend.h"
#include "support/await_result.h"
#include "support/temp_home.h"

using namespace korvel;
using korvel::test::awaitTask;

namespace {

// Writes the bytes to `name` inside `dir` and returns the full path. A failed open is only
// recorded as a test failure and the path is still returned, so the caller goes on to fail at its
// own check. QFile closes the file when `f` leaves scope, so the bytes are on disk before the path
// is used.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Streams the path into the failure message, so a missing output file names itself. When the open
// fails, the returned bytes are empty, and the comparison that follows reports the mismatch.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// An older database with the four tables (or the ones named) and some rows.
QString makeLegacyDatabase(const QString &path, bool withInvoiceDetails = true)
{
    // The handle starts as null and sqlite3_open fills it in. sqlite3_open creates the file when
    // it does not exist yet.
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The script gives T_Checks 2 rows, T_Checks_Details 3 rows and T_Invoices 1 row. The summary
    // test expects exactly these counts: 2, 3 and 1.
    QByteArray sql = "CREATE TABLE T_Checks(id INTEGER PRIMARY KEY, title TEXT);"
                     "CREATE TABLE T_Checks_Details(id INTEGER PRIMARY KEY, group_id INTEGER);"
                     "CREATE TABLE T_Invoices(id INTEGER PRIMARY KEY, title TEXT);"
                     "INSERT INTO T_Checks(title) VALUES ('Spring'),('Summer');"
                     "INSERT INTO T_Checks_Details(group_id) VALUES (1),(1),(2);"
                     "INSERT INTO T_Invoices(title) VALUES ('Shop');";
    // With the flag, T_Invoices_Details is added with 4 rows. Without it the table does not exist
    // at all, and the summary reports that as an absent count rather than a zero.
    if (withInvoiceDetails)
        sql += "CREATE TABLE T_Invoices_Details(id INTEGER PRIMARY KEY, group_id INTEGER);"
               "INSERT INTO T_Invoices_Details(group_id) VALUES (1),(1),(1),(1);";
    // sqlite3_exec runs every statement of the script in order. It is given no callback and no
    // error-message pointer, so only the return code is checked.
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // The handle is closed before returning, so the code under test opens the file on its own.
    sqlite3_close(db);
    return path;
}

QString makeZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries)
{
    int err = 0;
    // ZIP_TRUNCATE discards any archive already at `path`. This lets one test write z.zip several
    // times with different contents.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    // Entries are added in the given order. ZIP_FL_OVERWRITE lets a later entry with the same name
    // replace an earlier one.
    for (const auto &[name, data] : entries) {
        auto *copy = new QByteArray(data); // kept until zip_close has written it
        // The last argument 0 tells libzip not to free the buffer. The bytes are read only when
        // zip_close writes the archive, so each heap copy must outlive this loop.
        zip_source_t *src = zip_source_buffer(z, copy->constData(), zip_uint64_t(copy->size()), 0);
        zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    }
    // The archive is actually compressed and written inside zip_close. A nonzero result means the
    // file on disk is not a complete archive.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Wraps the entries in the same header and `map` element that the normaliser writes, so expected
// outputs compare as whole strings. With empty entries it gives a map with no children.
QString prefsXml(const QString &entries)
{
    return QStringLiteral("<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n") + entries +
           QStringLiteral("</map>\n");
}

} // namespace

// ---- normalising ----

TEST(LegacyPrefsNormalizer, KeepsTheTwelveKeysEscapedAndReadsBothForms)
{
    test::TempHome home;
    QTemporaryDir dir;
    // The input mixes three kept keys with an unknown key, an `int` element without a name, and a
    // string that holds a nested element. Only the three kept keys survive.
    const QString xml = writeFile(dir, QStringLiteral("prefs.xml"),
                                  QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n<map>\n"
                                                 "  <string name=\"APP_PIN\">1&lt;2&amp;3</string>\n"
                                                 "  <boolean name=\"DARK_THEME\" value=\"false\" />\n"
                                                 "  <string name=\"OTHER_KEY\">x</string>\n"
                                                 "  <int value=\"7\" />\n"
                                                 "  <string name=\"SETTLEMENT_TYPE\"><b>2</b></string>\n"
                                                 "</map>\n").toUtf8());
    // The ASSERT stops the test before `*out` is read when no output path came back.
    const auto out = awaitTask(normalizeLegacyPrefsFile(xml));
    ASSERT_TRUE(out);
    EXPECT_EQ(QFileInfo(*out).fileName(), QStringLiteral("legacy_prefs_filtered.xml"));
    // The boolean is rewritten as a string element holding "false". Escaped text is written back
    // escaped (&lt; and &amp;), and the nested `<b>2</b>` is flattened to its text, 2. Each entry
    // is indented by four spaces.
    EXPECT_EQ(QString::fromUtf8(readAll(*out)),
              prefsXml(QStringLiteral("    <string name=\"APP_PIN\">1&lt;2&amp;3</string>\n"
                                      "    <string name=\"DARK_THEME\">false</string>\n"
                                      "    <string name=\"SETTLEMENT_TYPE\">2</string>\n")));
    // Only the user may read it.
    EXPECT_EQ(QFile(*out).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The second input is a serialized map built with the stream builder instead of XML. The same
    // normalise call works out which form it was given.
    test::JavaStream s;
    // The map has two entries: a string value under INTEREST_PERCENT and a set value under
    // APP_VERSION.
    s.header().hashMapBegin(QStringLiteral("java.util.HashMap"), 2);
    s.string(QStringLiteral("INTEREST_PERCENT")).string(QStringLiteral("0.035"));
    s.string(QStringLiteral("APP_VERSION")).hashSet({QStringLiteral("5")});
    s.end();
    // The expected output holds only INTEREST_PERCENT, so the APP_VERSION entry with its set value
    // is left out of the filtered file.
    const auto fromStream = awaitTask(normalizeLegacyPrefsFile(writeFile(dir, QStringLiteral("prefs.bin"), s.data())));
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(QString::fromUtf8(readAll(*fromStream)),
              prefsXml(QStringLiteral("    <string name=\"INTEREST_PERCENT\">0.035</string>\n")));
}

TEST(LegacyPrefsNormalizer, RefusesMalformedAndOversizedFiles)
{
    test::TempHome home;
    QTemporaryDir dir;
    // Gives the message of the LegacyFormatException that was thrown, or "<accepted>" when none
    // was. Refusal and acceptance are then told apart by a single string comparison.
    const auto refusal = [&](const QByteArray &bytes) -> QString {
        try {
            test::awaitResult(normalizeLegacyPrefsFile(writeFile(dir, QStringLiteral("p"), bytes)));
        } catch (const LegacyFormatException &e) {
            return e.message();
        }
        return QStringLiteral("<accepted>");
    };
    // The expected message shows these three bytes are handed to the serialization reader, which
    // runs out of input.
    EXPECT_EQ(refusal(QByteArray("\xAC\xED\x00", 3)), QStringLiteral("Unexpected end of Java serialization stream"));
    EXPECT_TRUE(refusal("<").startsWith(QStringLiteral("Malformed settings XML"))); // one byte is read as XML
    EXPECT_TRUE(refusal("<map><string name='a'>x</map>").startsWith(QStringLiteral("Malformed settings XML")));
    // 2 MiB is 2,097,152 bytes of spaces. They are refused by size, with the size message rather
    // than an XML one.
    EXPECT_TRUE(refusal(QByteArray(2 * 1024 * 1024, ' ')).startsWith(QStringLiteral("File is larger than allowed")));
    // Without a "map" element the filtered file has no entries.
    EXPECT_EQ(refusal("<other><string name='APP_PIN'>1</string></other>"), QStringLiteral("<accepted>"));
}

// ---- applying ----

class SharedPreferencesMigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Members `home` and `dir` are constructed before SetUp runs, so initSP already works
        // inside this test's TempHome. reloadFromPreferences then makes the global instance match
        // the store before anything is applied.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->reloadFromPreferences();
    }
    test::TempHome home;
    QTemporaryDir dir;

    // Wraps the entries in a map document and writes it to f.xml, overwriting the file on each
    // call. It returns true only when the task produced a value and that value is true, so a
    // failed task and a refused file both read as false.
    bool apply(const QString &entries)
    {
        SharedPreferencesMigration migration;
        const auto applied = awaitTask(migration.applyFrom(writeFile(dir, QStringLiteral("f.xml"), prefsXml(entries).toUtf8())));
        return applied && *applied;
    }
};

TEST_F(SharedPreferencesMigrationTest, WritesEveryOldSettingToItsKey)
{
    // Eleven keys are given, all as string elements, which is the form the normaliser writes.
    ASSERT_TRUE(apply(QStringLiteral("<string name=\"TOTAL_CALCULATE_STAT\">SUM_WITH_PROFIT</string>"
                                     "<string name=\"SETTLEMENT_DURATION\">45</string>"
                                     "<string name=\"SETTLEMENT_TYPE\">2</string>"
                                     "<string name=\"CASH_TYPE_INDEX\">1</string>"
                                     "<string name=\"INTEREST_PERCENT\">0.035</string>"
                                     "<string name=\"RAS_ROUND_TYPE\">ROUND_UP</string>"
                                     "<string name=\"ARE_MONTHS_30_DAYS\">true</string>"
                                     "<string name=\"INSERT_SIGN_PLACE_IN_PDF\">true</string>"
                                     "<string name=\"AUTO_SHOW_CALCULATOR_AND_DATE_PICKER\">true</string>"
                                     "<string name=\"DARK_THEME\">true</string>"
                                     "<string name=\"APP_PIN\">4821</string>")));
    const Korveltems k;
    // Traced mappings: SUM_WITH_PROFIT gives plusInterest, SETTLEMENT_TYPE "2" gives "monthly",
    // and 0.035 is stored as the percentage 3.5. ROUND_UP gives round type 2, and DARK_THEME true
    // gives theme mode 2.
    EXPECT_TRUE(k.plusInterest());
    EXPECT_EQ(k.defaultSettlementPeriod(), 45);
    EXPECT_EQ(k.defaultSettlementEnum(), QStringLiteral("monthly"));
    EXPECT_EQ(k.defaultCurrency(), 1);
    EXPECT_DOUBLE_EQ(k.defaultInterest(), 3.5);
    EXPECT_EQ(k.defaultRoundType(), 2);
    EXPECT_TRUE(k.isFactorRaas30Days());
    EXPECT_TRUE(k.isAddSignature());
    EXPECT_TRUE(k.isAutoCalculatorAndCalendar());
    EXPECT_EQ(k.themeMode(), 2);
    // No input key supplies the locale "fa" or the backup limit 10, so applying sets both
    // regardless of the file.
    EXPECT_EQ(k.appLocale(), QStringLiteral("fa"));
    EXPECT_EQ(k.backupMaxFile(), 10);
    // The PIN went through the lock: stored as a salted hash that opens with the old code.
    const QString stored = k.fourDigitPassword();
    // The stored value differs from the plain PIN, yet matches() accepts "4821" against it.
    EXPECT_NE(stored, QStringLiteral("4821"));
    EXPECT_TRUE(LockSecretHash::matches(QStringLiteral("4821"), stored));
    // The live settings follow.
    EXPECT_DOUBLE_EQ(KorvelGlobal::instance()->defaultInterest(), 3.5);
    EXPECT_EQ(KorvelGlobal::instance()->defaultRoundType(), RoundType::up);
}

TEST_F(SharedPreferencesMigrationTest, AbsentKeysGiveTheDefaultsAndOddTextsTheFallbacks)
{
    // Texts that cannot be parsed fall back: "lots" gives interest 4.0 and "soon" gives a period
    // of 30. Absent keys take their defaults: daily, round type 1, currency 0 and no PIN.
    // DARK_THEME "false" gives theme mode 1.
    ASSERT_TRUE(apply(QStringLiteral("<string name=\"INTEREST_PERCENT\">lots</string>"
                                     "<string name=\"SETTLEMENT_DURATION\">soon</string>"
                                     "<string name=\"DARK_THEME\">false</string>")));
    const Korveltems k;
    EXPECT_FALSE(k.plusInterest());
    EXPECT_EQ(k.defaultSettlementPeriod(), 30);
    EXPECT_EQ(k.defaultSettlementEnum(), QStringLiteral("daily"));
    EXPECT_DOUBLE_EQ(k.defaultInterest(), 4.0);
    EXPECT_EQ(k.defaultRoundType(), 1);
    EXPECT_EQ(k.defaultCurrency(), 0);
    EXPECT_EQ(k.themeMode(), 1);
    EXPECT_TRUE(k.fourDigitPassword().isEmpty());

    // An empty map sets theme mode 0, so an absent DARK_THEME is kept distinct from "false", which
    // gives 1.
    ASSERT_TRUE(apply(QString()));
    EXPECT_EQ(Korveltems().themeMode(), 0); // absent: follow the system
}

TEST_F(SharedPreferencesMigrationTest, APinThatIsNotFourDigitsIsDroppedNeverALockThatCannotOpen)
{
    // Three digits, five digits, a letter and a leading space are each refused. The space case
    // shows the text is not trimmed before the four-digit check.
    for (const char *pin : {"123", "12345", "12a4", " 1234"}) {
        SCOPED_TRACE(pin);
        ASSERT_TRUE(apply(QStringLiteral("<string name=\"APP_PIN\">%1</string>").arg(QLatin1String(pin))));
        EXPECT_TRUE(Korveltems().fourDigitPassword().isEmpty());
        // Neither the stored preference nor AppLockSecrets gets a PIN.
        EXPECT_FALSE(AppLockSecrets::hasPin());
    }
}

TEST_F(SharedPreferencesMigrationTest, AMissingFileOrOneWithoutAMapIsNotApplied)
{
    SharedPreferencesMigration migration;
    // A missing file, a document whose root is not `map`, and XML that breaks off each give a
    // completed task holding false. The value is dereferenced directly, so a failed task would not
    // satisfy this test.
    EXPECT_FALSE(*awaitTask(migration.applyFrom(dir.filePath(QStringLiteral("missing.xml")))));
    EXPECT_FALSE(*awaitTask(migration.applyFrom(writeFile(dir, QStringLiteral("x.xml"), "<root/>"))));
    EXPECT_FALSE(*awaitTask(migration.applyFrom(writeFile(dir, QStringLiteral("y.xml"), "<map><broken"))));
}

// ---- database summary ----

TEST(LegacyDatabaseSummaryTest, CountsTheFourTablesWithoutTouchingTheFile)
{
    test::TempHome home;
    QTemporaryDir dir;
    // The database is built without T_Invoices_Details, so three of the four counts exist: 2
    // groups, 3 cheques and 1 invoice group.
    const QString path = makeLegacyDatabase(dir.filePath(QStringLiteral("old.db")), /*withInvoiceDetails=*/false);
    // The bytes are read before the summary and compared afterwards, showing that the read changes
    // nothing.
    const QByteArray before = readAll(path);
    const auto summary = *awaitTask(LegacyDatabaseSummary::read(path));
    EXPECT_EQ(summary.chequeGroupCount, 2);
    EXPECT_EQ(summary.chequeCount, 3);
    EXPECT_EQ(summary.invoiceGroupCount, 1);
    // invoiceCount is optional. It is empty here because the table is missing, not because it
    // holds zero rows.
    EXPECT_FALSE(summary.invoiceCount); // no such table
    EXPECT_TRUE(summary.modifiedAt);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.db")}); // no journal beside it

    // A missing path gives an empty summary rather than an error.
    EXPECT_TRUE(awaitTask(LegacyDatabaseSummary::read(dir.filePath(QStringLiteral("missing.db"))))->isEmpty());
    // A file that is not SQLite gives no counts, without a failure.
    const QString junk = writeFile(dir, QStringLiteral("junk.db"), "not a database at all");
    const auto junkSummary = *awaitTask(LegacyDatabaseSummary::read(junk));
    EXPECT_FALSE(junkSummary.chequeGroupCount);
    EXPECT_FALSE(junkSummary.invoiceCount);
}

TEST(LegacyDatabaseSummaryTest, ADatabaseAbove20MiBIsNotOpened)
{
    test::TempHome home;
    QTemporaryDir dir;
    const QString path = makeLegacyDatabase(dir.filePath(QStringLiteral("big.db")));
    QFile f(path);
    // A valid database grown past the limit is refused by its size alone. The same content under
    // the limit is counted in the test above.
    ASSERT_TRUE(f.resize(30LL * 1024 * 1024)); // 30 MiB (sparse)
    EXPECT_TRUE(awaitTask(LegacyDatabaseSummary::read(path))->isEmpty());
}

// ---- backup extraction ----

TEST(LegacyBackupExtractorTest, UnpacksTheDatabaseImagesAndSettingsUnderFixedNames)
{
    test::TempHome home;
    QTemporaryDir dir;
    const QByteArray db = readAll(makeLegacyDatabase(dir.filePath(QStringLiteral("src.db"))));
    // The archive holds a directory entry, two candidate databases, an images archive, settings
    // under another folder, and an entry whose name climbs out of the target with "..".
    const QString zip = makeZip(dir.filePath(QStringLiteral("b.kvb")),
                                {{QStringLiteral("backup/"), QByteArray()},
                                 {QStringLiteral("backup/Data.SQLITE3"), db},
                                 {QStringLiteral("backup/other.db"), "second database"},
                                 {QStringLiteral("backup/Images.zip"), "images"},
                                 {QStringLiteral("prefs/settings.xml"), "<map/>"},
                                 {QStringLiteral("../../escape.xml"), "later xml"}});
    // The extracted bytes equal `db`, so Data.SQLITE3 is the entry taken as the database, not
    // other.db.
    const auto bundle = *awaitTask(LegacyBackupExtractor::extract(zip));
    // Outputs get fixed names whatever the entry names were.
    EXPECT_EQ(QFileInfo(bundle.database).fileName(), QStringLiteral("legacy_migration.db"));
    EXPECT_EQ(readAll(bundle.database), db);
    ASSERT_TRUE(bundle.images);
    EXPECT_EQ(QFileInfo(*bundle.images).fileName(), QStringLiteral("legacy_migration_images.zip"));
    ASSERT_TRUE(bundle.preferences);
    EXPECT_EQ(readAll(*bundle.preferences), QByteArray("<map/>"));
    // The database lands directly in workFolder(). The escape check then looks in the folder that
    // contains the work folder.
    EXPECT_EQ(QFileInfo(bundle.database).absolutePath(), QFileInfo(LegacyMigrationFiles::workFolder()).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(QFileInfo(LegacyMigrationFiles::workFolder()).absolutePath() + "/escape.xml"));

    // removeWorkFolder also deletes the extracted database.
    LegacyMigrationFiles::removeWorkFolder();
    EXPECT_FALSE(QFile::exists(bundle.database));
}

TEST(LegacyBackupExtractorTest, PicksEntriesByName)
{
    test::TempHome home;
    QTemporaryDir dir;
    // extractNow returns the bundle directly, without awaitTask. Each call rewrites z.zip.
    const auto extract = [&](const std::vector<std::pair<QString, QByteArray>> &entries) {
        return LegacyBackupExtractor::extractNow(makeZip(dir.filePath(QStringLiteral("z.zip")), entries));
    };
    // "photos.zip" is not taken as images while "my_images_backup.zip" is. So the match is on
    // "images" within the name, not on the .zip extension alone.
    EXPECT_FALSE(extract({{QStringLiteral("a.db"), "d"}, {QStringLiteral("photos.zip"), "p"}}).images);
    EXPECT_TRUE(extract({{QStringLiteral("a.db"), "d"}, {QStringLiteral("my_images_backup.zip"), "p"}}).images);
    // A file that is not a zip is the database itself.
    const QString plain = makeLegacyDatabase(dir.filePath(QStringLiteral("plain.db")));
    // For a file that is not an archive, the bundle points at the original path. Nothing is
    // copied, and there are no images or settings.
    const auto bundle = LegacyBackupExtractor::extractNow(plain);
    EXPECT_EQ(bundle.database, plain);
    EXPECT_FALSE(bundle.images);
    EXPECT_FALSE(bundle.preferences);
}

TEST(LegacyBackupExtractorTest, RefusesArchivesWithoutADatabaseBrokenArchivesAndZipBombs)
{
    test::TempHome home;
    QTemporaryDir dir;
    // Same refusal pattern as the normaliser test, but calling extractNow directly.
    const auto refusal = [](const QString &path) -> QString {
        try {
            LegacyBackupExtractor::extractNow(path);
        } catch (const LegacyFormatException &e) {
            return e.message();
        }
        return QStringLiteral("<accepted>");
    };
    // An archive holding only settings has no database entry and is refused.
    EXPECT_EQ(refusal(makeZip(dir.filePath(QStringLiteral("a.zip")), {{QStringLiteral("settings.xml"), "<map/>"}})),
              QStringLiteral("No database file found inside the backup archive"));
    // 30 MiB of zeros deflate to a few kilobytes; the entry is cut off while inflating.
    const QString bomb = makeZip(dir.filePath(QStringLiteral("bomb.zip")),
                                 {{QStringLiteral("data.db"), QByteArray(30 * 1024 * 1024, '\0')}});
    // The bomb stays under 1 MiB on disk while its entry inflates to 30 MiB.
    EXPECT_LT(QFileInfo(bomb).size(), 1024 * 1024);
    EXPECT_EQ(refusal(bomb), QStringLiteral("Backup entry is larger than allowed: data.db"));
    // After the refusal, no partial database is left at the fixed output path.
    EXPECT_FALSE(QFile::exists(LegacyMigrationFiles::pathOf(LegacyMigrationFiles::databaseName)));
    // A valid archive with a 5000-byte entry is cut to its first half and written as cut.zip. Only
    // the start of the error text is checked.
    const QByteArray whole = readAll(makeZip(dir.filePath(QStringLiteral("t.zip")), {{QStringLiteral("x.db"), QByteArray(5000, 'x')}}));
    EXPECT_TRUE(refusal(writeFile(dir, QStringLiteral("cut.zip"), whole.left(whole.size() / 2)))
                    .startsWith(QStringLiteral("Cannot")));
}
