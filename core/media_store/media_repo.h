#pragma once
// Attaching an image: the picked file is copied into the media folder under a new random name
// and recorded in a Media row whose uuid is that name.
#include <QString>
#include <QtGlobal>
#include <memory>

namespace korvel {

class AppDatabase;

// Records a copy; the database store is the one implementation the application uses.
class MediaStore {
public:
    virtual ~MediaStore() = default;
    virtual void insertMedia(qint64 createdAt, const QString &filePath, const QString &mimeType,
                             qint64 sizeBytes, const QString &uuid) = 0;
};

// Inserts the Media row into the mounted workspace database; a new row has no URL, so the media
// upload picks it up, and its change stamp makes it a pending change for the next sync.
class DatabaseMediaStore : public MediaStore {
public:
    void insertMedia(qint64 createdAt, const QString &filePath, const QString &mimeType, qint64 sizeBytes,
                     const QString &uuid) override;
};

class AppFileUtils {
public:
    // By lower-cased extension; anything unknown (".jpg" and ".jpeg" included) is "image/jpeg".
    static QString mimeTypeFromExtension(const QString &extension);
};

class MediaRepo {
public:
    MediaRepo(std::shared_ptr<MediaStore> store, QString mediaRoot)
        : _store(std::move(store)), _mediaRoot(std::move(mediaRoot)) {}

    // A repository over the mounted workspace's database and media root; throws the mount
    // guard's error when nothing is mounted.
    static MediaRepo forMountedWorkspace();

    // Copies the picked file into <root>/images/<uuid><ext> and records it; returns the uuid.
    // Only image files are taken: a file that does not decode as an image is refused before
    // anything is copied. Fails with "Selected file does not exist: <path>" for a missing file,
    // and with "MediaRepo.attach failed: <error>" when recording fails (the copy is removed).
    // Inside a database transaction the copy shares its fate: it waits under a pending name
    // (<uuid><ext>.pending) and takes its own name when the transaction commits, or is removed
    // when it rolls back.
    QString attach(const QString &pickedPath) const;

    // The suffix of a copy whose Media row is not committed yet.
    static constexpr const char *pendingSuffix = ".pending";
    // Settles the pending copies a killed process left in an images folder: a copy whose Media
    // row exists takes its own name, any other is removed. Returns how many were removed.
    static int settlePendingCopies(const QString &mediaDir);

    const QString &mediaRoot() const { return _mediaRoot; }

private:
    std::shared_ptr<MediaStore> _store;
    QString _mediaRoot;
};

} // namespace korvel
