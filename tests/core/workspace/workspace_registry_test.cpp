// Workspace ids, registry entries and their JSON form, the switch decision and the adoption of
// unlisted workspace folders.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "workspace_model/workspace_id.h"
#include "workspace/workspace_migration.h"
#include "workspace_model/workspace_paths.h"
#include "workspace/workspace_repo.h"
#include "workspace/workspace_switch.h"
#include "support/file_times.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// Fixture for tests that touch the registry: each test gets its own TempHome, and SetUp opens the
// preference store inside it before Korveltems or WorkspaceRepo read anything.
class RegistryTest : public ::testing::Test {
protected:
    // ASSERT here ends the test at once when the store cannot open, since every registry read and
    // write in these tests goes through it.
    void SetUp() override { ASSERT_TRUE(KorvelPreference::initSP().isOk()); }
    test::TempHome home;
};

} // namespace

// Fifty generated ids all pass isValid, and their third dash-separated part is always eight
// characters long.
TEST(WorkspaceIdTest, GeneratedIdsHaveTheShapeAndAPaddedRandomPart)
{
    for (int i = 0; i < 50; ++i) {
        const QString id = WorkspaceId::generate();
        ASSERT_TRUE(WorkspaceId::isValid(id)) << id.toStdString();
        EXPECT_EQ(id.section('-', 2).size(), 8) << id.toStdString();
    }
    // The first part is written in base 36, so 36 becomes "10"; the second part, 1, is padded to
    // eight digits as "00000001".
    EXPECT_EQ(WorkspaceId::fromParts(36, 1), "W-10-00000001");
    // (255 << 32) | 0xffffffff equals 2^40 − 1, the largest 40-bit value, and it must come out
    // exactly as toBase36 writes it.
    EXPECT_EQ(WorkspaceId::fromParts(0, (quint64(255) << 32) | 0xffffffffu), "W-0-" + WorkspaceId::toBase36((quint64(1) << 40) - 1));
    // 36^7 is about 7.8e10, below 2^40 ≈ 1.1e12, while 36^8 is about 2.8e12. So 2^40 − 1 needs all
    // eight base-36 digits and no padding, and the random part never grows past eight.
    EXPECT_EQ(WorkspaceId::fromParts(0, (quint64(1) << 40) - 1).section('-', 2).size(), 8);
}

TEST(WorkspaceIdTest, ShapeCheckIsCaseSensitiveAndWhole)
{
    // Only lower-case base-36 text passes after the leading "W-". Both parts must be non-empty,
    // and the whole string must match, so prefixes, underscores and path text fail. "W-0-0" shows
    // that an unpadded random part is still valid.
    const std::pair<const char *, bool> cases[] = {
        {"W-abc-00000001", true},  {"W-0-0", true},          {"w-abc-00000001", false},
        {"W-ABC-00000001", false}, {"W-abc", false},         {"W-abc-0000_001", false},
        {"W--00000001", false},    {"xW-abc-1", false},      {"W-abc-1/..", false},
        {"", false},
    };
    for (const auto &[name, valid] : cases)
        EXPECT_EQ(WorkspaceId::isValid(name), valid) << name;
}

// copyWith with only a kind keeps the team id and license summary, and given both it replaces
// them. toString writes a missing team id as null, and a model built from an id alone has kind
// limited.
TEST(WorkspaceModelTest, CopyWithKeepsTeamFieldsUnlessGivenAndPrints)
{
    WorkspaceModel m{"W-1-00000001", WorkspaceKind::licensed, 5, QString("t1"), QString("Team")};
    const WorkspaceModel personal = m.copyWith(WorkspaceKind::limited);
    EXPECT_EQ(personal.kind, WorkspaceKind::limited);
    EXPECT_EQ(personal.teamId, QString("t1"));
    EXPECT_EQ(personal.cachedLicenseSummary, QString("Team"));
    const WorkspaceModel other = m.copyWith(WorkspaceKind::licensed, QString("t2"), QString("Other"));
    EXPECT_EQ(other.teamId, QString("t2"));
    EXPECT_EQ(other.cachedLicenseSummary, QString("Other"));

    EXPECT_EQ(m.toString(), "WorkspaceModel(id: W-1-00000001, kind: licensed, teamId: t1)");
    EXPECT_EQ(WorkspaceModel{"W-1-2"}.toString(), "WorkspaceModel(id: W-1-2, kind: limited, teamId: null)");
}

