/*
 * Keeps a list of pages, each a route state with its widget and an optional result callback, in
 * step with the widgets of a QStackedWidget. stateFor resolves a route name into a state through
 * the RouteTable, and build runs the route's builder and adds the widget to the stack. showTop
 * then makes the last page current and emits locationChanged. dropPage removes a page's widget and
 * can deliver its result. Only pushNamed and pop report to the observer; replaceNamed and goNamed
 * do not.
 */
#include "_core/routes/app_navigator.h"

#include <utility>

#include <QStackedWidget>

#include "_core/handlers/catcher_handler.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {
// The destructor clears this only when it still points at the navigator being destroyed.
AppNavigator *s_root = nullptr;
}

CustomRouteObserver::CustomRouteObserver(Sink sink) : _sink(std::move(sink))
{
    if (!_sink) {
        // Writes one event of category "Nav" with a single argument pair, for example message
        // "push home" with from = "none".
        _sink = [](const QString &message, const QString &argName, const QString &argValue) {
            ZvLogger::event(message, QStringLiteral("Nav"), {{argName, argValue}});
        };
    }
}

QString CustomRouteObserver::describe(const QString &routeName)
{
    return routeName.isEmpty() ? QStringLiteral("none") : routeName;
}

void CustomRouteObserver::didPush(const QString &route, const QString &previous) const
{
    _sink(QStringLiteral("push ") + describe(route), QStringLiteral("from"), describe(previous));
}

void CustomRouteObserver::didPop(const QString &route, const QString &uncovered) const
{
    _sink(QStringLiteral("pop ") + describe(route), QStringLiteral("to"), describe(uncovered));
}

AppNavigator::AppNavigator(QStackedWidget *stack, RouteTable &table, QObject *parent)
    : QObject(parent), _stack(stack), _table(table)
{
}

AppNavigator::~AppNavigator()
{
    if (s_root == this)
        s_root = nullptr;
}

AppNavigator *AppNavigator::root()
{
    return s_root;
}

void AppNavigator::setRoot(AppNavigator *navigator)
{
    s_root = navigator;
}

std::optional<RouteState> AppNavigator::stateFor(const QString &name, const QMap<QString, QString> &pathParameters,
                                                 const QMap<QString, QString> &queryParameters,
                                                 const QVariant &extra) const
{
    // A child route inherits the parameters of the page it is pushed from.
    QMap<QString, QString> params = _pages.isEmpty() ? QMap<QString, QString>() : _pages.last().state.pathParameters;
    // Given parameters override inherited ones. For example, a top page with {id: 7} and a push
    // with {id: 9, tab: a} yields {id: 9, tab: a}.
    for (auto it = pathParameters.cbegin(); it != pathParameters.cend(); ++it)
        params.insert(it.key(), it.value());
    // Gives no state when the table cannot form a location, such as when a path parameter is
    // missing, or when that location does not match back to a route.
    const auto location = _table.locationFor(name, params, queryParameters);
    if (!location)
        return std::nullopt;
    auto state = _table.match(*location);
    if (!state)
        return std::nullopt;
    state->extra = extra;
    return state;
}

namespace {

AppNavigator *s_building = nullptr;

} // namespace

AppNavigator *AppNavigator::building() { return s_building; }

QWidget *AppNavigator::topPage(const QString &name) const
{
    for (auto it = _pages.crbegin(); it != _pages.crend(); ++it)
        if (it->state.name == name)
            return it->widget;
    return nullptr;
}

QWidget *AppNavigator::build(const RouteState &state)
{
    const RouteEntry *e = _table.find(state.name);
    // Saves the outer values and installs this build's values, so a builder that builds another
    // page sees its own location. Both are restored once the builder returns.
    const QString outer = std::exchange(_buildingLocation, state.location);
    AppNavigator *const outerNavigator = std::exchange(s_building, this);
    // A page whose builder throws is shown as the error view; the stack stays usable.
    QWidget *w = CatcherHandler::buildOrErrorView([&] { return e->builder(state); },
                                                  QStringLiteral("the page ") + state.location);
    _buildingLocation = outer;
    s_building = outerNavigator;
    // A name the builder gave the widget is kept; otherwise the route name is used.
    w->setObjectName(w->objectName().isEmpty() ? state.name : w->objectName());
    w->setProperty("routeName", state.name);
    // The widget is only added to the stack here; showTop makes it the current one.
    _stack->addWidget(w);
    return w;
}

void AppNavigator::showTop()
{
    if (_pages.isEmpty())
        return;
    if (QWidget *w = _pages.last().widget) {
        _stack->setCurrentWidget(w);
        w->setFocus();
    }
    emit locationChanged(currentLocation());
}

