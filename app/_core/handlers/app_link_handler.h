#pragma once
// Links of the "korvel" URL scheme that reach the running application: the one the process was
// started with and each one a later start hands over. Each new link is passed on once in a row;
// the same link arriving again right after itself is dropped.
#include <QString>
#include <functional>
#include <optional>

#include "platform/app_links_channel.h"

namespace korvel {

class AppLinkHandler {
public:
    // The process-wide handler that start-up starts.
    static AppLinkHandler &instance();

    // Only the first call does anything: subscribes to the links handed over from now on, then
    // handles the link of this process's command line. Without a host (no runner) it does nothing.
    void start();
    void start(platform::AppLinksChannel &channel);
    bool isStarted() const { return _started; }

    // The link most recently passed on.
    std::optional<QString> lastLink() const { return _lastLink; }

    // Where a passed-on link goes. The application binds no action to links yet, so by default
    // a link is only recorded.
    void setOnLink(std::function<void(const QString &)> onLink) { _onLink = std::move(onLink); }

    void _dispatch(const QString &link);

private:
    bool _started = false;
    std::optional<QString> _lastLink;
    std::function<void(const QString &)> _onLink;
};

} // namespace korvel
