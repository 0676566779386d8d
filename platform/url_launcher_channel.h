#pragma once
// Opening links in the user's browser or mail program.
#include <QUrl>

namespace korvel::platform {

class UrlLauncherChannel {
public:
    virtual ~UrlLauncherChannel() = default;
    // Only http, https, mailto and tel links are opened; anything else is refused (false) so a
    // link taken from data cannot start a local program or open a file.
    virtual bool canLaunch(const QUrl &url) const = 0;
    virtual bool launch(const QUrl &url) = 0;
};

} // namespace korvel::platform
