#pragma once
// Saves images into the user's Pictures folder.
#include <QObject>

#include "platform/gallery_channel.h"

namespace korvel::runner {

class GallerySaverPlugin final : public QObject, public platform::GalleryChannel {
    Q_OBJECT
public:
    explicit GallerySaverPlugin(QObject *parent = nullptr) : QObject(parent) {}
    QString saveImage(const QString &imagePath, const QString &album) override;

    // `folder`/name, or the first free of name(1).ext, name(2).ext, ...
    static QString freeTarget(const QString &folder, const QString &fileName);
};

} // namespace korvel::runner
