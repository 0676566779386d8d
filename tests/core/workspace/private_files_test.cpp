// The user's data is private: new folders and files are made owner-only whatever the umask, and
// what an earlier version left readable is tightened at start, without following planted links.
#include <QDir>
#include <QFile>
#include <QImage>
#include <sys/stat.h>

#include "logger/zv_logger.h"
#include "media_store/media_repo.h"
#include "utils/private_files.h"
#include "workspace_test_support.h"

using namespace korvel;

namespace {

// Returns the path's permission bits, including setuid, setgid and sticky, or -1 when it cannot be
// stat'ed. lstat reports a symlink's own mode rather than its target's, so a plain 0644 file
// yields 0644.
int modeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Creates the parent folders, writes the content and then chmods to the given mode, so the final
// mode is exactly the one asked for whatever umask is in force.
void writeFile(const QString &path, const QByteArray &content, int mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// Every test here runs under umask 022. The previous mask is restored in TearDown before the base
// fixture tears down.
class PrivateDataTest : public korvel::test::WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        // The usual desktop umask, under which plain creation gives 0755 folders and 0644 files.
        savedUmask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(savedUmask);
        WorkspaceFixture::TearDown();
    }
    // Holds the umask in force before SetUp, so TearDown can put it back.
    mode_t savedUmask = 0;
};

} // namespace

TEST_F(PrivateDataTest, EverythingAFirstStartCreatesIsOwnerOnly)
{
    WorkspaceManager &manager = boot();
    const QString folder = WorkspacePaths::workspaceDir(*manager.currentId());
    // Writing a row makes the database file exist on disk, so its mode can be checked below.
    AppDatabase::appDB()->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES ('g')");

    // A picked image readable by everyone becomes a private copy.
    const QString picked = home.path() + "/Pictures/scan.png";
    QDir().mkpath(QFileInfo(picked).path());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picked, "PNG"));
    ASSERT_EQ(modeOf(picked), 0644);
    // The returned uuid names the copy inside the workspace images folder. That copy, not the 0644
    // original, is expected at 0600 below.
    const QString uuid = MediaRepo::forMountedWorkspace().attach(picked);
    // Logging one line makes the log folder and at least one log file exist.
    ZvLogger::log(QStringLiteral("a line"));

    const std::pair<QString, int> expected[] = {
        {WorkspacePaths::appFolder(), 0700},
        {WorkspacePaths::workspacesRoot(), 0700},
        {folder, 0700},
        {folder + "/images", 0700},
        {folder + "/KorveleCheck2.db", 0600},
        {folder + "/images/" + uuid + ".png", 0600},
        {ZvLogger::logFolder(), 0700},
    };
    for (const auto &[path, mode] : expected)
        EXPECT_EQ(modeOf(path), mode) << path.toStdString();
    // Log file names are not fixed, so every file in the log folder is checked instead.
    const QStringList logs = QDir(ZvLogger::logFolder()).entryList(QDir::Files);
    ASSERT_FALSE(logs.isEmpty());
    for (const QString &log : logs)
        EXPECT_EQ(modeOf(ZvLogger::logFolder() + "/" + log), 0600) << log.toStdString();
}

TEST_F(PrivateDataTest, AnEarlierVersionsReadableDataIsTightenedAtStartWithoutFollowingLinks)
{
    const QString app = WorkspacePaths::appFolder();
    // A workspace folder laid out before boot with no registry entry, so boot has to adopt it.
    const QString folder = app + "/workspaces/W-old-00000001";
    writeFile(folder + "/KorveleCheck2.db", "", 0644);
    writeFile(folder + "/images/a.png", "png", 0644);
    writeFile(app + "/log/log_2026-01-01.txt", "line\n", 0664);
    // The folders are set to 0755 after the files are written, the modes plain creation would have
    // given them.
    for (const QString &dir : {app, app + "/workspaces", folder, folder + "/images", app + "/log"})
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    // Another user's file, linked from inside the data folder: its mode is not ours to change.
    const QString outside = home.path() + "/shared/readme.txt";
    writeFile(outside, "shared", 0644);
    // A file symlink inside the images folder pointing outside the app data. Tightening must leave
    // the target alone.
    ASSERT_TRUE(QFile::link(outside, folder + "/images/link.png"));
    QDir().mkpath(home.path() + "/shared/dir");
    ::chmod(QFile::encodeName(home.path() + "/shared/dir").constData(), 0755);
    // The same check for a directory link placed directly in the app folder.
    ASSERT_TRUE(QFile::link(home.path() + "/shared/dir", app + "/linked-dir"));

    WorkspaceManager &manager = boot();
    ASSERT_EQ(*manager.currentId(), "W-old-00000001"); // adopted, and mounted

    for (const QString &dir : {app, app + "/workspaces", folder, folder + "/images", app + "/log"})
        EXPECT_EQ(modeOf(dir), 0700) << dir.toStdString();
    for (const QString &file : {folder + "/KorveleCheck2.db", folder + "/images/a.png", app + "/log/log_2026-01-01.txt"})
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    // The file target keeps 0644 and the directory target keeps 0755, showing neither link was
    // followed.
    EXPECT_EQ(modeOf(outside), 0644);
    EXPECT_EQ(modeOf(home.path() + "/shared/dir"), 0755);
}
