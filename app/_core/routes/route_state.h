#pragma once
// What a route's builder receives: where the page lives and what the caller handed over.
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

namespace korvel {

struct RouteState {
    QString name;     // the route's name, "/addCheques"
    QString location; // the full location, "/home/addCheques"
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> queryParameters;
    QVariant extra;

    // A path parameter, or def when the location has none of that name.
    QString pathParameter(const QString &key, const QString &def = QString()) const
    {
        return pathParameters.value(key, def);
    }
    // A query parameter, or none.
    std::optional<QString> queryParameter(const QString &key) const
    {
        if (!queryParameters.contains(key))
            return std::nullopt;
        return queryParameters.value(key);
    }
    // A flow's first page owns its controller and hands it to the pages it opens as their `extra`;
    // a page opened so holds it as a QPointer and never reaches a controller that has gone.
    static QVariant handOver(QObject *controller) { return QVariant::fromValue(controller); }
    template <typename T>
    QPointer<T> handedController() const
    {
        return qobject_cast<T *>(extra.value<QObject *>());
    }
    // Path and query parameters together, as the page's route arguments.
    QMap<QString, QString> arguments() const
    {
        QMap<QString, QString> all = pathParameters;
        for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it)
            all.insert(it.key(), it.value());
        return all;
    }
};

} // namespace korvel
