#pragma once
// The user's Downloads folder and showing a saved file in the file manager.
#include <QString>

namespace korvel::platform {

class DownloadsChannel {
public:
    virtual ~DownloadsChannel() = default;
    // The Downloads folder (created when missing); empty when the home folder is unknown.
    virtual QString downloadsPath() const = 0;
    // Opens the file manager on the folder of `filePath` with the file selected where the file
    // manager supports it. Does not wait for it; false when nothing could be started.
    virtual bool revealInFileManager(const QString &filePath) = 0;
};

} // namespace korvel::platform
