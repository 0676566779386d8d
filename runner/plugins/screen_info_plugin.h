/*
 * Declares a stateless channel that reports the displays and the pointer position, reading Qt
 * afresh on each call.
 */
#pragma once
// The displays and the pointer.
#include <QObject>

#include "platform/screen_info_channel.h"

namespace korvel::runner {

class ScreenInfoPlugin final : public QObject, public platform::ScreenInfoChannel {
    Q_OBJECT
public:
    explicit ScreenInfoPlugin(QObject *parent = nullptr) : QObject(parent) {}
    QList<platform::DisplayInfo> displays() const override;
    platform::DisplayInfo primaryDisplay() const override;
    QPoint cursorPosition() const override;
};

} // namespace korvel::runner
