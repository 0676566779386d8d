#pragma once
// Fetches the pictures and videos of the story feed into the story file cache. Addresses come from
// the backend, so only https is fetched (plain http only from this machine's loopback, where test
// servers run), redirects must keep to the same rule, and every download has time-outs and a size
// cap; a refused or oversized download fails without touching the cache.
#include <QCoro/QCoroTask>
#include <QUrl>

#include "shared/failure_model.h"

namespace korvel {

class FileCacheManager;

class StoryMediaLoader {
public:
    static constexpr qint64 maxImageBytes = 10LL * 1024 * 1024;
    static constexpr qint64 maxVideoBytes = 80LL * 1024 * 1024;
    // Without progress for this long a download is dropped.
    static constexpr int stallTimeoutMs = 10000;

    // https with a host, or http to a loopback host.
    static bool isAllowedUrl(const QUrl &url);

    // The cached file of the address while fresh; otherwise downloads it (at most maxBytes, in at
    // most totalTimeoutMs) into the cache and returns the file.
    static QCoro::Task<Result<QString>> fetch(FileCacheManager &cache, QUrl url, qint64 maxBytes,
                                              int totalTimeoutMs = 60000);
};

} // namespace korvel
