/*
 * Keeps every route in an append-only list with a name-to-index map beside it. addRoute derives
 * each entry's name from its path and its full pattern from its parent's pattern, so a parent must
 * be added before its children. locationFor fills a pattern's parameter segments to build a
 * location, match goes the other way by comparing segments, and ancestors follows parent names
 * upward. router() creates the single table on its first call and fills it with the shell and
 * feature routes.
 */
#include "_core/routes/korvel_routes.h"

#include <QUrl>
#include <QUrlQuery>

#include "_core/workspace_screens/workspace_switching_screen.h"
#include "factor_group/factor_group_routes.h"
#include "home/home_screen.h"
#include "intro/intro_screen.h"
#include "splash/splash_screen.h"
#include "settings/settings_routes.h"

namespace korvel {

namespace {

// Empty pieces are dropped, so "/", "" and "//" all give no segments and "/a//b/" gives a and b;
// leading, doubled and trailing slashes never change a comparison.
QStringList segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The shell's own screens; the feature screens join the table through addRoute.
void addShellRoutes(RouteTable &t)
{
    t.addRoute(RouteNames::splash, {}, [](const RouteState &) { return new SplashScreen(); });
    t.addRoute(RouteNames::workspaceSwitching, {}, [](const RouteState &) { return new WorkspaceSwitchingScreen(); });
    t.addRoute(RouteNames::intro, {}, [](const RouteState &) { return new IntroScreen(); });
    t.addRoute(RouteNames::home, {}, [](const RouteState &) { return new HomeScreen(); });
    addFactorGroupRoutes(t);
    addSettingsRoutes(t);
}

} // namespace

RouteTable &RouteTable::router()
{
    // The table is created and filled only on the first call, and the pointer is kept for the rest
    // of the process.
    static RouteTable *table = [] {
        auto *t = new RouteTable();
        addShellRoutes(*t);
        return t;
    }();
    return *table;
}

// Example: "/editCheques/:chequeGroupId" keeps only "editCheques" and gives "/editCheques"; "/"
// keeps nothing and gives "/", the splash route's name.
QString RouteTable::nameOfPath(const QString &path)
{
    QStringList kept;
    for (const QString &s : segments(path))
        if (!s.startsWith(QLatin1Char(':')))
            kept << s;
    if (!path.startsWith(QLatin1Char('/')))
        return kept.join(QLatin1Char('/'));
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QString RouteTable::joinLocation(const QString &parent, const QString &child)
{
    // Example: "/home" and "/addCheques/:id" give "/home/addCheques/:id"; an empty parent with "/"
    // gives "/".
    return QLatin1Char('/') + (segments(parent) + segments(child)).join(QLatin1Char('/'));
}

bool RouteTable::addRoute(const QString &path, const QString &parentName, RouteBuilder builder)
{
    if (path.isEmpty() || !builder)
        return false;
    // Names drop parameter segments, so "/a/:x" and "/a/:y" share the name "/a" and the second one
    // is refused.
    const QString name = nameOfPath(path);
    if (_byName.contains(name))
        return false;
    QString parentPattern;
    if (!parentName.isEmpty()) {
        const RouteEntry *parent = find(parentName);
        // The parent must already be in the table, since its pattern becomes the prefix of this
        // one's.
        if (!parent)
            return false;
        parentPattern = parent->pattern;
    }
    RouteEntry e;
    e.path = path;
    e.name = name;
    e.parent = parentName;
    e.pattern = joinLocation(parentPattern, path);
    e.builder = std::move(builder);
    // The stored index stays valid because entries are only appended; a pointer returned by find,
    // though, points into the list, which may move when it grows.
    _byName.insert(name, _entries.size());
    _entries.append(std::move(e));
    return true;
}

const RouteEntry *RouteTable::find(const QString &name) const
{
    const auto it = _byName.constFind(name);
    return it == _byName.cend() ? nullptr : &_entries.at(*it);
}

QStringList RouteTable::names() const
{
    QStringList out;
    for (const RouteEntry &e : _entries)
        out << e.name;
    return out;
}

std::optional<QString> RouteTable::locationFor(const QString &name, const QMap<QString, QString> &pathParameters,
                                               const QMap<QString, QString> &queryParameters) const
{
    const RouteEntry *e = find(name);
    if (!e)
        return std::nullopt;
    QStringList out;
    // Example: pattern "/home/editCheques/:chequeGroupId" with chequeGroupId "a b" gives
    // "/home/editCheques/a%20b"; an empty value counts as missing and yields none.
    for (const QString &s : segments(e->pattern)) {
        if (!s.startsWith(QLatin1Char(':'))) {
            out << s;
            continue;
        }
        const QString key = s.mid(1);
        const QString value = pathParameters.value(key);
        if (value.isEmpty())
            return std::nullopt;
        out << QString::fromUtf8(QUrl::toPercentEncoding(value));
    }
    QString location = QLatin1Char('/') + out.join(QLatin1Char('/'));
    if (!queryParameters.isEmpty()) {
        QUrlQuery q;
        // Keys and values are percent-encoded here, and the map's key order fixes the order of the
        // query items.
        for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(it.key())),
                           QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
        location += QLatin1Char('?') + q.query(QUrl::FullyEncoded);
    }
    return location;
}

std::optional<RouteState> RouteTable::match(const QString &location) const
{
    const int q = location.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? location : location.left(q);
    const QStringList parts = segments(path);
    // Entries are tried in the order they were added and the first whose segment count and literal
    // segments agree wins; a parameter segment accepts any segment and stores it percent-decoded.
    for (const RouteEntry &e : _entries) {
        const QStringList pattern = segments(e.pattern);
        if (pattern.size() != parts.size())
            continue;
        RouteState state;
        bool ok = true;
        for (int i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':')))
                state.pathParameters.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(parts[i].toUtf8()));
            else
                ok = pattern[i] == parts[i];
        }
        if (!ok)
            continue;
        state.name = e.name;
        state.location = location;
        if (q >= 0) {
            const QUrlQuery query(location.mid(q + 1));
            for (const auto &item : query.queryItems(QUrl::FullyDecoded))
                state.queryParameters.insert(item.first, item.second);
        }
        return state;
    }
    return std::nullopt;
}

// Example: a route added under the top-level "/home" gives ["/home"]; a top-level or unknown name
// gives an empty list.
QStringList RouteTable::ancestors(const QString &name) const
{
    QStringList chain;
    const RouteEntry *e = find(name);
    while (e && !e->parent.isEmpty()) {
        chain.prepend(e->parent);
        e = find(e->parent);
    }
    return chain;
}

const QMap<QString, QString> &KorvelDialogRoute::routeMap()
{
    static const QMap<QString, QString> map{{QStringLiteral("CountdownDialog"), QStringLiteral("CountdownDialog")}};
    return map;
}

} // namespace korvel