// encode writes JSON without spaces, with keys in the order id, kind, createdAtMs, and adds the
// two team keys only when they are set. Decoding that text gives back equal entries.
TEST(WorkspaceModelTest, RegistryTextIsCompactAndOmitsUnsetTeamFields)
{
    const QList<WorkspaceModel> entries = {
        {"W-a-00000001", WorkspaceKind::limited, 10, std::nullopt, std::nullopt},
        {"W-b-00000002", WorkspaceKind::licensed, 20, QString("team-7"), QString("Acme")},
    };
    const QString text = WorkspaceRepo::encode(entries);
    EXPECT_EQ(text, R"([{"id":"W-a-00000001","kind":"limited","createdAtMs":10},)"
                    R"({"id":"W-b-00000002","kind":"licensed","createdAtMs":20,"teamId":"team-7","cachedLicenseSummary":"Acme"}])");
    EXPECT_EQ(WorkspaceRepo::decode(text), entries);
}

// The name becomes the test-name suffix, and text is stored raw as the registry JSON.
struct DecodeCase {
    const char *name;
    const char *text;
    QStringList ids; // expected ids, oldest first
};

// Combines the temporary-home fixture with a DecodeCase parameter.
class RegistryDecodeTest : public RegistryTest, public ::testing::WithParamInterface<DecodeCase> {};

// The raw text is stored through Korveltems and read back through a new WorkspaceRepo, so each
// case goes through the same path as stored data.
TEST_P(RegistryDecodeTest, ReadsWhatItCanAndTreatsMalformedRegistriesAsEmpty)
{
    const DecodeCase &c = GetParam();
    Korveltems().setWorkspaceRegistryJson(c.text);
    QStringList ids;
    for (const auto &e : WorkspaceRepo().all())
        ids << e.id;
    EXPECT_EQ(ids, c.ids);
}

