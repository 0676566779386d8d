#pragma once
// Opens web, mail and phone links with the desktop's handlers.
#include <QObject>

#include "platform/url_launcher_channel.h"

namespace korvel::runner {

class UrlLauncherPlugin final : public QObject, public platform::UrlLauncherChannel {
    Q_OBJECT
public:
    explicit UrlLauncherPlugin(QObject *parent = nullptr) : QObject(parent) {}
    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url) override;
};

} // namespace korvel::runner
