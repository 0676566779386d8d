#pragma once
// The one table of named routes: each entry has a path pattern (":name" segments are path
// parameters), a unique name (the path without its parameter segments), a parent and a builder.
// A child's location is its parent's location followed by its own path. The shell's own screens
// are in the table from its first read; each feature adds the routes of its screens with
// addRoute when it is wired in.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "_core/routes/route_state.h"

class QWidget;

namespace korvel {

using RouteBuilder = std::function<QWidget *(const RouteState &state)>;

struct RouteEntry {
    QString path;    // as written, "/editCheques/:chequeGroupId"
    QString name;    // "/editCheques"
    QString parent;  // the parent's name, empty for a top-level route
    QString pattern; // the full location pattern, "/home/editCheques/:chequeGroupId"
    RouteBuilder builder;
};

class RouteTable {
public:
    // The process-wide table, built with the shell's routes on its first read.
    static RouteTable &router();

    // Adds a route under the parent named (empty: top level). Refused, with false, when the name is
    // taken, the parent is unknown or the path is empty.
    bool addRoute(const QString &path, const QString &parentName, RouteBuilder builder);

    bool contains(const QString &name) const { return _byName.contains(name); }
    const RouteEntry *find(const QString &name) const;
    QStringList names() const;

    // The location of a named route with its parameters; none when the name is unknown or a path
    // parameter is missing. Query parameters follow after "?".
    std::optional<QString> locationFor(const QString &name, const QMap<QString, QString> &pathParameters = {},
                                       const QMap<QString, QString> &queryParameters = {}) const;
    // The route whose pattern matches a location, with its parameters; none when no route does.
    std::optional<RouteState> match(const QString &location) const;
    // The names of the routes whose pages stand below a route's page when a location is entered
    // directly: its ancestors, outermost first.
    QStringList ancestors(const QString &name) const;

    // The name of a path: its segments without the parameter segments ("/templateList/:x" gives
    // "/templateList"); a path written without a leading slash keeps its form.
    static QString nameOfPath(const QString &path);
    // Segments of both joined by single slashes behind one leading slash.
    static QString joinLocation(const QString &parent, const QString &child);

private:
    QList<RouteEntry> _entries;
    QMap<QString, int> _byName;
};

// The names of the shell's routes.
namespace RouteNames {
inline const QString splash = QStringLiteral("/");
inline const QString workspaceSwitching = QStringLiteral("/workspaceSwitching");
inline const QString intro = QStringLiteral("/intro");
inline const QString pinCode = QStringLiteral("/pinCode");
inline const QString fourDigitPin = QStringLiteral("/fourDigitPin");
inline const QString home = QStringLiteral("/home");
inline const QString teamMembers = QStringLiteral("/teamMembers");
inline const QString sync = QStringLiteral("/sync");
inline const QString backupFiles = QStringLiteral("/backupFiles");
} // namespace RouteNames

// The dialogs shown under a route name of their own, so the navigation log names them.
struct KorvelDialogRoute {
    static const QMap<QString, QString> &routeMap();
};

} // namespace korvel