void AppNavigator::dropPage(Page &page, const QVariant &result, bool notify)
{
    if (page.widget) {
        _stack->removeWidget(page.widget);
        // deleteLater waits for the event loop, so code still running inside the page can finish
        // first.
        page.widget->deleteLater();
        // Hidden at once so the page's controller disposer and timers stop acting for it.
        page.widget->hide();
    }
    if (notify && page.onResult)
        page.onResult(result);
}

QWidget *AppNavigator::pushNamed(const QString &name, const QMap<QString, QString> &pathParameters,
                                 const QMap<QString, QString> &queryParameters, const QVariant &extra,
                                 ResultCallback onResult)
{
    const auto state = stateFor(name, pathParameters, queryParameters, extra);
    if (!state)
        return nullptr;
    // Read before the append, so the log names the page that was on top.
    const QString previous = _pages.isEmpty() ? QString() : _pages.last().state.name;
    Page page{*state, build(*state), std::move(onResult)};
    _pages.append(page);
    showTop();
    _observer.didPush(state->name, previous);
    return page.widget;
}

QWidget *AppNavigator::replaceNamed(const QString &name, const QMap<QString, QString> &pathParameters,
                                    const QMap<QString, QString> &queryParameters, const QVariant &extra)
{
    const auto state = stateFor(name, pathParameters, queryParameters, extra);
    if (!state)
        return nullptr;
    if (!_pages.isEmpty()) {
        // The replaced page's onResult is not called, and the new page gets no callback.
        Page old = _pages.takeLast();
        dropPage(old, {}, false);
    }
    Page page{*state, build(*state), {}};
    _pages.append(page);
    showTop();
    return page.widget;
}

QWidget *AppNavigator::goNamed(const QString &name, const QMap<QString, QString> &pathParameters,
                               const QMap<QString, QString> &queryParameters, const QVariant &extra)
{
    // The name and location are checked before anything is dropped, so an unknown route leaves the
    // stack as it was. Unlike stateFor, no parameters are inherited here.
    const RouteEntry *target = _table.find(name);
    if (!target)
        return nullptr;
    const auto location = _table.locationFor(name, pathParameters, queryParameters);
    if (!location)
        return nullptr;
    while (!_pages.isEmpty()) {
        Page old = _pages.takeLast();
        dropPage(old, {}, false);
    }
    // Ancestor pages use the same path parameters but no query parameters or extra. An ancestor
    // that does not match is skipped.
    for (const QString &ancestor : _table.ancestors(name)) {
        auto state = _table.match(*_table.locationFor(ancestor, pathParameters));
        if (state)
            _pages.append(Page{*state, build(*state), {}});
    }
    auto state = _table.match(*location);
    state->extra = extra;
    _pages.append(Page{*state, build(*state), {}});
    showTop();
    return _pages.last().widget;
}

bool AppNavigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    Page top = _pages.takeLast();
    const QString popped = top.state.name;
    // The page below is shown before the popped page is dropped, so its onResult runs while the
    // uncovered page is already current.
    showTop();
    dropPage(top, result, true);
    // canPop required at least two pages, so one page still remains here.
    _observer.didPop(popped, _pages.last().state.name);
    return true;
}

void AppNavigator::popUntil(const QString &name)
{
    // For a stack of A, B, C, D, popUntil("B") pops D and then C. If the name is not on the stack,
    // it pops down to the bottom page.
    while (canPop() && _pages.last().state.name != name)
        pop();
}

void AppNavigator::rebuildAll()
{
    for (Page &page : _pages) {
        if (page.widget) {
            _stack->removeWidget(page.widget);
            page.widget->hide();
            page.widget->deleteLater();
        }
        // Lets the new builder reach the old page through pageBeingRebuilt; that page is hidden
        // but not yet deleted.
        _rebuilding = page.widget;
        page.widget = build(page.state);
        _rebuilding = nullptr;
    }
    showTop();
}

QString AppNavigator::currentLocation() const
{
    return _pages.isEmpty() ? QString() : _pages.last().state.location;
}

QString AppNavigator::currentName() const
{
    return _pages.isEmpty() ? QString() : _pages.last().state.name;
}

QWidget *AppNavigator::currentPage() const
{
    // data() is null when the page's widget has already been destroyed.
    return _pages.isEmpty() ? nullptr : _pages.last().widget.data();
}

QList<RouteState> AppNavigator::states() const
{
    QList<RouteState> out;
    for (const Page &p : _pages)
        out << p.state;
    return out;
}

} // namespace korvel
