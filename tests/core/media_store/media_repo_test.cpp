// Attaching images into the mounted workspace and re-anchoring stored paths, over a real
// workspace database.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "media_store/media_path_rebase.h"
#include "media_store/media_paths.h"
#include "media_store/media_repo.h"
#include "media_store/media_source.h"
#include "core/workspace/workspace_test_support.h"
#include "cheque_group/cheque_group_repository.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/invoice_details_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "factor_group/factor_repository.h"
#include "model/import_form_type.h"

using namespace korvel;

namespace {

// Each test starts from a booted workspace; images is that workspace's media folder, and picked is
// a temporary folder that holds the source files.
class MediaRepoTest : public korvel::test::WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        boot();
        // currentId() is dereferenced, so boot() must leave a workspace current.
        images = WorkspacePaths::mediaDir(*WorkspaceManager::instance().currentId());
    }

    // Saves an 8 by 6 blue image in the given format under the picked folder and returns its path;
    // the name may carry any extension, or none, whatever the format.
    QString picture(const QString &name, const char *format)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = picked.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Writes raw bytes for a source that is not an image; the QFile closes and flushes as the
    // function returns, before the caller reads the file.
    QString file(const QString &name, const QByteArray &content)
    {
        QFile f(picked.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }

    static SqlRows mediaRows()
    {
        // Ordered by creation time, then by uuid, so the row list comes back in a stable order.
        return AppDatabase::appDB()->select("SELECT * FROM \"Media\" ORDER BY \"created_at\", \"uuid\"");
    }

    QString images;
    QTemporaryDir pickedDir;
    QDir picked{pickedDir.path()};
};

// A store whose insert always throws, used to check that attach removes its copy when the row
// cannot be recorded.
class ThrowingStore : public MediaStore {
public:
    void insertMedia(qint64, const QString &, const QString &, qint64, const QString &) override
    {
        throw std::runtime_error("disk full");
    }
};

} // namespace

TEST_F(MediaRepoTest, AttachCopiesTheFileUnderANewNameAndRecordsIt)
{
    struct Case {
        QString name;
        const char *format; // none: a document, not a picture
        QString ext;
        QString mime;
    };
    const Case cases[] = {
        {"photo.png", "PNG", ".png", "image/png"},
        {"Scan.JPEG", "JPEG", ".jpeg", "image/jpeg"},
        {"noextension", "PNG", ".jpg", "image/jpeg"}, // the name decides the extension and the type
        {"report.pdf", nullptr, ".pdf", "application/pdf"}, // an invoice's PDF is an attachment too
    };
    for (const Case &c : cases) {
        // The PDF case gets plain bytes and the others a real picture, but the extension and MIME
        // type follow the source name alone.
        const QString source = c.format ? picture(c.name, c.format) : file(c.name, "%PDF-1.4 an invoice");
        const QString uuid = MediaRepo::forMountedWorkspace().attach(source);
        // The copy is named by the returned uuid plus the normalised extension, inside the
        // workspace's images folder.
        const QString copy = images + "/" + uuid + c.ext;
        EXPECT_TRUE(QFile::exists(copy)) << c.name.toStdString();
        const SqlRows rows =
            AppDatabase::appDB()->select("SELECT * FROM \"Media\" WHERE \"uuid\" = ?", {uuid});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text(u"file_path"), copy);
        EXPECT_EQ(rows[0].text(u"mime_type"), c.mime);
        // The size is that of the source; url starts empty and changed_at is set at insert.
        EXPECT_EQ(rows[0].integer(u"size_bytes"), QFileInfo(source).size());
        EXPECT_EQ(rows[0].text(u"url"), "");
        EXPECT_GT(rows[0].integer(u"changed_at"), 0);
        EXPECT_EQ(rows[0].integer(u"is_deleted"), 0);
    }

    // The same file twice: two copies, two rows.
    const QString again = picture("again.png", "PNG");
    // Each attach makes its own copy and row, so two calls return different uuids: four earlier
    // plus two gives six rows and six files.
    EXPECT_NE(MediaRepo::forMountedWorkspace().attach(again), MediaRepo::forMountedWorkspace().attach(again));
    EXPECT_EQ(mediaRows().size(), 6u);
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 6);
}

