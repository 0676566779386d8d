/*
 * Keeps downloaded files in one folder, with a JSON index mapping each fully encoded address to
 * its stored file name and the epoch-ms stamp of when it was kept. getSingleFile checks
 * cachedFile, downloads on a miss and stores the file through putFile. putFile rewrites the index
 * and evicts the smallest stamps beyond maxFiles. The clock is one static shared by every
 * instance.
 */
#include "cache/file_cache_manager.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>

namespace korvel {

namespace {

std::function<qint64()> &clock()
{
    static std::function<qint64()> c;
    return c;
}

qint64 nowMs() { return clock() ? clock()() : QDateTime::currentMSecsSinceEpoch(); }

// File names come from a digest of the address, never from the address itself.
QString fileNameFor(const QUrl &url, const QString &extension)
{
    QString ext = extension;
    if (ext.isEmpty()) {
        // Example: "/a/photo.JPG" gives ".jpg"; a suffix longer than eight characters, or with
        // other characters, gets no extension.
        const QString suffix = QFileInfo(url.path()).suffix().toLower();
        static const QRegularExpression safe(QStringLiteral("^[a-z0-9]{1,8}$"));
        if (safe.match(suffix).hasMatch())
            ext = QLatin1Char('.') + suffix;
    }
    // The name is the hex SHA-1 of the encoded address plus the extension, so the same address
    // always maps to the same file.
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex()) + ext;
}

} // namespace

FileCacheManager::FileCacheManager(QString key, int maxAgeSeconds, QString folder, int maxFiles)
    : _key(std::move(key)), _maxAgeSeconds(maxAgeSeconds), _folder(std::move(folder)), _maxFiles(maxFiles)
{
}

void FileCacheManager::setClock(std::function<qint64()> c) { clock() = std::move(c); }

QString FileCacheManager::indexPath() const { return _folder + QLatin1Char('/') + _key + QStringLiteral(".json"); }

nlohmann::ordered_json FileCacheManager::readIndex() const
{
    QFile f(indexPath());
    if (!f.open(QIODevice::ReadOnly))
        return nlohmann::ordered_json::object();
    const QByteArray bytes = f.readAll();
    // Parsing runs with exceptions off, so a missing or malformed index, or one whose top level is
    // not an object, reads as empty.
    auto index = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return index.is_object() ? index : nlohmann::ordered_json::object();
}

void FileCacheManager::writeIndex(const nlohmann::ordered_json &index) const
{
    QDir().mkpath(_folder);
    // QSaveFile replaces the index only on commit, so a failed write leaves the previous index in
    // place.
    QSaveFile f(indexPath());
    if (!f.open(QIODevice::WriteOnly))
        return;
    const std::string text = index.dump();
    f.write(text.data(), qint64(text.size()));
    f.commit();
}

std::optional<QString> FileCacheManager::cachedFile(const QUrl &url) const
{
    const auto index = readIndex();
    const std::string k = url.toString(QUrl::FullyEncoded).toStdString();
    if (!index.contains(k) || !index[k].is_object())
        return std::nullopt;
    const auto &entry = index[k];
    const qint64 stamp = entry.value("stamp", qint64(0));
    const QString path = _folder + QLatin1Char('/') + QString::fromStdString(entry.value("file", std::string()));
    // Example: with a maximum age of 60 s, a stamp of 1000 and a time of 61000, the age is 60000
    // ms and the entry is stale. An entry whose file has vanished is also a miss.
    if (nowMs() - stamp >= qint64(_maxAgeSeconds) * 1000 || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

Result<QString> FileCacheManager::putFile(const QUrl &url, const QByteArray &bytes, const QString &extension)
{
    QDir().mkpath(_folder);
    const QString name = fileNameFor(url, extension);
    const QString path = _folder + QLatin1Char('/') + name;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return FailureModel(QStringLiteral("Cannot keep %1 in the cache %2").arg(url.toString(), _key));
    auto index = readIndex();
    const std::string k = url.toString(QUrl::FullyEncoded).toStdString();
    // Erasing before inserting moves a refreshed address to the end of the ordered index.
    index.erase(k);
    index[k] = {{"file", name.toStdString()}, {"stamp", nowMs()}};
    // Oldest entries go first once the cache holds more than it may.
    while (int(index.size()) > _maxFiles) {
        auto oldest = index.begin();
        // The strict comparison picks the first of equal stamps in index order for removal.
        for (auto it = index.begin(); it != index.end(); ++it)
            if (it.value().value("stamp", qint64(0)) < oldest.value().value("stamp", qint64(0)))
                oldest = it;
        QFile::remove(_folder + QLatin1Char('/') + QString::fromStdString(oldest.value().value("file", std::string())));
        index.erase(oldest.key());
    }
    writeIndex(index);
    return path;
}

void FileCacheManager::emptyCache() { QDir(_folder).removeRecursively(); }

QCoro::Task<Result<QString>> FileCacheManager::getSingleFile(QUrl url)
{
    if (const auto cached = cachedFile(url))
        co_return *cached;
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = network.get(request);
    co_await reply;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0, which replies without HTTP have, passes when there is no network error. Any
    // code outside 200–299 fails, and the code goes with the failure.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299)))
        co_return FailureModel(QStringLiteral("Download of %1 failed: %2").arg(url.toString(), reply->errorString()),
                               status ? std::optional<int>(status) : std::nullopt);
    co_return putFile(url, reply->readAll());
}

} // namespace korvel
