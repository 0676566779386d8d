#pragma once
// Workspace-wide operations the feature flows share; never throws.
#include "shared/failure_model.h"

#include <QString>

namespace korvel {

class GlobalRepository {
public:
    // Copies the picked image into the mounted workspace's media folder and records it; returns
    // the new media uuid, or the media store's failure text.
    static Result<QString> attachMedia(const QString &filePath);
};

} // namespace korvel