// The top level must be an array, and elements that are not objects are skipped. A single object
// with no id, a wrongly typed field or an invalid id empties the whole result. An entry with no
// createdAtMs sorts before the times 10 and 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryDecodeTest,
    ::testing::Values(
        DecodeCase{"empty", "", {}},
        DecodeCase{"object", R"({"id":"W-a-1"})", {}},
        DecodeCase{"notJson", "[{", {}},
        DecodeCase{"numberSkipped", R"([3,{"id":"W-a-1","kind":"limited","createdAtMs":1}])", {"W-a-1"}},
        DecodeCase{"missingIdSpoilsAll", R"([{"id":"W-a-1"},{"kind":"limited"}])", {}},
        DecodeCase{"kindNotText", R"([{"id":"W-a-1","kind":3}])", {}},
        DecodeCase{"createdNotNumber", R"([{"id":"W-a-1","createdAtMs":"5"}])", {}},
        DecodeCase{"idNotAWorkspaceId", R"([{"id":"W-a-1"},{"id":"../../etc"}])", {}},
        DecodeCase{"idUpperCase", R"([{"id":"W-A-1"}])", {}},
        DecodeCase{"sortedOldestFirst",
                   R"([{"id":"W-b-2","createdAtMs":20},{"id":"W-a-1","createdAtMs":10},{"id":"W-c-3"}])",
                   {"W-c-3", "W-a-1", "W-b-2"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each damaged text is copied once into the preferences folder, with no group or other read
// permission, and reads then return nothing. Empty text and well-formed arrays are never copied.
// Earlier copies stay, so expected keeps growing.
TEST_F(RegistryTest, DamagedRegistryTextIsKeptAsideOnceBeforeItReadsAsEmpty)
{
    // The copies sit beside the preferences file, so the folder comes from the store's default
    // file path.
    const QString prefsFolder = QFileInfo(SharedPreferencesStore::defaultFilePath()).absolutePath();
    auto keptCopies = [&] {
        QStringList texts;
        for (const QString &name : QDir(prefsFolder).entryList({"*.damaged-registry-*"}, QDir::Files, QDir::Name)) {
            QFile f(prefsFolder + "/" + name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
            texts << QString::fromUtf8(f.readAll());
        }
        return texts;
    };
    struct Case {
        const char *text;
        bool kept;
    };
    const QString team = R"({"id":"W-t-1","kind":"licensed","teamId":"team-9","cachedLicenseSummary":"Acme"})";
    QStringList expected;
    // A number element is skipped when reading, yet it still marks the text as damaged and gets it
    // copied.
    for (const Case &c : {Case{"", false}, Case{R"([{"id":"W-a-1"}])", false}, Case{"[{", true},
                          Case{R"({"id":"W-a-1"})", true}, Case{R"([3,{"id":"W-a-1"}])", true}}) {
        Korveltems().setWorkspaceRegistryJson(c.text);
        WorkspaceRepo().all();
        WorkspaceRepo().all(); // read twice, kept once
        if (c.kept)
            expected << c.text;
        EXPECT_EQ(keptCopies(), expected) << c.text;
    }
    // The team entry is well formed, but "/tmp/x" is not a workspace id, so the whole registry
    // reads as empty, and the team id and summary exist only in the copy.
    const QString damaged = "[" + team + R"(,{"id":"/tmp/x"}])";
    Korveltems().setWorkspaceRegistryJson(damaged);
    EXPECT_TRUE(WorkspaceRepo().all().isEmpty());
    EXPECT_EQ(keptCopies().size(), expected.size() + 1);
    QFile last(WorkspaceRepo::keptAside());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(last.readAll()), damaged); // the team's id and name survive there
}

TEST_F(RegistryTest, ElementFieldsReadLeniently)
{
    // Unlike the wrong types in the decode cases, null values, unknown kind text and fractional
    // times are accepted. With its time read as 0, W-b-2 sorts ahead of W-a-1.
    Korveltems().setWorkspaceRegistryJson(
        R"([{"id":"W-a-1","kind":"team","createdAtMs":12.9,"teamId":null},{"id":"W-b-2","kind":"licensed","createdAtMs":null,"teamId":"t"}])");
    const auto all = WorkspaceRepo().all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, "W-b-2"); // null time reads as 0
    EXPECT_EQ(all[0].kind, WorkspaceKind::licensed);
    EXPECT_EQ(all[1].kind, WorkspaceKind::limited); // unknown kind text
    EXPECT_EQ(all[1].createdAtMs, 12);              // fraction cut off
    EXPECT_FALSE(all[1].teamId.has_value());
}

// upsert swaps in the entry with the same id, so the second W-a-1 leaves two entries, and it
// appends unknown ids. The find methods return nothing when there is no match.
TEST_F(RegistryTest, UpsertReplacesByIdAndAppendsAndFindsByTeam)
{
    WorkspaceRepo repo;
    repo.upsert({"W-a-1", WorkspaceKind::limited, 30});
    repo.upsert({"W-b-2", WorkspaceKind::licensed, 10, QString("t1")});
    repo.upsert({"W-a-1", WorkspaceKind::licensed, 30, QString("t2"), QString("T")});
    const auto all = repo.all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(repo.findById("W-a-1")->teamId, QString("t2"));
    EXPECT_EQ(repo.findByTeamId("t1")->id, "W-b-2");
    EXPECT_FALSE(repo.findByTeamId("nope").has_value());
    EXPECT_FALSE(repo.findById("W-c-3").has_value());

    // An unreadable registry is overwritten by the next upsert.
    Korveltems().setWorkspaceRegistryJson("garbage");
    // The unreadable text counts as an empty list, so the write leaves only W-c-3.
    repo.upsert({"W-c-3", WorkspaceKind::limited, 1});
    ASSERT_EQ(repo.all().size(), 1);
}

struct SwitchCase {
    const char *name;
    std::optional<WorkspaceKind> kind;
    std::optional<QString> currentTeam;
    std::optional<QString> accountTeam;
    bool known;
    WorkspaceSwitchAction action;
};

class SwitchDecisionTest : public ::testing::TestWithParam<SwitchCase> {};

// On a mismatch, the message shows the name of the action the code actually chose.
TEST_P(SwitchDecisionTest, FollowsTheAccountTeam)
{
    const SwitchCase &c = GetParam();
    EXPECT_EQ(decideWorkspaceSwitch(c.kind, c.currentTeam, c.accountTeam, c.known), c.action)
        << workspaceSwitchActionName(decideWorkspaceSwitch(c.kind, c.currentTeam, c.accountTeam, c.known)).toStdString();
}

using A = WorkspaceSwitchAction;
constexpr auto team = WorkspaceKind::licensed;
constexpr auto personal = WorkspaceKind::limited;
// If the account team equals the current team id, the result is sameTeamMetadata whatever the
// kind. A different team gives mountExisting if it is known and createNewTeam if not. No team, or
// an empty string, gives noSwitchAlreadyLimited on a limited workspace without a team id, and
// freshLimited otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchDecisionTest,
    ::testing::Values(
        SwitchCase{"sameTeam", team, QString("t1"), QString("t1"), true, A::sameTeamMetadata},
        SwitchCase{"otherKnownTeam", team, QString("t1"), QString("t2"), true, A::mountExisting},
        SwitchCase{"personalToKnownTeam", personal, std::nullopt, QString("t2"), true, A::mountExisting},
        SwitchCase{"newTeam", personal, std::nullopt, QString("t3"), false, A::createNewTeam},
        SwitchCase{"noTeamOnPersonal", personal, std::nullopt, std::nullopt, false, A::noSwitchAlreadyLimited},
        SwitchCase{"emptyTeamOnPersonal", personal, std::nullopt, QString(""), false, A::noSwitchAlreadyLimited},
        SwitchCase{"noTeamOnTeam", team, QString("t1"), std::nullopt, false, A::freshLimited},
        SwitchCase{"noTeamOnPersonalWithTeamId", personal, QString("t1"), std::nullopt, false, A::freshLimited},
        SwitchCase{"personalCarryingSameTeam", personal, QString("t1"), QString("t1"), true, A::sameTeamMetadata}),
    [](const auto &info) { return std::string(info.param.name); });

// A restart follows only when a previous id exists and differs from the one just mounted.
TEST(SwitchDecisionTest, RestartOnlyWhenAnotherWorkspaceWasMounted)
{
    EXPECT_FALSE(shouldRestartUiAfterMount("W-a-1", std::nullopt));
    EXPECT_FALSE(shouldRestartUiAfterMount("W-a-1", QString("W-a-1")));
    EXPECT_TRUE(shouldRestartUiAfterMount("W-a-1", QString("W-b-2")));
}

TEST_F(RegistryTest, OrphanedFoldersWithADatabaseAreAdoptedOldestFirst)
{
    const QDir root(WorkspacePaths::workspacesRoot());
    auto makeFolder = [&](const QString &name, bool withDb) {
        ASSERT_TRUE(QDir().mkpath(root.filePath(name)));
        if (withDb) {
            QFile f(root.filePath(name + "/KorveleCheck2.db"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(korvel::test::waitForLaterChangeTime(root.filePath(name))); // distinct change times
    };
    // Before any folder exists under the root, the result is empty rather than an error.
    EXPECT_TRUE(WorkspaceMigration::recoverOrphanedWorkspaces({}).isEmpty()); // no root yet

    makeFolder("W-old-00000001", true);
    makeFolder("W-new-00000002", true);
    makeFolder("W-listed-00000003", true);
    makeFolder("W-Upper-00000004", true); // upper case after W-
    makeFolder("W-nodb-00000005", false);
    makeFolder("not-a-workspace", true);
    QFile file(root.filePath("W-file-00000006"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    // Of the seven entries, only W-old and W-new qualify. The others are listed, upper case, have
    // no database, have a malformed name, or are a plain file.
    const auto adopted = WorkspaceMigration::recoverOrphanedWorkspaces({"W-listed-00000003"});
    ASSERT_EQ(adopted.size(), 2);
    EXPECT_EQ(adopted[0].id, "W-old-00000001");
    EXPECT_EQ(adopted[1].id, "W-new-00000002");
    EXPECT_LE(adopted[0].createdAtMs, adopted[1].createdAtMs);
    EXPECT_EQ(adopted[0].kind, WorkspaceKind::limited);
}

// workspaceDir creates both the workspace folder and its media folder under the data home. Invalid
// ids throw before anything is created, which the check on "escape" confirms.
TEST_F(RegistryTest, WorkspaceFoldersAreMadeOnlyForWorkspaceIds)
{
    const QString dir = WorkspacePaths::workspaceDir("W-a-00000001");
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_TRUE(QDir(WorkspacePaths::mediaDir("W-a-00000001")).exists());
    EXPECT_TRUE(dir.startsWith(home.dataHome() + "/korvel/workspaces/"));
    for (const char *bad : {"../escape", "W-a-1/../../x", "", "W-A-1"})
        EXPECT_THROW(WorkspacePaths::workspaceDir(bad), std::invalid_argument) << bad;
    EXPECT_FALSE(QDir(home.dataHome() + "/korvel/escape").exists());
}

// Legacy data is reported only once the legacy database file exists, and a fresh home has none.
TEST_F(RegistryTest, LegacyDataIsTheOlderAppsDatabaseFile)
{
    EXPECT_FALSE(WorkspaceMigration::hasLegacyData());
    ASSERT_TRUE(QDir().mkpath(WorkspacePaths::appFolder() + "/no-legacy-windows-app"));
    QFile f(WorkspacePaths::legacyDatabaseFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(WorkspaceMigration::hasLegacyData());
}
