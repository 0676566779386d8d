/*
 * Keeps the link this process was started with and passes links from later starts to subscribed
 * callbacks. handOver delivers a link at once to a copy of the listener map, or queues it when
 * nobody listens yet; listen then drains that queue to the new listener on a zero-delay timer.
 */
#include "app_links_plugin.h"

#include <QTimer>
#include <utility>

#include "runner_trace.h"

namespace korvel::runner {

AppLinksPlugin::AppLinksPlugin(const QStringList &arguments, QObject *parent)
    : QObject(parent), _initialLink(linkOf(arguments))
{
}

// Only the first argument is looked at, so {"", "x"} gives no link.
std::optional<QString> AppLinksPlugin::linkOf(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    return arguments.first();
}

platform::SubscriptionId AppLinksPlugin::listen(std::function<void(const QString &)> onLink)
{
    const auto id = _nextId++;
    _listeners.insert(id, std::move(onLink));
    if (!_waiting.isEmpty()) {
        QTimer::singleShot(0, this, [this, id] {
            // The queue is emptied only when the timer fires, so a second listener subscribing
            // before then gets nothing, and if this id was unlistened meanwhile the empty callback
            // drops the links.
            const QStringList waiting = std::exchange(_waiting, {});
            const auto listener = _listeners.value(id);
            for (const QString &link : waiting) {
                if (listener)
                    listener(link);
            }
        });
    }
    return id;
}

void AppLinksPlugin::unlisten(platform::SubscriptionId id)
{
    _listeners.remove(id);
}

int AppLinksPlugin::handOver(const QStringList &arguments)
{
    const auto link = linkOf(arguments);
    if (!link)
        return 0;
    if (_listeners.isEmpty()) {
        _waiting << *link;
        trace("app link kept until the app listens: " + *link);
        return 0;
    }
    // A listener may unsubscribe while it runs: walk a copy.
    const auto listeners = _listeners;
    for (const auto &listener : listeners)
        listener(*link);
    trace(QString("app link handed over: %1 (listeners: %2)").arg(*link).arg(listeners.size()));
    return int(listeners.size());
}

} // namespace korvel::runner
