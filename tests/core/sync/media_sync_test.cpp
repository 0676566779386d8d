// Image upload, download and remote delete against the fake media store, the downloader's
// limits, and two devices of one team syncing groups, images and deletions.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "database/dao/base_dao.h"
#include "datastore/datastore_exception.h"
#include "core/workspace/workspace_test_support.h"
#include "preferences/korvel_preference.h"
#include "support/fake_datastore.h"
#include "support/sync_test_device.h"
#include "support/temp_home.h"
#include "sync/sync_status_service.h"

namespace korvel::test {
namespace {

// Reads a whole file for comparison; a file that cannot be opened yields an empty byte array, so a
// missing download compares unequal to any non-empty expected content.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MediaSyncTest : public ::testing::Test {
protected:
    // Preferences are initialised before the fake backend starts, and the fake datastore admits
    // team-1 with token-1. Both devices use those same credentials against the same backend, so
    // they share one server-side team.
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        ASSERT_TRUE(backend.start());
        server.allowTeam("team-1", "token-1");
        a = std::make_unique<SyncTestDevice>(backend.baseUrl(), "team-1", "token-1");
        b = std::make_unique<SyncTestDevice>(backend.baseUrl(), "team-1", "token-1");
    }

    // Members are built in declaration order: home, backend, the datastore wrapping the backend,
    // then the devices. Destruction runs in reverse, so the devices go before the server they talk
    // to.
    TempHome home;
    FakeBackend backend;
    FakeDatastore server{backend};
    std::unique_ptr<SyncTestDevice> a, b;
};

TEST_F(MediaSyncTest, UploadPassMarksUploadedRowsSkipsMissingFilesAndKeepsFailuresWaiting)
{
    // With nothing attached, a pass finds no pending rows and uploads nothing.
    EXPECT_EQ(awaitTask(a->media->syncPendingMedia())->uploaded, 0);
    a->attachImage("m1", "IMAGE-ONE");
    const QString gone = a->attachImage("m2", "IMAGE-TWO");
    // Removing m2's file leaves its row pending with no file behind it, so the pass counts it as
    // skipped rather than failed.
    QFile::remove(gone);
    QList<QPair<int, int>> progress;
    // The callback collects (done, total) pairs in the order the pass reports them.
    const MediaSyncReport report = *awaitTask(a->media->syncPendingMedia([&](int d, int t) { progress << qMakePair(d, t); }));
    EXPECT_EQ(report.uploaded, 1);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_TRUE(report.failedUuids.isEmpty());
    // Progress starts at 0 of 2 and advances once per pending row, the skipped one included, so it
    // reaches 2 of 2 with only one upload.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    const MediaModel m1 = *a->mediaRow("m1");
    // A successful upload stores the media store's key on the row, and a URL that ends with the
    // row's uuid plus .jpg.
    ASSERT_TRUE(m1.hollbexMediaKey);
    EXPECT_TRUE(server.hasMedia(*m1.hollbexMediaKey));
    EXPECT_TRUE(m1.url.endsWith("/m1.jpg"));

    a->attachImage("m3", "IMAGE-THREE");
    // An upload answered without a URL counts as a failure, and m3 is listed in failedUuids.
    server.answerUploadsWithoutUrl(true);
    EXPECT_EQ(awaitTask(a->media->syncPendingMedia())->failedUuids, QStringList{"m3"});
    server.answerUploadsWithoutUrl(false);
    // A hard upload failure also keeps m3 waiting: its URL stays empty, so a later pass picks it
    // up again.
    server.failUploads(true);
    EXPECT_EQ(awaitTask(a->media->syncPendingMedia())->failedUuids, QStringList{"m3"});
    EXPECT_TRUE(a->mediaRow("m3")->url.isEmpty());
}

TEST_F(MediaSyncTest, TwoPassesAtOnceNeverUploadTheSameFileTwice)
{
    a->attachImage("m1", "IMAGE-ONE");
    // A 50 ms delay on upload answers keeps the first pass in flight while the second one starts.
    backend.delayAnswers(FakeDatastore::mediaPath + "/upload", 50);
    auto first = a->media->syncPendingMedia();
    auto second = a->media->syncPendingMedia();
    EXPECT_EQ(awaitTask(std::move(first))->uploaded, 1);
    EXPECT_EQ(awaitTask(std::move(second))->uploaded, 0);
    // Only one of the two overlapping passes uploads m1, and the server counts exactly one upload.
    EXPECT_EQ(server.uploads(), 1);
}

