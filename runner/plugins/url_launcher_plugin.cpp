/*
 * Opens a link only when its scheme passes the check in canLaunch.
 */
#include "url_launcher_plugin.h"

#include <QDesktopServices>

namespace korvel::runner {

bool UrlLauncherPlugin::canLaunch(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https")
        return !url.host().isEmpty();
    return scheme == "mailto" || scheme == "tel";
}

bool UrlLauncherPlugin::launch(const QUrl &url)
{
    return canLaunch(url) && QDesktopServices::openUrl(url);
}

} // namespace korvel::runner
