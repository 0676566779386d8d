/*
 * Attaches a file to the mounted workspace's media store and hands back any thrown failure as a
 * Result.
 */
#include "workspace/global_repository.h"

#include "media_store/media_repo.h"

namespace korvel {

Result<QString> GlobalRepository::attachMedia(const QString &filePath)
{
    return catchToResult([&] { return MediaRepo::forMountedWorkspace().attach(filePath); });
}

} // namespace korvel
