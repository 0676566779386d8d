// Seeding a personal workspace from the sample-data assets, over a real workspace database.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "global/korvel_global.h"
#include "sample_data/sample_data_handler.h"
#include "utils/korvel_utils.h"
#include "core/workspace/workspace_test_support.h"

using namespace korvel;
using korvel::test::await;

namespace {

// Each test starts from a booted workspace, with TMPDIR pointed at a private folder so that staged
// files can be seen there.
class SampleDataTest : public korvel::test::WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        // Saved so that TearDown can restore the variable for later tests.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toUtf8()); // the shared temporary folder, where nothing may be written
        // Booting comes after TMPDIR is changed, so the workspace starts with the redirected
        // folder.
        boot();
        // Dereferencing currentId relies on boot() having made a workspace current.
        images = WorkspacePaths::mediaDir(*WorkspaceManager::instance().currentId());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTmp);
        WorkspaceFixture::TearDown();
    }

    // The table name is put inside a quoted identifier, so it is meant only for fixed names.
    static qint64 count(const char *table)
    {
        return AppDatabase::appDB()
            ->select(QStringLiteral("SELECT count(*) AS \"n\" FROM \"%1\"").arg(table))
            .at(0)
            .integer(u"n");
    }
    // The first column of every row, as text. This is why REAL orders read as "7.0".
    static QStringList column(const QString &sql)
    {
        QStringList values;
        for (const SqlRow &row : AppDatabase::appDB()->select(sql))
            values << sqlValueText(row.at(0));
        return values;
    }

    QTemporaryDir tmp;
    QByteArray savedTmp;
    QString images;
};

} // namespace

TEST_F(SampleDataTest, APersonalWorkspaceIsSeededOnceWithGroupsRowsAndImages)
{
    // An existing cheque group: the sample ones come after it.
    AppDatabase::appDB()->insert("INSERT INTO \"CheckGroups\" (\"uuid\", \"order\") VALUES ('mine', 7.0)");
    // Taken before seeding, as the base from which the expected cheque date is worked out.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    EXPECT_TRUE(await(SampleDataHandler::seedIfNeeded(WorkspaceManager::instance().current())));
    EXPECT_TRUE(Korveltems().isSampleDataInserted());

    // Three groups: the existing one plus the two sample groups.
    EXPECT_EQ(count("CheckGroups"), 3);
    EXPECT_EQ(count("CheckDetails"), 5);
    EXPECT_EQ(count("InvoiceGroups"), 2);
    EXPECT_EQ(count("InvoiceDetails"), 5);
    EXPECT_EQ(count("Media"), 4); // one copy per group
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 4);

    // The sample groups follow the highest existing order: 7.0 gives 8.0 and 9.0. Invoice groups
    // start at 1.0 on an empty table.
    EXPECT_EQ(column("SELECT \"order\" FROM \"CheckGroups\" ORDER BY \"order\""), (QStringList{"7.0", "8.0", "9.0"}));
    EXPECT_EQ(column("SELECT \"order\" FROM \"InvoiceGroups\" ORDER BY \"order\""), (QStringList{"1.0", "2.0"}));
    // Every group has its own image and every row belongs to a stored group.
    EXPECT_EQ(column("SELECT count(DISTINCT g.\"media_id\") FROM \"CheckGroups\" g JOIN \"Media\" m ON m.\"uuid\" = g.\"media_id\""),
              QStringList{"2"});
    EXPECT_EQ(column("SELECT count(*) FROM \"CheckDetails\" d JOIN \"CheckGroups\" g ON g.\"uuid\" = d.\"check_group_id\""),
              QStringList{"5"});
    EXPECT_EQ(column("SELECT count(*) FROM \"InvoiceDetails\" d JOIN \"InvoiceGroups\" g ON g.\"uuid\" = d.\"invoice_group_id\""),
              QStringList{"5"});
    EXPECT_TRUE(column("SELECT \"uuid\" FROM \"CheckGroups\" WHERE \"uuid\" = 'cg-1'").isEmpty()); // new uuids

    // The first cheque of the file (offset 0) falls on today one month ahead, as a stored day.
    const qint64 firstDate =
        AppDatabase::appDB()
            ->select("SELECT \"date\" FROM \"CheckDetails\" WHERE \"description\" = 'چک شماره ۱۲۳۴۵۱'")
            .at(0)
            .integer(u"date");
    EXPECT_EQ(firstDate, KorvelUtils::get12OfDay(SampleDataHandler::advanceMonths(before, 1)));

    // The flag is set now: the next start seeds nothing.
    EXPECT_FALSE(await(SampleDataHandler::seedIfNeeded(WorkspaceManager::instance().current())));
    EXPECT_EQ(count("CheckGroups"), 3);
}

