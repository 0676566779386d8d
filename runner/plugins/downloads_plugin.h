#pragma once
// The Downloads folder and showing a file in the file manager.
#include <QObject>

#include "platform/downloads_channel.h"

namespace korvel::runner {

class DownloadsPlugin final : public QObject, public platform::DownloadsChannel {
    Q_OBJECT
public:
    explicit DownloadsPlugin(QObject *parent = nullptr) : QObject(parent) {}
    QString downloadsPath() const override;
    // The desktop's file manager service selects the file; without one the folder is opened.
    bool revealInFileManager(const QString &filePath) override;
    bool openFile(const QString &filePath) override;
};

} // namespace korvel::runner
