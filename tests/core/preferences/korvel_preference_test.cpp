/*
 * Exercises the preference store and its typed accessors against a real file under a temporary
 * home. It covers values and their kinds across a restart, defaults stored on first read,
 * development and workspace key prefixes, theme mode derivation, the live global settings, the
 * store's revision counter, skipped writes of unchanged values, fallbacks for wrongly typed
 * values, and unreadable or oversized files. SetUp reopens the store for each test, and restart
 * reopens it from the file, so a value checked after a restart must have reached disk. raw reaches
 * the store behind the accessors to plant values of any type or to inspect what was written.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>

#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// Fixture for the preference tests, holding the temporary home and one Korveltems accessor object
// that the tests share.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reopens the store for every test and turns development mode off, so keys start without
        // the dev_ prefix.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
    }
    // Drops any brightness callback a theme case installed, so it cannot leak into later tests.
    void TearDown() override { Korveltems::setPlatformBrightnessIsLight({}); }

    // Reopens the store from its file, as a new process would.
    static void restart()
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
    }
    static SharedPreferencesStore &raw() { return KorvelPreference::store(); }
    // Reads the file on disk as ordered JSON, so key order and number kinds can be checked exactly
    // as written.
    static nlohmann::ordered_json fileJson()
    {
        QFile f(SharedPreferencesStore::defaultFilePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return nlohmann::ordered_json::parse(f.readAll().toStdString());
    }

    // Members are constructed before SetUp runs, so initSP already opens a file under this
    // temporary home.
    test::TempHome home;
    Korveltems kt;
};

TEST_F(PreferencesTest, TypedValuesSurviveARestartWithTheirTypesAndOwnerOnlyModes)
{
    KorvelPreference p;
    // Each value goes through its typed saver and is read back after the restart straight from the
    // store.
    p.savePrefInt("i", 4);
    p.savePrefDouble("d", 4.0);
    p.savePrefBool("b", false);
    p.savePref("t", QStringLiteral("سلام"));
    p.savePrefStringList("l", {"a", "b"});
    restart();

    EXPECT_EQ(raw().getInt("i"), 4);
    EXPECT_EQ(raw().getDouble("d"), 4.0);
    EXPECT_EQ(raw().getBool("b"), false);
    EXPECT_EQ(raw().getString("t"), QStringLiteral("سلام"));
    EXPECT_EQ(raw().getStringList("l"), QStringList({"a", "b"}));
    // 4.0 written as a double stays a double in the file: as an integer it reads as absent.
    EXPECT_EQ(raw().getInt("d"), std::nullopt);
    // A string read as a bool is absent as well.
    EXPECT_EQ(raw().getBool("t"), std::nullopt);
    EXPECT_EQ(raw().getDouble("d"), 4.0); // and the wrong-typed read left it as it was
    EXPECT_TRUE(fileJson()["d"].is_number_float());
    QStringList order = raw().keys(); // insertion order kept through the file
    // Only the one-letter keys written here are kept for the order check, because the store may
    // hold other keys by now.
    order.removeIf([](const QString &k) { return k.size() != 1; });
    EXPECT_EQ(order, QStringList({"i", "d", "b", "t", "l"}));

    const QString path = SharedPreferencesStore::defaultFilePath();
    EXPECT_TRUE(path.startsWith(home.configHome() + "/Quenloft/korvel/"));
    // Neither the file nor its folder may grant anything to group or others, while the owner must
    // be able to write the file.
    const auto groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & groupOrOther, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(QFileInfo(path).absolutePath()) & groupOrOther, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
}

TEST_F(PreferencesTest, GettersStoreTheirDefaultOnFirstReadAndTextAlsoWhenEmpty)
{
    // The first read of appLocale gives fa and writes it to the store; an empty locale set
    // afterwards reads back as the default, and the default replaces it in the store.
    EXPECT_EQ(kt.appLocale(), "fa");
    EXPECT_EQ(raw().getString("appLocale"), "fa");
    kt.setAppLocale("");
    EXPECT_EQ(kt.appLocale(), "fa");
    EXPECT_EQ(raw().getString("appLocale"), "fa");

    // The double default 4.0 is written as a float in the file, not as the integer 4.
    EXPECT_EQ(kt.defaultInterest(), 4.0);
    EXPECT_TRUE(fileJson()["defaultInterest"].is_number_float());
    EXPECT_TRUE(kt.plusInterest());
    EXPECT_EQ(raw().getBool("plusInterest"), true);
    EXPECT_EQ(kt.pinnedChequeGroups(), QStringList());
    EXPECT_EQ(raw().getStringList("pinnedChequeGroups"), QStringList());
    // The token default is the text null, not an empty string.
    EXPECT_EQ(kt.authToken(), "null");
    EXPECT_EQ(kt.defaultSettlementPeriod(), 30);
    EXPECT_EQ(kt.backupMaxFile(), 5);

    // No-getter keys and "no default" keys store nothing on a read.
    EXPECT_EQ(Korveltems::currentWorkspaceId(), std::nullopt);
    EXPECT_EQ(Korveltems::typeDatePicker(), 1);
    EXPECT_FALSE(raw().contains("currentWorkspaceId"));
    EXPECT_FALSE(raw().contains("typeDatePicker"));
}

TEST_F(PreferencesTest, DevelopmentPrefixAndWorkspaceScopeFormKeys)
{
    // No workspace stored yet.
    kt.setSampleDataInserted();
    EXPECT_EQ(raw().getBool("no-workspace::isSampleDataInsert"), true);

    Korveltems::setCurrentWorkspaceId("W1");
    // The flag set above lives under the no-workspace scope, so with W1 current the getter looks
    // at W1's own key, which is unset.
    EXPECT_FALSE(kt.isSampleDataInserted());
    // A scoped key is the workspace id, two colons and the key name, as in W1::syncLastSyncedAtMs.
    kt.setSyncLastSyncedAtMs(77);
    EXPECT_EQ(raw().getInt("W1::syncLastSyncedAtMs"), 77);

    // The dev-mode flag itself is stored without the prefix, under a _release key, while accessor
    // keys written afterwards get dev_ and leave the unprefixed copy alone.
    KorvelGlobal::instance()->setIsUsingDevModeForApi(true);
    EXPECT_EQ(raw().getBool("DevModeForApisIsEnable_release"), true);
    EXPECT_FALSE(raw().contains("dev_DevModeForApisIsEnable_release"));
    kt.setAppLocale("en");
    EXPECT_EQ(raw().getString("dev_appLocale"), "en");
    EXPECT_NE(raw().getString("appLocale"), std::optional<QString>("en"));
    // The development backend has its own current workspace.
    EXPECT_EQ(Korveltems::currentWorkspaceId(), std::nullopt);
    Korveltems::setCurrentWorkspaceId("W2");
    EXPECT_EQ(raw().getString("dev_currentWorkspaceId"), "W2");
    kt.setSyncLastSyncedAtMs(5);
    // In development mode the prefix goes after the workspace scope, giving
    // W2::dev_syncLastSyncedAtMs.
    EXPECT_EQ(raw().getInt("W2::dev_syncLastSyncedAtMs"), 5);

    // remove applies the prefix rule: only the development copy goes.
    raw().setInt("defaultCurrency", 1);
    raw().setInt("dev_defaultCurrency", 2);
    KorvelPreference().remove("defaultCurrency");
    EXPECT_FALSE(raw().contains("dev_defaultCurrency"));
    EXPECT_EQ(raw().getInt("defaultCurrency"), 1);

    // Keys outside the accessor set never take the prefix.
    Korveltems::setColorTagLabel("#F04438", "urgent");
    Korveltems::setTypeDatePicker(2);
    kt.setReportTitleForTemplate("tmpl-1", "Q1");
    // Colour labels are keyed by the hex colour itself and report titles by the template id.
    EXPECT_EQ(raw().getString("#F04438"), "urgent");
    EXPECT_EQ(raw().getInt("typeDatePicker"), 2);
    EXPECT_EQ(raw().getString("tmpl-1"), "Q1");

    // The desktop data folder follows the mode too: korvel_dev under .local/share in development,
    // and korvel under the data home otherwise.
    EXPECT_TRUE(KorvelGlobal::getAppFolderForDesktop().endsWith("/.local/share/korvel_dev"));
    KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
    EXPECT_EQ(KorvelGlobal::getAppFolderForDesktop(), home.dataHome() + "/korvel");

    // Setting the empty id removes the key and the next read is none.
    Korveltems::setCurrentWorkspaceId("W1");
    Korveltems::setCurrentWorkspaceId("");
    EXPECT_FALSE(raw().contains("currentWorkspaceId"));
    EXPECT_EQ(Korveltems::currentWorkspaceId(), std::nullopt);
}

// One row of the theme table: the stored themeMode and the older isUsingLightTheme key, either
// possibly absent, the brightness the platform reports, and the mode expected.
struct ThemeCase {
    std::optional<qint64> themeMode;
    std::optional<bool> isUsingLightTheme;
    bool platformLight;
    int expected;
};

class ThemeModeTest : public PreferencesTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeModeTest, DerivesFromTheOlderKeyWhenInvalidAndStoresTheResult)
{
    const ThemeCase c = GetParam();
    // Only present values are planted, so an absent themeMode exercises the derivation from the
    // older key.
    if (c.themeMode)
        raw().setInt("themeMode", *c.themeMode);
    if (c.isUsingLightTheme)
        raw().setBool("isUsingLightTheme", *c.isUsingLightTheme);
    // The callback supplies the platform brightness read during derivation, and TearDown drops it.
    Korveltems::setPlatformBrightnessIsLight([&] { return c.platformLight; });
    EXPECT_EQ(kt.themeMode(), c.expected);
    // The resulting mode is written back, so the next read finds a valid stored value.
    EXPECT_EQ(raw().getInt("themeMode"), c.expected);
}

// A stored 2 is kept, while 5 and -1 give 0 even when the older key is set; an absent mode is
// derived from isUsingLightTheme, where true gives 0 on a light platform and 1 on a dark one and
// false gives 2.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeModeTest,
                         ::testing::Values(ThemeCase{2, std::nullopt, true, 2}, ThemeCase{5, std::nullopt, true, 0},
                                           ThemeCase{std::nullopt, true, true, 0}, ThemeCase{std::nullopt, true, false, 1},
                                           ThemeCase{std::nullopt, false, true, 2}, ThemeCase{-1, false, false, 0}));

TEST_F(PreferencesTest, LiveSettingsMapStoredCodesAndWriteThrough)
{
    auto *g = KorvelGlobal::instance();
    // Stored rounding codes map as roundTypeFromCode does, 1 to 3 one to one and anything else to
    // down, and each planted code is picked up by reloading the global copy.
    for (const auto &[stored, expected] : std::vector<std::pair<qint64, RoundType>>{
             {1, RoundType::none}, {2, RoundType::up}, {3, RoundType::down}, {0, RoundType::down}, {7, RoundType::down}}) {
        raw().setInt("defaultRoundType", stored);
        g->reloadFromPreferences();
        EXPECT_EQ(g->defaultRoundType(), expected) << "stored " << stored;
    }
    // A backup count of 7 matches no member and reads as ten, and the empty autoSyncMode later
    // reads as afterChange.
    raw().setInt("backupMaxFile", 7);
    raw().setString("autoSyncMode", "");
    // The values planted after this reload are picked up by the next one, because the store's
    // revision has moved since.
    g->reloadFromPreferences();
    raw().setString("defaultSettlementEnum", "monthly");
    raw().setInt("defaultSettlementPeriod", 2);
    raw().setInt("backupPeriod", 7);
    g->reloadFromPreferences();
    EXPECT_EQ(g->backupMaxFile(), BackupMaxFileEnum::ten);
    EXPECT_EQ(g->backupPeriod(), BackupPeriodEnum::weekly);
    EXPECT_EQ(g->defaultSettlementPeriod(), (SettlementPeriodModel{2, SettlementPeriodEnum::monthly}));
    // Setting the period writes both keys through to the store, the count and the type name.
    g->setDefaultSettlementPeriod({45, SettlementPeriodEnum::daily});
    EXPECT_EQ(raw().getInt("defaultSettlementPeriod"), 45);
    EXPECT_EQ(raw().getString("defaultSettlementEnum"), "daily");
    // RoundType::up is stored as code 2.
    g->setDefaultRoundType(RoundType::up);
    EXPECT_EQ(raw().getInt("defaultRoundType"), 2);
    EXPECT_EQ(g->autoSyncMode(), "afterChange");

    // The change signal fires once, because the second call with the same value emits nothing.
    QSignalSpy spy(g, &KorvelGlobal::plusInterestChanged);
    g->setPlusInterest(false);
    g->setPlusInterest(false);
    EXPECT_EQ(spy.count(), 1);
    restart(); // a new process reads the stored choice
    EXPECT_FALSE(g->plusInterest());
    EXPECT_EQ(raw().getBool("plusInterest"), false);
}

// The global state skips a reload when the store's revision has not moved since the last one, so
// the revision must move with every change of what the store holds, and only then.
TEST_F(PreferencesTest, TheStoreRevisionMovesWithEveryLoadAndWriteAndNeverRepeats)
{
    // Every revision seen is kept in a set, so a change that returns to any earlier revision
    // fails, not only one that leaves the current value.
    std::set<quint64> seen{raw().revision()};
    const quint64 before = raw().revision();
    raw().getBool("plusInterest");
    raw().contains("plusInterest");
    raw().remove("neverStored");
    EXPECT_EQ(raw().revision(), before) << "reads and removing an absent key change nothing";

    // Each change must produce a revision never seen before; load and reopen count even when they
    // bring back the same contents, and so does clear.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"setBool", [] { raw().setBool("plusInterest", false); }},
        {"setInt", [] { raw().setInt("defaultRoundType", 2); }},
        {"setString", [] { raw().setString("autoSyncMode", "manual"); }},
        {"remove", [] { raw().remove("autoSyncMode"); }},
        {"load", [] { ASSERT_TRUE(raw().load().isOk()); }},
        {"reopen", [] { restart(); }},
        {"clear", [] { raw().clear(); }},
    };
    for (const auto &[what, change] : changes) {
        change();
        EXPECT_TRUE(seen.insert(raw().revision()).second) << what << " left the revision where it was";
    }

    // A value written behind the live copy is picked up by the next reload, also right after one.
    auto *g = KorvelGlobal::instance();
    g->reloadFromPreferences();
    g->setDefaultRoundType(RoundType::up);
    g->reloadFromPreferences();
    // This write goes behind the global copy right after a reload, yet it moves the revision, so
    // the next reload reads code 1 and gives none.
    raw().setInt("defaultRoundType", 1);
    g->reloadFromPreferences();
    EXPECT_EQ(g->defaultRoundType(), RoundType::none);
}

// Start-up stores many settings again with the values they already have; each write replaces
// the file and syncs it to disk, so an unchanged value must not write at all, while a changed
// value, a value of another kind and any write after a failed one still reach the file.
TEST_F(PreferencesTest, StoringTheValueAlreadyStoredLeavesTheFileAlone)
{
    const QString path = SharedPreferencesStore::defaultFilePath();
    ASSERT_TRUE(raw().setInt("defaultRoundType", 1));
    // With the file removed, any write that reaches disk creates it again, so the file's existence
    // shows whether a set actually wrote.
    ASSERT_TRUE(QFile::remove(path));
    const quint64 revision = raw().revision();

    EXPECT_TRUE(raw().setInt("defaultRoundType", 1)) << "the file already holds the value";
    EXPECT_FALSE(QFile::exists(path)) << "an unchanged value wrote the file";
    EXPECT_EQ(raw().revision(), revision) << "nothing the store holds changed";

    // The same number stored as a double counts as a change, and after the restart it reads only
    // as a double.
    EXPECT_TRUE(raw().setDouble("defaultRoundType", 1.0));
    ASSERT_TRUE(QFile::exists(path)) << "the same number of another kind is a change";
    restart();
    EXPECT_EQ(raw().getDouble("defaultRoundType"), 1.0);
    EXPECT_EQ(raw().getInt("defaultRoundType"), std::nullopt) << "stored as a real number";

    // A write that fails leaves the file behind memory: the same value is written again later.
    ASSERT_TRUE(QFile::remove(path));
    // A folder created at the file's own path makes the write fail; the failed value is not taken
    // as stored, so the same set after the folder is removed writes again.
    ASSERT_TRUE(QDir().mkpath(path + "/blocked"));
    EXPECT_FALSE(raw().setString("autoSyncMode", "manual"));
    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_TRUE(raw().setString("autoSyncMode", "manual"));
    ASSERT_TRUE(QFile::exists(path)) << "the value of the failed write never reached the file";
    restart();
    EXPECT_EQ(raw().getString("autoSyncMode"), "manual");
    EXPECT_EQ(raw().getDouble("defaultRoundType"), 1.0);

    // A whole number read back from the file is of the kind it was stored as: the next start,
    // storing it again, leaves the file alone as well (zero and above, and below zero).
    for (const qint64 value : {qint64(0), qint64(3), qint64(-2)}) {
        ASSERT_TRUE(raw().setInt("newNotificationsCount", value));
        restart();
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_TRUE(raw().setInt("newNotificationsCount", value));
        EXPECT_FALSE(QFile::exists(path)) << "the stored whole number " << value << " was written again";
        EXPECT_TRUE(raw().setInt("newNotificationsCount", value + 1));
        ASSERT_TRUE(QFile::exists(path));
    }
}

TEST_F(PreferencesTest, WrongTypeFallsBackToTheDefaultWithAWarningAndKeepsEveryOtherKey)
{
    // The email is planted beside the wrong values to show that a fallback touches only its own
    // key.
    raw().setString("userEmail", "kept@example.org");
    raw().setString("defaultCurrency", "Rial");
    // A string where the currency getter expects an integer reads as 0, and 0 is written back over
    // it.
    EXPECT_EQ(kt.defaultCurrency(), 0);
    EXPECT_EQ(raw().getInt("defaultCurrency"), 0); // the default replaced the wrong value
    raw().setInt("defaultCurrency", 12); // outside the enum: the live copy falls back
    KorvelGlobal::instance()->reloadFromPreferences();
    // The global copy falls back to Rial for 12, while the store still holds 12.
    EXPECT_EQ(KorvelGlobal::instance()->defaultCurrency(), CurrencyEnum::Rial);
    EXPECT_EQ(raw().getInt("defaultCurrency"), 12);

    // One wrong value per typed getter, each falling back to the getter's own default.
    raw().setString("isWindowsMaximized", "yes");
    raw().setInt("appLocale", 3);
    raw().setBool("defaultInterest", true);
    raw().setString("pinnedChequeGroups", "a,b");
    raw().setString("themeMode", "dark");
    raw().setInt("currentWorkspaceId", 123);
    // workspaceScopedKey gives the key in the current scope, so the sample-data flag is planted
    // where its getter looks.
    raw().setString(Korveltems::workspaceScopedKey("isSampleDataInsert"), "true");
    EXPECT_FALSE(kt.isWindowsMaximized());
    EXPECT_EQ(kt.appLocale(), "fa");
    EXPECT_EQ(kt.defaultInterest(), 4.0);
    EXPECT_EQ(kt.pinnedChequeGroups(), QStringList());
    EXPECT_EQ(kt.themeMode(), 0);
    EXPECT_EQ(Korveltems::currentWorkspaceId(), std::nullopt);
    EXPECT_FALSE(kt.isSampleDataInserted());
    EXPECT_EQ(kt.userEmail(), "kept@example.org");
    // After the restart the fallbacks are still read from the file, so they were written, and the
    // untouched email is still there.
    restart();
    EXPECT_EQ(raw().getBool("isWindowsMaximized"), false);
    EXPECT_EQ(raw().getString("appLocale"), "fa");
    EXPECT_EQ(raw().getStringList("pinnedChequeGroups"), QStringList());
    EXPECT_EQ(raw().getString("userEmail"), "kept@example.org");

    // A JSON null (a hand-edited file) is a wrong type like any other.
    {
        // The file is edited directly, outside the store, and then reopened.
        auto json = fileJson();
        json["isWindowsMaximized"] = nullptr;
        QFile f(SharedPreferencesStore::defaultFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(json.dump()));
    }
    restart();
    // A null is handled per key: the file still parses and nothing is set aside.
    EXPECT_TRUE(KorvelPreference::store().setAsideFile().isEmpty());
    EXPECT_FALSE(kt.isWindowsMaximized());
    EXPECT_EQ(raw().getString("userEmail"), "kept@example.org");

    // Each fallback left one warning line in the log, naming the key but never its value.
    QString log;
    // Collects the text of every log_*.txt file in the logger folder.
    for (const QFileInfo &f : QDir(ZvLogger::logFolder()).entryInfoList({"log_*.txt"}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    for (const char *key : {"defaultCurrency", "isWindowsMaximized", "appLocale", "currentWorkspaceId"})
        EXPECT_TRUE(log.contains(QString("[WARN][Preferences]")) && log.contains(key)) << key;
    EXPECT_FALSE(log.contains("a,b"));

    // SyncClientDate parses a JSON array of objects with string members; a top-level object, a
    // number member, a non-object element or text that is not JSON each make it throw instead of
    // falling back.
    raw().setString("SyncClientDate", R"([{"checkgroups":"12"}])");
    ASSERT_EQ(kt.SyncClientDate().size(), 1u);
    EXPECT_EQ(kt.SyncClientDate()[0].value("checkgroups"), "12");
    for (const char *bad : {R"({"a":"1"})", R"([{"a":1}])", R"([1])", "not json"}) {
        raw().setString("SyncClientDate", bad);
        EXPECT_ANY_THROW(kt.SyncClientDate()) << bad;
    }
}

TEST_F(PreferencesTest, GridLayoutDefaultIsFixedByTheFirstRead)
{
    // The default cheque layout is written on first read; each column lists order, width, isHidden
    // and froze in that order, and order counts from 0.
    const auto cheque = nlohmann::ordered_json::parse(kt.getChequeColumnsOrder(1000).toStdString());
    std::vector<std::string> ids;
    std::vector<double> widths;
    for (auto it = cheque.begin(); it != cheque.end(); ++it) {
        ids.push_back(it.key());
        widths.push_back(it.value()["width"].get<double>());
        EXPECT_EQ(it.value()["order"].get<int>(), int(ids.size()) - 1);
        EXPECT_EQ(it.value()["isHidden"], false);
        EXPECT_EQ(it.value()["froze"], "none");
        std::vector<std::string> members;
        for (auto m = it.value().begin(); m != it.value().end(); ++m)
            members.push_back(m.key());
        EXPECT_EQ(members, (std::vector<std::string>{"order", "width", "isHidden", "froze"}));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"number", "title", "payee", "offset", "count", "interest", "raas", "sum",
                                             "actions"}));
    EXPECT_EQ(widths, (std::vector<double>{90, 250, 130, 140, 140, 300, 130, 150, 130}));
    // A read with a different argument gives the same text, because the layout stored by the first
    // read is returned.
    EXPECT_EQ(kt.getChequeColumnsOrder(500), kt.getChequeColumnsOrder(1000));

    // The factor layout has seven columns, with actions last at order 6.
    const auto factor = nlohmann::ordered_json::parse(kt.getFactorColumnsOrder(1000).toStdString());
    EXPECT_EQ(factor.size(), 7u);
    EXPECT_EQ(factor["title"]["width"].get<double>(), 350);
    EXPECT_EQ(factor["actions"]["order"].get<int>(), 6);
}

TEST_F(PreferencesTest, ClientIdIsAV4UuidFixedByItsFirstRead)
{
    // clientId must be a random-version UUID kept in the store, so later calls give the same text.
    const QString first = KorvelGlobal::clientId();
    EXPECT_EQ(QUuid(first).version(), QUuid::Random);
    EXPECT_EQ(KorvelGlobal::clientId(), first);
    EXPECT_EQ(raw().getString("clientId"), first);
}

TEST_F(PreferencesTest, UnreadableFileIsKeptAsideAndSettingsStartFromDefaults)
{
    // A value is saved first so the test can show it is gone once the file is unreadable.
    KorvelPreference().savePref("workspaceRegistryJson", "[registry]");
    const QString path = SharedPreferencesStore::defaultFilePath();
    // The cases are a truncated object, a JSON array where an object belongs, and an empty file.
    for (const QByteArray &broken : {QByteArray("{\"workspaceRegistryJson\": \"[regis"), QByteArray("[1,2]"),
                                     QByteArray()}) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(broken);
        }
        // Opening still succeeds in each case, with the broken bytes copied to a .unreadable- file
        // and settings reading their defaults.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        const QString aside = KorvelPreference::store().setAsideFile();
        ASSERT_FALSE(aside.isEmpty());
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), broken);
        EXPECT_TRUE(aside.startsWith(path + ".unreadable-"));
        EXPECT_EQ(kt.appLocale(), "fa");
        EXPECT_EQ(kt.workspaceRegistryJson(), "");
        EXPECT_TRUE(fileJson().is_object()); // the store writes a fresh, valid file
    }
    // Three distinct copies kept, none overwritten.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"*.unreadable-*"}, QDir::Files).size(), 3);
}

TEST_F(PreferencesTest, FilesOverTheCapsAreKeptAsideWithoutParsingAndWritesStayWithinThem)
{
    const QString path = SharedPreferencesStore::defaultFilePath();
    // The cases are a nesting far beyond the depth cap, a file longer than the size cap, and a
    // file exactly at the depth cap whose string b holds brackets that must not count towards it.
    const QByteArray deep = "{\"a\":" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    QByteArray big = "{\"workspaceRegistryJson\":\"";
    big += QByteArray(SharedPreferencesStore::maxFileBytes, 'x') + "\"}";
    QByteArray atDepth = "{\"a\":" + QByteArray(SharedPreferencesStore::maxNestingDepth - 1, '[')
                         + QByteArray(SharedPreferencesStore::maxNestingDepth - 1, ']') + ",\"b\":\"[[[[\\\"[[\"}";
    struct Case {
        const char *name;
        QByteArray bytes;
        bool keptAside;
    };
    // Only the first two are set aside without parsing; the third parses, and its string keeps its
    // brackets.
    for (const Case &c : {Case{"deeply nested", deep, true}, Case{"over the size cap", big, true},
                          Case{"brackets inside texts do not count", atDepth, false}}) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // The timer covers opening and the first write, which must stay under two seconds in every
        // case.
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(KorvelPreference::initSP().isOk()) << c.name;
        EXPECT_EQ(!KorvelPreference::store().setAsideFile().isEmpty(), c.keptAside) << c.name;
        // The first write after opening costs one pass over a file within the caps.
        kt.setAppLocale("en");
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
        if (c.keptAside) {
            QFile kept(KorvelPreference::store().setAsideFile());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            // The set-aside copy is as long as the original bytes.
            EXPECT_EQ(kept.size(), c.bytes.size()) << c.name;
        } else {
            EXPECT_EQ(raw().getString("b"), "[[[[\"[[") << c.name;
        }
        // In every case the new locale reached a valid file.
        EXPECT_EQ(fileJson()["appLocale"], "en") << c.name;
    }

    // A write that would take the file over the size cap is refused and not kept in memory, so
    // the next start still reads every other setting.
    kt.setUserEmail("kept@example.org");
    // The oversized value is refused: the setter returns false, the getter still reads empty and
    // the file stays within the cap.
    EXPECT_FALSE(kt.setSyncRunHistoryJson(QString(SharedPreferencesStore::maxFileBytes, 'y')));
    EXPECT_EQ(kt.syncRunHistoryJson(), "");
    EXPECT_LE(QFileInfo(path).size(), SharedPreferencesStore::maxFileBytes);
    restart();
    // After reopening nothing is set aside, and the email saved before the refused write is still
    // read.
    EXPECT_TRUE(KorvelPreference::store().setAsideFile().isEmpty());
    EXPECT_EQ(kt.userEmail(), "kept@example.org");
}

} // namespace
