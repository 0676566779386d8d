#pragma once
// Links of the "korvel" URL scheme: the one this process was started with and every link a
// later start of the program hands over to this running instance.
#include <QString>
#include <functional>
#include <optional>

#include "platform/channel_subscription.h"

namespace korvel::platform {

class AppLinksChannel {
public:
    virtual ~AppLinksChannel() = default;

    // The link given on this process's command line (its first argument), if any.
    virtual std::optional<QString> initialLink() const = 0;

    // Calls `onLink` for every link handed over from now on, in arrival order. Links are passed
    // as they came; dropping repeats is the listener's business.
    virtual SubscriptionId listen(std::function<void(const QString &link)> onLink) = 0;
    virtual void unlisten(SubscriptionId id) = 0;
};

} // namespace korvel::platform
