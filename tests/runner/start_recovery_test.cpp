// The real program (the built korvel with its app module) started over preferences and workspace
// folders as earlier runs, hand edits and kills leave them: it always comes up, seeds a workspace
// once, keeps damaged values aside, and never registers a workspace twice or without a folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runner_process_fixture.h"

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

class RealStart : public ::testing::Test {
protected:
    RealStart() : runner(false) {}

    QString configFolder() const { return runner.home() + "/.config/Quenloft/korvel"; }
    QString prefsPath() const { return configFolder() + "/korvel_preferences.json"; }
    QString dataFolder() const { return runner.dataHome() + "/korvel"; }
    QString workspaceFolder(const QString &id) const { return dataFolder() + "/workspaces/" + id; }

    void writePrefs(const QByteArray &bytes) const
    {
        QDir().mkpath(configFolder());
        QFile f(prefsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    Json prefs() const
    {
        QFile f(prefsPath());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    QList<Json> registry() const
    {
        QList<Json> out;
        const Json p = prefs();
        if (!p.is_object() || !p.contains("workspaceRegistryJson"))
            return out;
        // The getter stores the empty text before the first entry is written.
        const Json list = Json::parse(p["workspaceRegistryJson"].get<std::string>(), nullptr, false);
        if (list.is_array())
            for (const auto &e : list)
                out << e;
        return out;
    }
    QString log() const
    {
        QString text;
        for (const QFileInfo &f : QDir(dataFolder() + "/log").entryInfoList({"log_*.txt"}, QDir::Files)) {
            QFile file(f.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // A workspace database file made by an earlier run (the schema comes at its first mount).
    void makeWorkspaceWithDatabase(const QString &id) const
    {
        QDir().mkpath(workspaceFolder(id) + "/images");
        SQLite::Database db((workspaceFolder(id) + "/KorveleCheck2.db").toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }
    static qint64 groups(const QString &dbPath)
    {
        SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM CheckGroups").getInt64();
    }

    // Starts the program and waits until its start-up has run to the end (its "Start App" line,
    // which comes after the sample data); the process must still be alive then.
    QProcess *startAndSettle()
    {
        const int before = log().count("Start App");
        QProcess *p = runner.start({});
        const bool settled = QTest::qWaitFor(
            [&] { return log().count("Start App") > before || p->state() == QProcess::NotRunning; }, 30000);
        EXPECT_TRUE(settled && p->state() == QProcess::Running) << RunnerProcesses::output(p).toStdString();
        return p;
    }
    void stop(QProcess *p)
    {
        ::kill(p->processId(), SIGTERM);
        EXPECT_EQ(RunnerProcesses::waitForExit(p, 30000), 0) << RunnerProcesses::output(p).toStdString();
    }

    RunnerProcesses runner;
};

TEST_F(RealStart, WrongTypedPreferencesFallBackWithWarningsAndTheRestOfTheFileStays)
{
    // Every value of the wrong type at once; a workspace flag is scoped by the stored id, which is
    // itself a number here, so the flag of "no-workspace" is the one the start reads.
    writePrefs(R"({"userEmail":"kept@example.org","currentWorkspaceId":123,"isWindowsMaximized":null,)"
               R"("no-workspace::isSampleDataInsert":"yes","appLocale":7,"pinnedChequeGroups":"a",)"
               R"("defaultInterest":"4","hasSeenIntro":"no","themeMode":[1]})");
    QProcess *p = startAndSettle();
    // The maximised state is applied a little after the window shows; the start must survive it.
    ASSERT_TRUE(RunnerProcesses::waitForLine(p, "window shown"));
    EXPECT_FALSE(QTest::qWaitFor([&] { return p->state() != QProcess::Running; }, 1500))
        << RunnerProcesses::output(p).toStdString();

    const Json after = prefs();
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["userEmail"], "kept@example.org");
    EXPECT_EQ(after["isWindowsMaximized"], false);
    EXPECT_EQ(after["appLocale"], "fa");
    EXPECT_TRUE(after["currentWorkspaceId"].is_string());
    ASSERT_EQ(registry().size(), 1);
    EXPECT_EQ(after["currentWorkspaceId"], registry()[0]["id"]);
    // No preferences file was kept aside: only the wrong values were replaced.
    EXPECT_TRUE(QDir(configFolder()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
    const QString text = log();
    EXPECT_GE(text.count("[WARN][Preferences]"), 3) << text.toStdString();
    for (const char *key : {"currentWorkspaceId", "isWindowsMaximized", "appLocale"})
        EXPECT_TRUE(text.contains(key)) << key;
    stop(p);
}

TEST_F(RealStart, SampleDataIsInsertedOnceEvenWhenThePreferencesAreKeptAside)
{
    QProcess *first = startAndSettle();
    const QList<Json> entries = registry();
    ASSERT_EQ(entries.size(), 1);
    const QString id = QString::fromStdString(entries[0]["id"].get<std::string>());
    const QString db = workspaceFolder(id) + "/KorveleCheck2.db";
    const qint64 seeded = groups(db);
    ASSERT_GT(seeded, 0);
    EXPECT_TRUE(QFileInfo::exists(workspaceFolder(id) + "/sample_data_inserted"));
    first->kill(); // as a power cut would
    RunnerProcesses::waitForExit(first);

    // The next start finds the preferences unreadable, keeps them aside and adopts the workspace
    // from its folder: its data is there, and no second set of samples joins it.
    writePrefs("{\"workspaceRegistryJson\": \"[{\\\"id\\\"");
    QProcess *second = startAndSettle();
    EXPECT_EQ(QDir(configFolder()).entryList({"*.unreadable-*"}, QDir::Files).size(), 1);
    EXPECT_EQ(prefs()["currentWorkspaceId"], id.toStdString());
    EXPECT_EQ(groups(db), seeded);
    stop(second);
}

TEST_F(RealStart, ADamagedRegistryIsKeptAsideBeforeTheWorkspacesAreAdoptedAgain)
{
    makeWorkspaceWithDatabase("W-team-00000001");
    // A team entry with its name, beside an entry whose id is no workspace id.
    const QByteArray damaged =
        R"([{"id":"W-team-00000001","kind":"licensed","createdAtMs":5,"teamId":"team-9","cachedLicenseSummary":"Acme"},)"
        R"({"id":"../../outside","kind":"limited","createdAtMs":6}])";
    Json file = Json::object();
    file["workspaceRegistryJson"] = damaged.toStdString();
    file["currentWorkspaceId"] = "W-team-00000001";
    file["userEmail"] = "kept@example.org";
    writePrefs(QByteArray::fromStdString(file.dump()));

    QProcess *p = startAndSettle();
    const QStringList kept = QDir(configFolder()).entryList({"korvel_preferences.json.damaged-registry-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile copy(configFolder() + "/" + kept[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The folder was adopted and mounted; nothing outside the workspaces root was made.
    ASSERT_EQ(registry().size(), 1);
    EXPECT_EQ(registry()[0]["id"], "W-team-00000001");
    EXPECT_EQ(prefs()["currentWorkspaceId"], "W-team-00000001");
    EXPECT_EQ(prefs()["userEmail"], "kept@example.org");
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/outside"));
    EXPECT_FALSE(QFileInfo::exists(runner.dataHome() + "/outside"));
    stop(p);
}

// What a start killed between registering its new workspace and mounting it leaves behind: the
// registry entry, and no folder (an older build), an empty folder, or a folder whose database was
// never created; the current id was not stored yet.
TEST_F(RealStart, AStartKilledBeforeItsFirstMountIsCompletedNotDoubled)
{
    struct Case {
        const char *name;
        bool folder;
        bool images;
    };
    for (const Case c : {Case{"no folder", false, false}, Case{"empty folder", true, false},
                         Case{"folder without database", true, true}}) {
        SCOPED_TRACE(c.name);
        QDir(runner.home()).removeRecursively();
        QDir().mkpath(runner.home() + "/runtime");
        QFile::setPermissions(runner.home() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString id = "W-killed-00000001";
        if (c.folder)
            QDir().mkpath(workspaceFolder(id) + (c.images ? "/images" : ""));
        Json file = Json::object();
        file["workspaceRegistryJson"] = R"([{"id":"W-killed-00000001","kind":"limited","createdAtMs":1}])";
        writePrefs(QByteArray::fromStdString(file.dump()));

        QProcess *p = startAndSettle();
        const QList<Json> entries = registry();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0]["id"], id.toStdString());
        EXPECT_EQ(prefs()["currentWorkspaceId"], id.toStdString());
        EXPECT_EQ(QDir(dataFolder() + "/workspaces").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{id});
        EXPECT_TRUE(QFileInfo::exists(workspaceFolder(id) + "/KorveleCheck2.db"));
        EXPECT_GT(groups(workspaceFolder(id) + "/KorveleCheck2.db"), 0); // seeded on its completed first start
        stop(p);
    }
}

TEST_F(RealStart, AnOversizedOrDeeplyNestedPreferencesFileIsKeptAsideAndTheStartGoesOn)
{
    for (const QByteArray &bytes :
         {"{\"a\":" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}",
          "{\"userEmail\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}"}) {
        writePrefs(bytes);
        QProcess *p = startAndSettle();
        const QStringList kept = QDir(configFolder()).entryList({"*.unreadable-*"}, QDir::Files, QDir::Time);
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(QFileInfo(configFolder() + "/" + kept.first()).size(), bytes.size());
        EXPECT_TRUE(prefs().is_object());
        EXPECT_LT(QFileInfo(prefsPath()).size(), 64 * 1024);
        stop(p);
    }
}

// The first start killed the moment its registry reaches the preferences file, before or while it
// mounts: the next start completes that workspace, seeds it once, and registers nothing else.
TEST_F(RealStart, AFirstStartKilledRightAfterRegisteringLeavesOneWorkspaceWithItsFolder)
{
    QProcess *first = runner.start({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !registry().isEmpty(); }, 30000));
    first->kill();
    RunnerProcesses::waitForExit(first);
    const QList<Json> registered = registry();
    ASSERT_EQ(registered.size(), 1);
    const QString id = QString::fromStdString(registered[0]["id"].get<std::string>());
    EXPECT_TRUE(QFileInfo(workspaceFolder(id)).isDir()); // the folder came before the entry

    QProcess *second = startAndSettle();
    ASSERT_EQ(registry().size(), 1);
    EXPECT_EQ(registry()[0]["id"], id.toStdString());
    EXPECT_EQ(prefs()["currentWorkspaceId"], id.toStdString());
    EXPECT_EQ(QDir(dataFolder() + "/workspaces").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{id});
    const qint64 seeded = groups(workspaceFolder(id) + "/KorveleCheck2.db");
    EXPECT_GT(seeded, 0);
    stop(second);

    // And once more: nothing is added or seeded again.
    QProcess *third = startAndSettle();
    EXPECT_EQ(registry().size(), 1);
    EXPECT_EQ(groups(workspaceFolder(id) + "/KorveleCheck2.db"), seeded);
    stop(third);
}

} // namespace
} // namespace korvel::test
