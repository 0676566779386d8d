// The backup store client against the fake backend: listing shapes, the success rule of each
// operation, the error texts, the request bodies, streamed downloads and refused addresses.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup/backup_api_service.h"
#include "backup_test_support.h"

using namespace korvel;
using namespace korvel::test;
using Json = nlohmann::ordered_json;

namespace {

// Each test builds a BackupApiService on the fake backend's base URL. scratch is a temporary
// folder for archives and download targets.
class BackupApiServiceTest : public BackupFixture {
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        api = std::make_unique<BackupApiService>(backend.baseUrl());
    }
    std::unique_ptr<BackupApiService> api;
    QTemporaryDir scratch;

    // Replaces the list route's handler with a fixed JSON answer and status, bypassing the fake
    // store's own file list.
    void answerList(const Json &answer, int httpStatus = 200)
    {
        backend.on(FakeBackup::listPath, [answer, httpStatus](const FakeBackend::Request &) {
            return FakeBackend::json(answer, httpStatus);
        });
    }
    QString read(const QString &path)
    {
        QFile f(path);
        // The marker text tells a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
};

TEST_F(BackupApiServiceTest, ListingEntriesAreReadByTheirAlternativeNames)
{
    // Four entry shapes: snake_case names, camelCase alternatives with an id and a url, a bare
    // string, and an object holding only a filename.
    answerList(Json{{"status", 0},
                    {"data",
                     {{"files",
                       Json::array({Json{{"name", "a.zip"}, {"size", 2048}, {"created_at", "2024-05-01T00:30:00Z"}},
                                    Json{{"fileId", "k9"}, {"file_name", "b.zip"}, {"fileSize", 5},
                                         {"lastModified", "2024-05-02T10:00:00.123+03:30"}, {"url", "https://x/b"}},
                                    "bare.zip", Json{{"filename", "undated.zip"}}})}}}});
    // The answer's data has no metadata key, so metadata stays empty.
    const BackupListing listing = await(api->getBackupFilesWithMetadata(token));
    ASSERT_EQ(listing.files.size(), 4u);
    EXPECT_FALSE(listing.metadata.has_value());

    const BackupFileModel &a = listing.files[0];
    // Without an id field, the file name doubles as the id.
    EXPECT_EQ(a.id, "a.zip");
    EXPECT_EQ(a.fileName, "a.zip");
    EXPECT_EQ(a.fileSizeBytes, 2048);
    // The fields of a UTC time are shown as they stand, not moved to Tehran's day.
    EXPECT_EQ(a.formattedDate(), "2024-05-01 00:30:00");

    const BackupFileModel &b = listing.files[1];
    EXPECT_EQ(b.id, "k9");
    EXPECT_EQ(b.fileName, "b.zip");
    // An offset time is converted to UTC before formatting: 10:00 at +03:30 is 06:30.
    EXPECT_EQ(b.formattedDate(), "2024-05-02 06:30:00");
    EXPECT_EQ(b.url.value_or(QString()), "https://x/b");
    // toJson writes the url under the downloadUrl key.
    EXPECT_EQ(b.toJson()["downloadUrl"], "https://x/b");

    EXPECT_EQ(listing.files[2].fileName, "bare.zip");
    EXPECT_EQ(listing.files[2].id, "bare.zip");
    // Without a date the entry counts as made now, but it is not a server date.
    EXPECT_EQ(listing.files[3].formattedDay(), QDate::currentDate());
    EXPECT_FALSE(listing.files[3].hasServerDate);
    EXPECT_FALSE(listing.files[3].knownDate().has_value());
}

TEST_F(BackupApiServiceTest, ListingShapesThatYieldNothingOrFail)
{
    // A body without data lists nothing rather than failing.
    answerList(Json{{"status", 0}});
    EXPECT_TRUE(await(api->getBackupFiles(token)).empty());
    // files given as a string and metadata given as a number are ignored, not treated as errors.
    answerList(Json{{"status", 0}, {"data", {{"files", "nope"}, {"metadata", 3}}}});
    const BackupListing odd = await(api->getBackupFilesWithMetadata(token));
    EXPECT_TRUE(odd.files.empty());
    EXPECT_FALSE(odd.metadata.has_value());

    // A member of the wrong type fails the whole listing, unchanged (not as a request failure).
    for (const Json &bad : {Json{{"name", 7}}, Json{{"name", "x"}, {"size", "12"}}, Json{{"name", "x"}, {"size", 1.5}},
                            Json{{"name", "x"}, {"date", "yesterday"}}}) {
        // The first entry is valid, so any failure comes from the bad entry alone.
        answerList(Json{{"data", {{"files", Json::array({Json{{"name", "ok"}}, bad})}}}});
        // Only std::invalid_argument is expected. Catching BackupApiException would mean the bad
        // entry was reported as a request failure, and no exception at all would mean it was
        // accepted.
        try {
            await(api->getBackupFiles(token));
            ADD_FAILURE() << "accepted " << bad.dump();
        } catch (const BackupApiException &) {
            ADD_FAILURE() << "reported as a request failure: " << bad.dump();
        } catch (const std::invalid_argument &) {
        }
    }
}

TEST_F(BackupApiServiceTest, QuotaIsReadWithItsDefaults)
{
    // maxFileCount 0 gives no file limit for the percentage. The number 7 in allowedFileTypes
    // comes back as the text "7".
    const Json quota{{"currentFileCount", 3}, {"maxFileCount", 0}, {"totalSizeMB", 12.5}, {"maxTotalSizeMB", 50},
                     {"allowedFileTypes", Json::array({"zip", 7})}};
    Json data;
    data["files"] = Json::array();
    data["metadata"] = quota;
    answerList(Json{{"data", data}});
    const FileMetadataModel m = await(api->getBackupFilesWithMetadata(token)).metadata.value();
    EXPECT_EQ(m.currentFileCount, 3);
    // Members absent from the answer, remainingFileSlots and maxFileSizeMB, come out as 0.
    EXPECT_EQ(m.remainingFileSlots, 0);
    EXPECT_DOUBLE_EQ(m.maxFileSizeMB, 0.0);
    EXPECT_EQ(m.allowedFileTypes, (QStringList{"zip", "7"}));
    EXPECT_DOUBLE_EQ(m.filePercentage(), 0.0); // no maximum: 0, not a division by zero
    // 12.5 MB of 50 MB is 25 percent.
    EXPECT_DOUBLE_EQ(m.storagePercentage(), 25.0);
    const Json out = m.toJson();
    // ordered_json keeps insertion order, so the collected keys check the exact order toJson
    // writes them in.
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"currentFileCount", "maxFileCount", "remainingFileSlots", "maxFileSizeMB",
                                              "totalSizeMB", "maxTotalSizeMB", "allowedFileTypes"}));
}

