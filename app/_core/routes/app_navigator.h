#pragma once
// The page stack of the main window over a QStackedWidget: named pushes with parameters and an
// extra object, replace, go (a new stack for a location), pop with a result, pop-until. Every
// push and pop is reported to the observer, which writes the navigation log.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QVariant>
#include <functional>

#include "_core/routes/korvel_routes.h"

class QStackedWidget;
class QWidget;

namespace korvel {

// Logs every push and pop as an event of category "Nav".
class CustomRouteObserver {
public:
    using Sink = std::function<void(const QString &message, const QString &argName, const QString &argValue)>;
    // The default sink writes through the file logger.
    explicit CustomRouteObserver(Sink sink = {});
    void didPush(const QString &route, const QString &previous) const;
    void didPop(const QString &route, const QString &uncovered) const;
    // A route as the log names it: "none" without one, else its name.
    static QString describe(const QString &routeName);
    static QString popupDescription() { return QStringLiteral("popup (dialog / sheet)"); }

private:
    Sink _sink;
};

class AppNavigator : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant &result)>;

    explicit AppNavigator(QStackedWidget *stack, RouteTable &table = RouteTable::router(), QObject *parent = nullptr);
    ~AppNavigator() override;

    // The navigator of the main window (the root navigator), or none before the root view exists.
    static AppNavigator *root();
    static void setRoot(AppNavigator *navigator);
    // The navigator of the page that holds a widget: the root one.
    static AppNavigator *of(const QWidget *) { return root(); }

    void setObserver(CustomRouteObserver observer) { _observer = std::move(observer); }

    // Pushes a named route; onResult runs with the value the page is popped with. Returns the
    // page, or none when the name is unknown or a path parameter is missing.
    QWidget *pushNamed(const QString &name, const QMap<QString, QString> &pathParameters = {},
                       const QMap<QString, QString> &queryParameters = {}, const QVariant &extra = {},
                       ResultCallback onResult = {});
    // Replaces the top page by a named route.
    QWidget *replaceNamed(const QString &name, const QMap<QString, QString> &pathParameters = {},
                          const QMap<QString, QString> &queryParameters = {}, const QVariant &extra = {});
    // Builds a new stack for the named route: its ancestors' pages, then its own.
    QWidget *goNamed(const QString &name, const QMap<QString, QString> &pathParameters = {},
                     const QMap<QString, QString> &queryParameters = {}, const QVariant &extra = {});
    // Pops the top page with a result; false when it is the only page.
    bool pop(const QVariant &result = {});
    // Pops every page above the topmost page of that name.
    void popUntil(const QString &name);
    bool canPop() const { return _pages.size() > 1; }

    // Builds every page again from its route state (after a language change).
    void rebuildAll();

    int depth() const { return _pages.size(); }
    QString currentLocation() const;
    // While a page is being built, its own location (the page is not on the stack yet, so
    // currentLocation still names the page below); empty otherwise.
    QString buildingLocation() const { return _buildingLocation; }
    // The navigator building a page at this moment (its route's builder is running), or none.
    static AppNavigator *building();
    // The page of the topmost route of that name on the stack, or none.
    QWidget *topPage(const QString &name) const;
    // While rebuildAll builds a page again, the page it replaces (still alive); none otherwise.
    QWidget *pageBeingRebuilt() const { return _rebuilding; }
    QString currentName() const;
    QWidget *currentPage() const;
    QList<RouteState> states() const;
    // The topmost page on the stack that is a W or holds one (a home page inside the home
    // screen), none when no page does. Pages own their controllers; this is how another part of
    // the window reaches the controller of a page that is open.
    template <typename W>
    W *findPage() const
    {
        for (auto it = _pages.crbegin(); it != _pages.crend(); ++it) {
            QWidget *page = it->widget.data();
            if (!page)
                continue;
            if (auto *w = qobject_cast<W *>(page))
                return w;
            if (auto *w = page->findChild<W *>())
                return w;
        }
        return nullptr;
    }
    RouteTable &table() const { return _table; }

signals:
    void locationChanged(const QString &location);

private:
    struct Page {
        RouteState state;
        QPointer<QWidget> widget;
        ResultCallback onResult;
    };
    std::optional<RouteState> stateFor(const QString &name, const QMap<QString, QString> &pathParameters,
                                       const QMap<QString, QString> &queryParameters, const QVariant &extra) const;
    QWidget *build(const RouteState &state);
    void dropPage(Page &page, const QVariant &result, bool notify);
    void showTop();

    QStackedWidget *_stack;
    RouteTable &_table;
    QString _buildingLocation;
    QPointer<QWidget> _rebuilding;
    QList<Page> _pages;
    CustomRouteObserver _observer;
};

} // namespace korvel