TEST_F(SampleDataTest, TheInsertedMarkLivesInTheWorkspaceFolderAndOutlivesThePreferences)
{
    const WorkspaceModel ws = *WorkspaceManager::instance().current();
    const QString folder = WorkspacePaths::workspaceDir(ws.id);
    EXPECT_FALSE(SampleDataHandler::isSeeded(folder));
    EXPECT_TRUE(await(SampleDataHandler::seedIfNeeded(ws)));
    EXPECT_TRUE(SampleDataHandler::isSeeded(folder));
    const qint64 seeded = count("CheckGroups");

    // The preferences file is lost (kept aside as unreadable): the flag there is gone, the
    // workspace's own mark is not.
    WorkspaceManager::release();
    {
        // Invalid JSON stands for a lost preferences file.
        QFile f(SharedPreferencesStore::defaultFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{broken");
    }
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    // The preferences still load, and the broken file is kept aside rather than erased.
    ASSERT_FALSE(KorvelPreference::store().setAsideFile().isEmpty());
    boot();
    ASSERT_EQ(WorkspaceManager::instance().current()->id, ws.id); // adopted from its folder
    EXPECT_FALSE(Korveltems().isSampleDataInserted());
    // The preference flag is gone, yet seeding is refused because the mark in the workspace folder
    // remains.
    EXPECT_FALSE(await(SampleDataHandler::seedIfNeeded(WorkspaceManager::instance().current())));
    EXPECT_EQ(count("CheckGroups"), seeded);

    // A workspace seeded before the mark moved into its folder: the flag counts and is carried over.
    const WorkspaceModel older = WorkspaceManager::instance().create(WorkspaceKind::limited);
    await(WorkspaceManager::instance().mount(older.id));
    Korveltems().setSampleDataInserted();
    EXPECT_FALSE(await(SampleDataHandler::seedIfNeeded(older)));
    // The flag is honoured and copied into the folder as a mark, while the new, empty database
    // gets no rows.
    EXPECT_TRUE(SampleDataHandler::isSeeded(WorkspacePaths::workspaceDir(older.id)));
    EXPECT_EQ(count("CheckGroups"), 0);
}

TEST_F(SampleDataTest, TheLanguageChoosesTheDocument)
{
    KorvelGlobal::instance()->setAppLocale("en");
    await(SampleDataHandler::insertSampleData());
    // The first group by order is the first sample group of the English document.
    EXPECT_EQ(column("SELECT \"name\" FROM \"CheckGroups\" ORDER BY \"order\"").first(), "Spring sales cheques");

    // A fresh workspace is mounted so that the second run does not add to the first one's rows.
    await(WorkspaceManager::instance().mount(WorkspaceManager::instance().create(WorkspaceKind::limited).id));
    KorvelGlobal::instance()->setAppLocale("de"); // anything but exactly "en" is Persian
    await(SampleDataHandler::insertSampleData());
    EXPECT_EQ(column("SELECT \"name\" FROM \"CheckGroups\" ORDER BY \"order\"").first(), "چک‌های فروش فصل بهار");
}

TEST_F(SampleDataTest, CallersOfOneTurnShareOneRun)
{
    // Both calls are made before either is awaited.
    auto a = SampleDataHandler::insertSampleData();
    auto b = SampleDataHandler::insertSampleData();
    await(std::move(a));
    await(std::move(b));
    // Two groups rather than four: the second call joined the first run.
    EXPECT_EQ(count("CheckGroups"), 2);
}

TEST_F(SampleDataTest, TeamWorkspacesAreNeverSeeded)
{
    auto &manager = WorkspaceManager::instance();
    // Resolving a team license makes the current workspace a licensed one.
    await(manager.onLicenseResolved(LicenseTeamRecord{"team-1", QString("T")}));
    ASSERT_EQ(manager.current()->kind, WorkspaceKind::licensed);
    EXPECT_FALSE(await(SampleDataHandler::seedIfNeeded(manager.current())));
    EXPECT_EQ(count("CheckGroups"), 0);
}

TEST_F(SampleDataTest, AFailedRunLeavesNothingAndIsRepeatedNextTime)
{
    // The database refuses the invoice groups: the run fails after the cheque groups, their rows
    // and the image copies of both kinds were written.
    AppDatabase::appDB()->customStatement("CREATE TRIGGER refuse BEFORE INSERT ON \"InvoiceGroups\" "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    await(SampleDataHandler::insertSampleData()); // never fails to its caller
    EXPECT_FALSE(Korveltems().isSampleDataInserted());
    // The cheque groups and rows written before the failure are rolled back along with it.
    EXPECT_EQ(count("CheckGroups"), 0);
    EXPECT_EQ(count("CheckDetails"), 0);
    EXPECT_EQ(count("Media"), 0);
    // The copies of the rolled-back inserts are gone too, pending or settled.
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList{});

    AppDatabase::appDB()->customStatement("DROP TRIGGER refuse");
    // The flag was never set, so the next call runs the whole seeding again, and now it succeeds.
    EXPECT_TRUE(await(SampleDataHandler::seedIfNeeded(WorkspaceManager::instance().current())));
    EXPECT_EQ(count("CheckGroups"), 2);
    EXPECT_EQ(count("InvoiceGroups"), 2);
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 4);
    // No staging file with the .pending suffix is left behind.
    EXPECT_TRUE(QDir(images).entryList({"*.pending"}, QDir::Files).isEmpty());
}

TEST_F(SampleDataTest, APlantedLinkInTheTemporaryFolderIsNeverWrittenThrough)
{
    // Another local user plants the names the sample images once were staged under.
    QTemporaryDir victim(QDir::homePath() + "/victim-XXXXXX");
    const QString precious = victim.path() + "/precious.txt";
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // Each link bears the name of a staged image and points at the precious file.
    for (const char *name : {"sample_factor.jpg", "sample_check.jpg"})
        ASSERT_TRUE(QFile::link(precious, tmp.path() + "/" + name));

    EXPECT_TRUE(await(SampleDataHandler::seedIfNeeded(WorkspaceManager::instance().current())));
    EXPECT_EQ(count("Media"), 4);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    // The temporary folder still holds only the two planted links, so nothing new was staged
    // there.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"sample_check.jpg", "sample_factor.jpg"}));
    // The copies are the assets' images, not whatever the links point at.
    QFile asset(SampleDataHandler::assetsFolder() + "/images/sample_factor.jpg");
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const QByteArray expected = asset.readAll();
    // The Media row of one cheque group. The last part of its file_path names the copy in the
    // media folder.
    const QString mediaId = column("SELECT \"media_id\" FROM \"CheckGroups\" LIMIT 1").first();
    QFile copy(QDir(images).filePath(column("SELECT \"file_path\" FROM \"Media\" WHERE \"uuid\" = '" + mediaId + "'")
                                         .first()
                                         .section('/', -1)));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), expected);
}

