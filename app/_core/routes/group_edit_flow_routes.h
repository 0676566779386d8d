#pragma once
// The routes of a group's add/edit flow, of either kind: an add route and an edit route (its path
// naming the group), each showing the flow's first page, and under each the child routes whose
// pages work on the same controller.
//
// The first page owns the flow's controller (a QObject child of the page), so the controller ends
// with the page and a new push starts a new flow. Child pages find it on the topmost page of their
// parent route and hold it as a QPointer. A page built again in place (a language change) takes
// over the controller of the page it replaces, with everything entered so far.
#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_core/routes/route_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace korvel {

template <typename Controller>
struct GroupEditFlow {
    struct Child {
        QString path;
        std::function<QWidget *(QPointer<Controller>)> page;
    };
    struct Start {
        QString path; // "/addCheques", "/editCheques/:chequeGroupId"
        // A new controller for the route, already started (an edit loads its group).
        std::function<Controller *(const RouteState &)> make;
        QList<Child> children;
    };
    Start add;
    Start edit;
    // The first page over the controller; the page becomes the controller's parent.
    std::function<QWidget *(Controller *)> firstPage;
    // What a child route shows when no flow lies under it.
    std::function<QWidget *()> noFlowPage;
};

// The controller owned by the topmost page of the route name, or none.
template <typename Controller>
QPointer<Controller> groupEditFlowController(const QString &firstRouteName)
{
    AppNavigator *nav = AppNavigator::building();
    if (!nav)
        nav = AppNavigator::root();
    QWidget *first = nav ? nav->topPage(firstRouteName) : nullptr;
    return first ? first->findChild<Controller *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

template <typename Controller>
void registerGroupEditFlowRoutes(RouteTable &table, const QString &parentName, const GroupEditFlow<Controller> &flow)
{
    for (const auto *start : {&flow.add, &flow.edit}) {
        const QString name = start->path.section(QStringLiteral("/:"), 0, 0);
        table.addRoute(start->path, parentName, [make = start->make, firstPage = flow.firstPage](const RouteState &state) {
            Controller *c = nullptr;
            if (AppNavigator *nav = AppNavigator::building())
                if (QWidget *replaced = nav->pageBeingRebuilt())
                    c = replaced->findChild<Controller *>(QString(), Qt::FindDirectChildrenOnly);
            if (!c)
                c = make(state);
            QWidget *page = firstPage(c);
            c->setParent(page);
            return page;
        });
        for (const auto &child : start->children)
            table.addRoute(child.path, name, [name, page = child.page, noFlow = flow.noFlowPage](const RouteState &) {
                const QPointer<Controller> c = groupEditFlowController<Controller>(name);
                return c ? page(c) : noFlow();
            });
    }
}

} // namespace korvel