TEST_F(BackupApiServiceTest, ListingOnlySucceedsWithHttp200)
{
    fake.addFile("a.zip", "x");
    // Any status other than 200, even 201, is a failure with the fixed error text.
    fake.listHttpStatus = 201;
    EXPECT_EQ(failureOf(api->getBackupFiles(token)), "Exception: " + BackupApiService::fixedErrorText());
    fake.listHttpStatus = 200;
    EXPECT_EQ(await(api->getBackupFiles(token)).size(), 1u);

    // A 500 from the fake backend is reported with the body's message instead.
    backend.failWithHttpStatus(FakeBackup::listPath, 500);
    EXPECT_EQ(failureOf(api->getBackupFiles(token)), "Exception: server failure");
}

TEST_F(BackupApiServiceTest, ErrorMessageExtraction)
{
    const QString fixed = BackupApiService::fixedErrorText();
    // Lookup order is error_localized, then error, then message. The first key present is used
    // even when it is empty, and an empty value gives the fixed text. A number is turned into
    // text, and a non-object or unparsable body gives the fixed text.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {R"({"error_localized":"محلی","error":"raw"})", "محلی"},
        {R"({"error":"raw","message":"m"})", "raw"},
        {R"({"message":"m"})", "m"},
        {R"({"error":"","message":"m"})", fixed}, // the first present member decides
        {R"({"error":404})", "404"},
        {R"(["error"])", fixed},
        {"not json", fixed},
        {"", fixed},
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(BackupApiService::_extractErrorMessage(body), expected) << body.toStdString();
}

