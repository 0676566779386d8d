#include "_core/handlers/app_link_handler.h"

#include "platform/host_services.h"

namespace korvel {

AppLinkHandler &AppLinkHandler::instance()
{
    static AppLinkHandler handler;
    return handler;
}

void AppLinkHandler::start()
{
    if (_started)
        return;
    if (auto *host = platform::HostServices::current())
        start(host->appLinks());
}

void AppLinkHandler::start(platform::AppLinksChannel &channel)
{
    if (_started)
        return;
    _started = true;
    channel.listen([this](const QString &link) { _dispatch(link); });
    if (const auto initial = channel.initialLink())
        _dispatch(*initial);
}

void AppLinkHandler::_dispatch(const QString &link)
{
    // Opening the same link twice (a double click, or the start link handed over again) counts once.
    if (_lastLink == link)
        return;
    _lastLink = link;
    if (_onLink)
        _onLink(link);
}

} // namespace korvel