TEST_F(MediaRepoTest, AttachRefusesAMissingFileBeforeCopying)
{
    const std::pair<QString, QString> cases[] = {
        {picked.filePath("gone.png"), "Selected file does not exist: "},
        {picked.path(), "Selected file does not exist: "}, // a folder is no file
    };
    // A missing file and a folder both fail with the same message followed by the path, and
    // neither leaves a row or a file.
    for (const auto &[path, error] : cases) {
        try {
            MediaRepo::forMountedWorkspace().attach(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const std::exception &e) {
            EXPECT_EQ(QString(e.what()), error + path);
        }
    }
    EXPECT_TRUE(mediaRows().empty());
    EXPECT_TRUE(QDir(images).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaRepoTest, AFailedRecordRemovesTheCopy)
{
    // The repo takes the failing store and the real media root, so the copy is written and then
    // its row is refused.
    const MediaRepo repo(std::make_shared<ThrowingStore>(), MediaPaths::mediaRoot());
    try {
        repo.attach(picture("x.png", "PNG"));
        FAIL();
    } catch (const std::exception &e) {
        // The store's message is wrapped with the MediaRepo.attach prefix.
        EXPECT_STREQ(e.what(), "MediaRepo.attach failed: disk full");
    }
    EXPECT_TRUE(QDir(images).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaRepoTest, AttachNeedsAMountedWorkspace)
{
    WorkspaceManager::release();
    // Once the workspace is released there is nowhere to attach, and a std::exception is thrown.
    EXPECT_THROW(MediaRepo::forMountedWorkspace().attach(picture("x.png", "PNG")), std::exception);
}

TEST_F(MediaRepoTest, RebaseReanchorsUsablePathsOnceAndLeavesTheRestAlone)
{
    const QString root = MediaPaths::mediaRoot();
    struct Row {
        const char *uuid;
        QString stored;
        QString after;
        int deleted;
    };
    // Three rows are re-anchored under the current root: a Windows path from another machine, a
    // relative path, and a deleted row; the current, single-segment, escaping and blank paths stay
    // as they are.
    const QList<Row> rows = {
        {"foreign", "D:\\old\\workspaces\\W-1\\images\\a.png", root + "/images/a.png", 0},
        {"relative", "images/b.png", root + "/images/b.png", 0},
        {"deleted", "/elsewhere/korvel/workspaces/W-2/images/c.png", root + "/images/c.png", 1},
        {"current", root + "/images/d.png", root + "/images/d.png", 0},
        {"single", "a.png", "a.png", 0},
        {"escape", "/x/../passwd", "/x/../passwd", 0},
        {"blank", "", "", 0},
    };
    for (const Row &r : rows)
        AppDatabase::appDB()->insert(
            "INSERT INTO \"Media\" (\"uuid\", \"file_path\", \"is_deleted\", \"changed_at\") VALUES (?, ?, ?, 7)",
            {QString(r.uuid), r.stored, qint64(r.deleted)});

    // runNow returns the number of rows it rewrote.
    EXPECT_EQ(MediaPathRebase::runNow(), 3);
    for (const Row &r : rows) {
        const SqlRows got = AppDatabase::appDB()->select(
            "SELECT \"file_path\", \"changed_at\" FROM \"Media\" WHERE \"uuid\" = ?", {QString(r.uuid)});
        EXPECT_EQ(got.at(0).text(u"file_path"), r.after) << r.uuid;
        EXPECT_EQ(got.at(0).integer(u"changed_at"), 7) << r.uuid; // not a change to sync
    }
    // A second run finds every usable path already anchored and changes nothing.
    EXPECT_EQ(MediaPathRebase::runNow(), 0);

    // Without a mounted workspace it logs and completes.
    WorkspaceManager::release();
    EXPECT_EQ(MediaPathRebase::runNow(), 0);
}

TEST_F(MediaRepoTest, ARowResolvesToItsLocalCopyElseItsUrlElseNothing)
{
    const QString uuid = MediaRepo::forMountedWorkspace().attach(picture("p.png", "PNG"));
    MediaModel row;
    row.uuid = uuid;
    // The stored path's last two segments, images and the file name, find the local copy despite
    // the other computer's folder.
    row.filePath = "D:\\other\\images\\" + uuid + ".png"; // written on another computer
    // Spaces around the URL are trimmed when it is used.
    row.url = "  https://cdn.example/x.png ";
    EXPECT_EQ(MediaModelSourceX::toMediaSource(row), MediaSource(MediaSourceLocal{images + "/" + uuid + ".png"}));
    EXPECT_TRUE(MediaModelSourceX::isUploadedToCdn(row));

    QFile::remove(images + "/" + uuid + ".png");
    // With no local file left, the trimmed URL becomes the source.
    EXPECT_EQ(MediaModelSourceX::toMediaSource(row), MediaSource(MediaSourceRemote{"https://cdn.example/x.png"}));

    row.url = "   ";
    EXPECT_FALSE(MediaModelSourceX::isUploadedToCdn(row));
    // A blank URL counts as not uploaded, and with no file either the source is unavailable.
    EXPECT_EQ(MediaModelSourceX::toMediaSource(row), MediaSource(MediaSourceUnavailable{}));

    // A path leading out of the images folder is never used, even when a file is there.
    QFile outside(MediaPaths::mediaRoot() + "/secret.png");
    outside.open(QIODevice::WriteOnly);
    outside.close();
    row.filePath = "secret.png";
    // secret.png is a single segment, which resolve rejects, so the existing file under the media
    // root is never used.
    EXPECT_EQ(MediaModelSourceX::toMediaSource(row), MediaSource(MediaSourceUnavailable{}));
}

namespace {
// What an images folder holds, pending copies included.
QStringList filesIn(const QString &folder)
{
    // Hidden entries are listed too and names are sorted, so the lists compare in a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

TEST_F(MediaRepoTest, ACopyWaitsUnderAPendingNameUntilItsTransactionCommits)
{
    const auto db = AppDatabase::appDB();
    QString uuid;
    // Inside the transaction the copy carries a .pending suffix; on commit it is renamed to
    // uuid.png and its row is kept.
    db->transaction([&] {
        uuid = MediaRepo::forMountedWorkspace().attach(picture("p.png", "PNG"));
        // Not committed yet: a kill now must leave nothing that looks like a settled copy.
        EXPECT_EQ(filesIn(images), QStringList{uuid + ".png.pending"});
    });
    EXPECT_EQ(filesIn(images), QStringList{uuid + ".png"});
    EXPECT_EQ(mediaRows().size(), 1u);
}

TEST_F(MediaRepoTest, CopiesOfRolledBackInsertsAreRemoved)
{
    const auto db = AppDatabase::appDB();
    const QString source = picture("p.png", "PNG");
    auto attach = [&] { return MediaRepo::forMountedWorkspace().attach(source); };
    struct Case {
        const char *name;
        std::function<QStringList()> run; // returns the uuids whose copies must remain
    };
    // Each case clears the table and the folder, runs, and returns the uuids whose copies must
    // survive; only those files and that many rows may remain.
    const Case cases[] = {
        {"the transaction rolls back",
         [&] {
             EXPECT_THROW(db->transaction([&] {
                 attach();
                 // Both copies made before the throw are removed along with the rollback.
                 attach();
                 throw std::runtime_error("later step failed");
             }),
                          std::runtime_error);
             return QStringList{};
         }},
        {"a savepoint rolls back inside a committed transaction",
         [&] {
             QString kept;
             db->transaction([&] {
                 // The outer attach commits while the inner one's savepoint rolls back, so only
                 // the first copy stays.
                 kept = attach();
                 EXPECT_THROW(db->transaction([&] {
                     attach();
                     throw std::runtime_error("inner step failed");
                 }),
                              std::runtime_error);
             });
             return QStringList{kept};
         }},
        {"a released savepoint is undone with its transaction",
         [&] {
             EXPECT_THROW(db->transaction([&] {
                 // The inner transaction succeeds, yet its copy is still removed when the outer
                 // one rolls back.
                 db->transaction([&] { attach(); });
                 throw std::runtime_error("outer step failed");
             }),
                          std::runtime_error);
             return QStringList{};
         }},
        {"the database refuses the row inside a transaction that goes on",
         [&] {
             // The trigger makes every insert into Media abort, so attach throws while the
             // surrounding transaction carries on and commits.
             db->customStatement("CREATE TRIGGER refuse BEFORE INSERT ON \"Media\" BEGIN SELECT RAISE(ABORT, 'no'); END");
             db->transaction([&] { EXPECT_THROW(attach(), std::runtime_error); });
             // Dropped so that the later cases can insert again.
             db->customStatement("DROP TRIGGER refuse");
             return QStringList{};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->customStatement("DELETE FROM \"Media\"");
        // Starts each case from an empty folder, since filesIn lists everything in it.
        for (const QString &f : filesIn(images))
            QFile::remove(images + "/" + f);
        const QStringList kept = c.run();
        QStringList expected;
        for (const QString &uuid : kept)
            expected << uuid + ".png";
        EXPECT_EQ(filesIn(images), expected);
        EXPECT_EQ(mediaRows().size(), std::size_t(kept.size()));
    }
}

TEST_F(MediaRepoTest, PendingCopiesLeftByAKilledProcessAreSettledAtTheNextMount)
{
    // What a kill leaves: a copy whose row was committed just before the kill, one whose
    // transaction never committed, and the user's other files.
    const QString committed = MediaRepo::forMountedWorkspace().attach(picture("c.png", "PNG"));
    // Renaming the settled copy back to .pending recreates a kill after the commit but before the
    // rename.
    ASSERT_TRUE(QFile::rename(images + "/" + committed + ".png", images + "/" + committed + ".png.pending"));
    // No Media row has this uuid, so its pending copy belongs to no committed attach.
    const QString orphan = "0b7c1f0e-4d5a-4b7e-9c3a-2f6d8e9a1b2c";
    QFile::copy(picked.filePath("c.png"), images + "/" + orphan + ".png.pending");
    QFile::copy(picked.filePath("c.png"), images + "/keep.png");

    auto &manager = WorkspaceManager::instance();
    // Mounting again settles the folder: the committed copy loses its .pending suffix, the orphan
    // is removed, and keep.png is left untouched.
    korvel::test::await(manager.mount(*manager.currentId()));
    EXPECT_EQ(filesIn(images), (QStringList{committed + ".png", "keep.png"}));
}

TEST_F(MediaRepoTest, APictureSavedWithAGroupSharesTheGroupsFate)
{
    const QString source = picture("group.png", "PNG");
    auto chequeGroup = [](const QString &uuid) {
        auto g = CheckGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.importedFrom = ImportFormType::none;
        return g;
    };
    auto invoiceGroup = [](const QString &uuid) {
        auto g = InvoiceGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.importedFrom = ImportFormType::none;
        return g;
    };
    auto cheque = [](const QString &uuid) {
        auto c = CheckDetailsEntityCompanion::insert();
        c.uuid = uuid;
        return c;
    };
    auto invoice = [](const QString &uuid) {
        auto c = InvoiceDetailsEntityCompanion::insert();
        c.uuid = uuid;
        // The invoice points to the group i1 that is saved with it.
        c.invoiceGroupId = QStringLiteral("i1");
        return c;
    };
    // Two rows with one uuid: the save fails after the picture was attached.
    EXPECT_TRUE(ChequeGroupRepository::addChequeGroupWithCheques(chequeGroup("c1"), {cheque("x"), cheque("x")}, source).isFailure());
    EXPECT_TRUE(FactorRepository::addFactorGroupWithFactors(invoiceGroup("i1"), {invoice("y"), invoice("y")}, source).isFailure());
    // The failed saves undo the picture's row and its copy, pending copies included.
    EXPECT_TRUE(mediaRows().empty());
    EXPECT_TRUE(QDir(images).entryList(QDir::Files | QDir::Hidden).isEmpty());

    ASSERT_TRUE(ChequeGroupRepository::addChequeGroupWithCheques(chequeGroup("c1"), {cheque("x")}, source).isOk());
    ASSERT_TRUE(FactorRepository::addFactorGroupWithFactors(invoiceGroup("i1"), {invoice("y")}, source).isOk());
    const auto db = AppDatabase::appDB();
    QStringList files;
    // Each group records its picture's uuid in media_id, and that uuid plus .png must be the only
    // files in the folder.
    for (const char *sql : {"SELECT \"media_id\" AS m FROM \"CheckGroups\"", "SELECT \"media_id\" AS m FROM \"InvoiceGroups\""})
        files << db->select(sql).at(0).text(u"m") + ".png";
    files.sort();
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    EXPECT_EQ(mediaRows().size(), 2u);
}
