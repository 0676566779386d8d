#pragma once
// A named file cache: files fetched over HTTP and kept in a folder of their own, keyed by their
// address, going stale after a maximum age. The index of cached files is a JSON file named after
// the cache key; at most maxFiles entries are kept (the oldest go first).
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "shared/failure_model.h"

namespace korvel {

class FileCacheManager {
public:
    FileCacheManager(QString key, int maxAgeSeconds, QString folder, int maxFiles = 200);

    const QString &key() const { return _key; }
    int maxAgeSeconds() const { return _maxAgeSeconds; }
    const QString &folder() const { return _folder; }
    int maxFiles() const { return _maxFiles; }

    // The cached file while its entry is fresh; otherwise downloads the address, keeps the file
    // and returns it. A failed download fails the fetch.
    QCoro::Task<Result<QString>> getSingleFile(QUrl url);
    // The fresh cached file of an address, none when absent or stale.
    std::optional<QString> cachedFile(const QUrl &url) const;
    // Keeps the bytes as the file of an address and returns its path.
    Result<QString> putFile(const QUrl &url, const QByteArray &bytes, const QString &extension = QString());
    void emptyCache();

    // The clock in epoch ms; replaceable for tests (shared by every cache).
    static void setClock(std::function<qint64()> clock);

private:
    nlohmann::ordered_json readIndex() const;
    void writeIndex(const nlohmann::ordered_json &index) const;
    QString indexPath() const;

    QString _key;
    int _maxAgeSeconds;
    QString _folder;
    int _maxFiles;
};

} // namespace korvel