TEST_F(SampleDataTest, DeveloperToolsAddRandomGroups)
{
    // Asking for zero groups adds nothing.
    await(SampleDataHandler::insertRandomChequeGroups(0));
    EXPECT_EQ(count("CheckGroups"), 0);

    await(SampleDataHandler::insertRandomChequeGroups(3));
    EXPECT_EQ(count("CheckGroups"), 3);
    const qint64 cheques = count("CheckDetails");
    // Three groups give between 6 and 12 cheques in all.
    EXPECT_GE(cheques, 6);
    EXPECT_LE(cheques, 12);
    EXPECT_EQ(column("SELECT \"order\" FROM \"CheckGroups\" ORDER BY \"order\""), (QStringList{"1.0", "2.0", "3.0"}));

    // An existing invoice group at 4.0 shifts the new ones to 5.0 through 9.0, so this call adds
    // five groups.
    AppDatabase::appDB()->insert("INSERT INTO \"InvoiceGroups\" (\"uuid\", \"order\") VALUES ('x', 4.0)");
    await(SampleDataHandler::insertRandomFactorGroups());
    EXPECT_EQ(column("SELECT \"order\" FROM \"InvoiceGroups\" ORDER BY \"order\""),
              (QStringList{"4.0", "5.0", "6.0", "7.0", "8.0", "9.0"}));
    const qint64 rows = count("InvoiceDetails");
    EXPECT_GE(rows, 10);
    EXPECT_LE(rows, 20);
}

TEST(SampleDataMonthsTest, MonthsAdvanceByCalendarWithDayCarry)
{
    struct Case {
        QDate from;
        int months;
        QDate to;
    };
    // Calendar months carry overflow days. 31 January 2025 plus one month would be 31 February,
    // and February has 28 days, so three days carry over to 3 March. In the leap year 2024,
    // February has 29 days, giving 2 March. Year ends roll over.
    const Case cases[] = {
        {{2025, 1, 31}, 1, {2025, 3, 3}},  {{2024, 1, 31}, 1, {2024, 3, 2}}, {{2025, 11, 15}, 3, {2026, 2, 15}},
        {{2025, 12, 31}, 1, {2026, 1, 31}}, {{2025, 5, 10}, 12, {2026, 5, 10}},
    };
    for (const Case &c : cases) {
        // A time of 13:45 checks that the time of day survives the move.
        const qint64 from = QDateTime(c.from, QTime(13, 45)).toMSecsSinceEpoch();
        const QDateTime to = QDateTime::fromMSecsSinceEpoch(SampleDataHandler::advanceMonths(from, c.months));
        EXPECT_EQ(to.date(), c.to) << c.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(to.time(), QTime(13, 45));
    }
}