TEST_F(BackupApiServiceTest, UploadSendsTheFormAndFollowsTheBodyStatus)
{
    // The file name follows the archive naming pattern, and the fake store must keep it unchanged.
    const QString archive = scratch.filePath("Backup_20240501-14-03-09_linux.zip");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK-bytes");
    f.close();

    await(api->uploadBackupFile(token, archive));
    ASSERT_EQ(fake.files().size(), 1u);
    EXPECT_EQ(fake.files()[0].name, "Backup_20240501-14-03-09_linux.zip");
    EXPECT_EQ(fake.files()[0].bytes, "PK-bytes");
    const auto request = backend.requestsTo(FakeBackup::uploadPath).back();
    // The upload carries the test key in an api-key header.
    EXPECT_EQ(request.headers.value("api-key"), "test-api-key");
    std::vector<QString> names;
    for (const MultipartField &field : parseMultipart(request))
        names.push_back(field.name);
    // The form fields must arrive in this order.
    EXPECT_EQ(names, (std::vector<QString>{"file", "appKey", "apiToken", "allowOverwrite"}));

    // HTTP 200 with a non-zero status is refused; an empty message gives the fixed text.
    backend.on(FakeBackup::uploadPath, [](const FakeBackend::Request &) {
        return FakeBackend::json(Json{{"status", 5}, {"message", ""}});
    });
    EXPECT_EQ(failureOf(api->uploadBackupFile(token, archive)), "Exception: " + BackupApiService::fixedErrorText());
    backend.on(FakeBackup::uploadPath, [](const FakeBackend::Request &) { return FakeBackend::json(Json{{"status", 0}}); });
    EXPECT_EQ(failureOrEmpty(api->uploadBackupFile(token, archive)), "");

    backend.failWithHttpStatus(FakeBackup::uploadPath, 500);
    const QString http = failureOf(api->uploadBackupFile(token, archive));
    // An HTTP error adds the "Upload failed:" prefix, then the server's message, then a detail in
    // parentheses.
    EXPECT_TRUE(http.startsWith("Exception: Upload failed: server failure (")) << http.toStdString();
}

TEST_F(BackupApiServiceTest, UploadWithoutAnAnswerNamesTheTransportError)
{
    // Listening and then closing yields a local port with nothing behind it, so the upload gets no
    // answer at all.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    BackupApiService offline(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const QString archive = scratch.filePath("a.zip");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString text = failureOf(offline.uploadBackupFile(token, archive));
    // With no answer, the message is the fixed text followed by the transport error in
    // parentheses. The size check below shows those parentheses are not empty.
    EXPECT_TRUE(text.startsWith("Exception: Upload failed: " + BackupApiService::fixedErrorText() + " (")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(")"));
    EXPECT_GT(text.size(), QString("Exception: Upload failed: " + BackupApiService::fixedErrorText() + " ()").size());
}

TEST_F(BackupApiServiceTest, RenameAndDeleteIgnoreTheBodyStatusBelow400)
{
    fake.addFile("old.zip", "x");
    // Rename counts as done despite a non-zero body status, because the HTTP status is below 400.
    backend.on(FakeBackup::renamePath, [](const FakeBackend::Request &) { return FakeBackend::json(Json{{"status", 3}}); });
    EXPECT_EQ(failureOrEmpty(api->renameBackupFile(token, "new.zip", "old.zip")), "");
    const Json body = backend.requestsTo(FakeBackup::renamePath).back().json();
    // dump() checks the body's keys, their order and their values exactly.
    EXPECT_EQ(body.dump(), R"({"appKey":"korvel","apiToken":"token-42","oldFileName":"old.zip","newFileName":"new.zip"})");

    backend.on(FakeBackup::deletePath, [](const FakeBackend::Request &) {
        // A 403 fails with the body's error text.
        return FakeBackend::json(Json{{"status", 1}, {"error", "not yours"}}, 403);
    });
    EXPECT_EQ(failureOf(api->deleteBackupFile(token, {"a.zip", "b.zip"})), "Exception: not yours");
    // Several names are sent in one request as a fileNames array.
    EXPECT_EQ(backend.requestsTo(FakeBackup::deletePath).back().json()["fileNames"], Json::array({"a.zip", "b.zip"}));
}