TEST_F(MediaSyncTest, RemoteDeleteSendsOnlyKeysAndAFailedDeleteIsRetriedLater)
{
    a->attachImage("m1", "ONE");
    a->attachImage("m2", "TWO");
    awaitTask(a->media->syncPendingMedia());
    MediaModel keyless = *a->mediaRow("m2");
    // A key made only of blanks is treated as no key. The delete pass counts the removed copy of
    // m1 under uploaded and the blank-keyed row under skipped.
    keyless.hollbexMediaKey = QString("  ");
    const MediaSyncReport mixed = *awaitTask(a->media->deleteRemoteCopies({*a->mediaRow("m1"), keyless}));
    EXPECT_EQ(mixed.uploaded, 1);
    EXPECT_EQ(mixed.skipped, 1);
    // The last delete request carries a single key, the one for m1.
    EXPECT_EQ(server.deleteRequests().back().size(), 1);
    // After its remote copy is deleted, the row's URL is emptied and its key removed.
    EXPECT_EQ(a->mediaRow("m1")->url, "");
    EXPECT_FALSE(a->mediaRow("m1")->hollbexMediaKey.has_value());
    // Still live with its file: it waits for upload again.
    EXPECT_EQ(awaitTask(a->media->syncPendingMedia())->uploaded, 1);

    // The user deletes m2 while the media store is down: its key stays, the next sync deletes the copy.
    const MediaModel m2 = *a->mediaRow("m2");
    // While deletes fail, m2 is reported as failed and keeps its key.
    server.failDeletes(true);
    const MediaSyncReport failed = *awaitTask(a->media->deleteRemoteCopies({m2}));
    EXPECT_EQ(failed.failedUuids, QStringList{"m2"});
    // The row is still readable after deleteOne and still holds its key, so a later sync can find
    // the remote copy that remains to be deleted.
    BaseDao<MediaEntityTable>(a->db).deleteOne(m2);
    EXPECT_TRUE(a->mediaRow("m2")->hollbexMediaKey.has_value());
    server.failDeletes(false);
    // The full sync removes the leftover copy. Afterwards the server no longer has the key, the
    // row's key is gone, and the row is flagged deleted.
    a->syncAll();
    EXPECT_FALSE(server.hasMedia(*m2.hollbexMediaKey));
    EXPECT_FALSE(a->mediaRow("m2")->hollbexMediaKey.has_value());
    EXPECT_TRUE(a->mediaRow("m2")->isDeleted.value_or(false));

    // Rows without keys send nothing.
    const std::size_t requests = server.deleteRequests().size();
    // Because the delete-request count does not change, the blank-keyed row sent no request at
    // all.
    EXPECT_EQ(awaitTask(a->media->deleteRemoteCopies({keyless}))->skipped, 1);
    EXPECT_EQ(server.deleteRequests().size(), requests);
}

TEST_F(MediaSyncTest, QuotaAndErrorTextsOfTheMediaStore)
{
    a->attachImage("m1", "ONE");
    awaitTask(a->media->syncPendingMedia());
    const auto stat = *awaitTask(a->media->fetchMediaStat());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->currentFileCount, 1);
    // After one upload, the store reports one file against a cap of 500.
    EXPECT_EQ(stat->maxFileCount, 500);
    // An empty error_localized gives the generic text even when an error field is present. A
    // message field is used as it stands, and text that is not JSON also gives the generic text.
    EXPECT_EQ(DatastoreMediaCdnApi::errorMessage(R"({"error_localized":"","error":"y"})"), "Request failed. Please try again.");
    EXPECT_EQ(DatastoreMediaCdnApi::errorMessage(R"({"status":3,"message":"quota"})"), "quota");
    EXPECT_EQ(DatastoreMediaCdnApi::errorMessage("not json"), "Request failed. Please try again.");
    // Changing the device's token makes the store reject the session; the failure carries the
    // server's invalid-session text.
    a->token = "wrong";
    EXPECT_EQ(failureOf(a->media->fetchMediaStat()), "Exception: invalid session");
}

