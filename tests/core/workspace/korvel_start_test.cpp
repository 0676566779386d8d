// The real program started with an empty HOME: it mounts a new personal workspace, creates its
// database and seeds it, and records the workspace in the preferences.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

nlohmann::json readPreferences(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
}

} // namespace

TEST(KorvelStartTest, AFirstStartCreatesTheWorkspaceItsDatabaseSampleDataAndRegistryEntry)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        env.remove(var);
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess korvel;
    korvel.setProcessEnvironment(env);
    korvel.setWorkingDirectory(home.path());
    korvel.start(QStringLiteral(KORVEL_BIN_DIR) + "/korvel", {});
    ASSERT_TRUE(korvel.waitForStarted(5000));

    const QString prefsFile = home.path() + "/.config/Quenloft/korvel/korvel_preferences.json";
    nlohmann::json prefs;
    std::string id;
    // Seeding is the last of these steps; its flag is written once the data is committed.
    QTest::qWaitFor(
        [&] {
            if (korvel.state() != QProcess::Running)
                return true;
            prefs = readPreferences(prefsFile);
            if (!prefs.is_object() || !prefs.contains("currentWorkspaceId"))
                return false;
            id = prefs["currentWorkspaceId"].get<std::string>();
            return prefs.value(id + "::isSampleDataInsert", false);
        },
        15000);
    const bool stillRunning = korvel.state() == QProcess::Running;
    korvel.kill();
    korvel.waitForFinished(5000);
    ASSERT_TRUE(stillRunning) << korvel.readAllStandardError().toStdString();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(prefs.value(id + "::isSampleDataInsert", false), true);

    const auto registry = nlohmann::json::parse(prefs["workspaceRegistryJson"].get<std::string>());
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0]["id"], id);
    EXPECT_EQ(registry[0]["kind"], "limited");

    const QString folder = home.path() + "/.local/share/korvel/workspaces/" + QString::fromStdString(id);
    EXPECT_EQ(QDir(folder + "/images").entryList(QDir::Files).size(), 4);
    // Opened for writing: the program was killed, possibly inside a later step's transaction (the
    // print configuration is ensured after seeding), and only a writer may roll its journal back, as
    // the next start does.
    SQLite::Database db((folder + "/KorveleCheck2.db").toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 1);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CheckGroups").getInt(), 2);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CheckDetails").getInt(), 5);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM InvoiceGroups").getInt(), 2);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Media").getInt(), 4);
}