TEST_F(BackupApiServiceTest, DownloadsWriteTheBodyOrFailWithoutTouchingTheTarget)
{
    fake.addFile("full.zip", "archive bytes");
    // An empty stored file covers the case of a declared empty body.
    fake.addFile("empty.zip", "");
    const QString target = scratch.filePath("out.zip");
    await(api->downloadBackupFile(token, "full.zip", target));
    EXPECT_EQ(read(target), "archive bytes");

    // A declared empty body is an empty file.
    await(api->downloadBackupFile(token, "empty.zip", target));
    EXPECT_EQ(read(target), "");

    // Puts known content in the target, so the failing downloads below can be shown to leave it
    // untouched.
    QFile keep(target);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("earlier");
    keep.close();
    // The fake now answers with no body at all, unlike the declared empty one above.
    fake.downloadWithoutBody = true;
    EXPECT_EQ(failureOf(api->downloadBackupFile(token, "empty.zip", target)), "Exception: No data received from server");
    fake.downloadWithoutBody = false;
    const QString missing = failureOf(api->downloadBackupFile(token, "nope.zip", target));
    EXPECT_TRUE(missing.startsWith("Exception: Download failed: file not found (")) << missing.toStdString();

    // A 4-byte limit is below the 13 bytes of "archive bytes", so this download must fail.
    BackupApiLimits small;
    small.maxArchiveBytes = 4;
    BackupApiService capped(backend.baseUrl(), small);
    const QString over = failureOf(capped.downloadBackupFile(token, "full.zip", target));
    EXPECT_TRUE(over.startsWith("Exception: Download failed: ")) << over.toStdString();
    // The earlier content survives all three failed downloads.
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{"out.zip"}); // no partial file left
}

TEST_F(BackupApiServiceTest, MediaDownloadsOnlyFromHttpsOrLoopback)
{
    // The image is served by the fake backend on a loopback address. The request is expected to
    // carry no api-key header.
    const QString url = serveImage("a.jpg", "JPEG");
    const QString target = scratch.filePath("a.jpg");
    await(api->downloadMediaFile(target, url));
    EXPECT_EQ(read(target), "JPEG");
    EXPECT_TRUE(backend.requestsTo("/media/a.jpg").back().headers.value("api-key").isEmpty());

    // Refused addresses: plain http to a remote host, the file and ftp schemes (even to loopback),
    // an empty address and a relative one.
    for (const char *refused : {"http://example.com/a.jpg", "file:///etc/passwd", "ftp://127.0.0.1/a.jpg", "", "a.jpg"}) {
        const QString text = failureOf(api->downloadMediaFile(scratch.filePath("x.jpg"), QString::fromLatin1(refused)));
        EXPECT_TRUE(text.startsWith("Exception: Download failed: ")) << refused;
    }
    EXPECT_FALSE(QFile::exists(scratch.filePath("x.jpg")));
    EXPECT_TRUE(BackupApiService::isAllowedAddress(QUrl("https://cdn.example.com/a.jpg")));
    // A host name that merely begins with localhost is not loopback.
    EXPECT_FALSE(BackupApiService::isAllowedAddress(QUrl("http://localhost.example.com/a.jpg")));

    // The backup store itself is refused on a plain address too: the token would travel in clear.
    BackupApiService plain(QStringLiteral("http://backend.example.com"));
    EXPECT_TRUE(failureOf(plain.getBackupFiles(token)).startsWith("Exception: Refusing"));
    // Braces avoid the parse that would read parentheses around QString() as a function
    // declaration.
    BackupApiService none{QString()};
    EXPECT_EQ(failureOf(none.getBackupFiles(token)), "Exception: No backend address configured");
}

} // namespace