TEST_F(MediaSyncTest, DownloadsRefuseUnsafeAddressesStalledAndOversizedFiles)
{
    EXPECT_TRUE(BackupApiService::isAllowedAddress(QUrl("https://cdn.example/x.jpg")));
    EXPECT_TRUE(BackupApiService::isAllowedAddress(QUrl("http://127.0.0.1:9/x.jpg")));
    EXPECT_FALSE(BackupApiService::isAllowedAddress(QUrl("http://cdn.example/x.jpg")));
    EXPECT_FALSE(BackupApiService::isAllowedAddress(QUrl("file:///etc/passwd")));

    // An 8-byte cap and a 300 ms timeout make both limits reachable with tiny files and a short
    // stall.
    BackupApiService small(backend.baseUrl(), {.maxMediaBytes = 8, .mediaTimeoutMs = 300});
    const QString target = a->folder + "/images/x.jpg";
    // failureOrEmpty yields an empty string on success and the failure text otherwise.
    const auto failure = [&](const QString &url) { return failureOrEmpty(small.downloadMediaFile(target, url)); };
    // Exactly 8 bytes passes the cap. Nine bytes fails, and no file is left at the target.
    EXPECT_EQ(failure(server.serveFile("/files/ok.jpg", "12345678")), "");
    EXPECT_EQ(fileBytes(target), "12345678");
    QFile::remove(target);
    EXPECT_TRUE(failure(server.serveFile("/files/big.jpg", "123456789")).contains("larger than 8 bytes"));
    EXPECT_FALSE(QFileInfo::exists(target));
    // A request that is never answered runs into the 300 ms timeout; again no partial file stays
    // behind.
    backend.neverAnswer("/files/stall.jpg");
    EXPECT_TRUE(failure(backend.baseUrl() + "/files/stall.jpg").startsWith("Exception: Download failed"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(failure("http://example.invalid/x.jpg").contains("refused address"));
}

TEST_F(MediaSyncTest, TwoDevicesShareGroupsImagesEditsAndDeletions)
{
    // Device A adds a group with an image and syncs.
    a->addChequeGroup("g1", "Shop");
    a->attachImage("img1", "PIXELS");
    // toCompanion gives an editable copy; setting mediaId links group g1 to image img1.
    auto group = a->chequeGroup("g1")->toCompanion();
    group.mediaId = std::optional<QString>("img1");
    BaseDao<CheckGroupsEntityTable>(a->db).updateOne(group);
    // The first run uploads the image as part of the full sync.
    const DataSyncReport up = a->syncAll();
    ASSERT_TRUE(up.success()) << up.details().toStdString();
    EXPECT_EQ(up.media->uploaded, 1);
    // The image's key and URL went to the server with the second run.
    a->syncAll();
    // Only after the second run does the server's Media row for img1 hold a non-empty url.
    ASSERT_TRUE(server.row("team-1", "Media", "img1")->value("url", std::string()).size() > 0);

    // Device B receives the group and fetches its image.
    const DataSyncReport down = b->syncAll();
    ASSERT_TRUE(down.success()) << down.details().toStdString();
    EXPECT_EQ(b->chequeGroup("g1")->name, "Shop");
    EXPECT_EQ(b->chequeGroup("g1")->mediaId.value_or(""), "img1");
    // B downloads exactly one file, and its bytes match what A attached.
    EXPECT_EQ(down.mediaDownload->downloaded, 1);
    EXPECT_EQ(fileBytes(b->imagePath("img1")), "PIXELS");

    // B renames, A deletes another group; both changes cross over.
    a->addChequeGroup("g2", "Temp");
    a->syncAll();
    b->syncAll();
    auto renamed = b->chequeGroup("g1")->toCompanion();
    renamed.name = QString("Shop (B)");
    BaseDao<CheckGroupsEntityTable>(b->db).updateOne(renamed);
    BaseDao<CheckGroupsEntityTable>(a->db).deleteById("g2");
    // A sends the deletion of g2, B then receives it and sends its rename, and A's last run
    // receives the rename.
    a->syncAll();
    b->syncAll();
    a->syncAll();
    EXPECT_EQ(a->chequeGroup("g1")->name, "Shop (B)");
    EXPECT_FALSE(b->chequeGroup("g2").has_value()); // soft-deleted there too
    // chequeGroup returns nothing for a soft-deleted group, yet the row remains with is_deleted =
    // 1.
    EXPECT_EQ(b->count("CheckGroups", "uuid = 'g2' AND is_deleted = 1"), 1);
}

TEST_F(MediaSyncTest, ErrorsShowTheirTextsAndTheRunHistoryRecordsThem)
{
    QString history;
    SyncStatusCallbacks callbacks;
    callbacks.autoSyncMode = [] { return QString("manual"); };
    callbacks.readRunHistory = [&] { return history; };
    // History lives in a local string: the write callback assigns it, and the read callback hands
    // it back.
    callbacks.writeRunHistory = [&](const QString &t) { return history = t; };
    SyncStatusService status(a->db, a->repository, callbacks, SyncStatusTiming{10, 10, 0, 50});
    a->addChequeGroup("g1", "one");
    // A 503 on the sync path fails the first run; clearSwitches restores normal answers for the
    // second.
    backend.failWithHttpStatus(FakeDatastore::syncPath, 503);
    const DataSyncReport failed = *awaitTask(status.syncNow(true));
    backend.clearSwitches();
    const DataSyncReport ok = *awaitTask(status.syncNow(true));
    EXPECT_FALSE(failed.success());
    EXPECT_TRUE(ok.success());
    const auto runs = status.readHistory();
    // History is read newest first, so runs[0] is the later successful run and runs[1] is the
    // failed one.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].success);
    // g1 counts as sent in the successful run, because the failed run did not get it to the
    // server.
    EXPECT_EQ(runs[0].totalSent, 1);
    EXPECT_FALSE(runs[1].success);
    // The 503 is shown to the user as readable text, while the run's log keeps the raw HTTP
    // status.
    EXPECT_EQ(runs[1].errors.first(), "The sync server is temporarily unavailable. Please try again later.");
    EXPECT_TRUE(runs[1].log.contains("❌ Sync failed — HTTP 503"));
}

} // namespace
} // namespace korvel::test
