#pragma once
// App links: the link this process was started with and the links later starts hand over.
#include <QMap>
#include <QObject>
#include <QStringList>

#include "platform/app_links_channel.h"

namespace korvel::runner {

class AppLinksPlugin final : public QObject, public platform::AppLinksChannel {
    Q_OBJECT
public:
    explicit AppLinksPlugin(const QStringList &arguments, QObject *parent = nullptr);

    // The app link of a command line: its first argument, when there is one and it is not empty.
    static std::optional<QString> linkOf(const QStringList &arguments);

    std::optional<QString> initialLink() const override { return _initialLink; }
    platform::SubscriptionId listen(std::function<void(const QString &)> onLink) override;
    void unlisten(platform::SubscriptionId id) override;

    // Passes the link of a later start's arguments to every listener; answers how many got it.
    // A link that comes before anyone listens (during start-up) is kept and given to the first
    // listener on the next turn of the event loop.
    int handOver(const QStringList &arguments);

private:
    QStringList _waiting;
    std::optional<QString> _initialLink;
    QMap<platform::SubscriptionId, std::function<void(const QString &)>> _listeners;
    platform::SubscriptionId _nextId = 1;
};

} // namespace korvel::runner
