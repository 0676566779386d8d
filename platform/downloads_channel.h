#pragma once
// The user's Downloads folder, showing a saved file in the file manager, and opening a file in
// the program the desktop associates with its type.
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
    // Opens an existing local file in the desktop's viewer for its type (an attached PDF in the
    // document viewer). Does not wait for it; false when nothing could be started. The caller
    // decides which files may be handed over.
    virtual bool openFile(const QString &filePath) = 0;
};

} // namespace korvel::platform
