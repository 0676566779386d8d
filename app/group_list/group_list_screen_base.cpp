/*
 * Carries out a group list page's actions for both kinds, using the routes, permissions, hot key
 * and print categories in GroupListScreenKind. buildBody assembles the app bar, the chips and a
 * spinner-or-grid body, wires the search text, Escape and error toasts, then starts the first
 * load. Add and edit push named routes whose result, the saved group's uuid, returns through
 * afterFlow to reload the grid and reopen that group's details. A tap either toggles the selection
 * or opens a details sheet; print, delete, sort and report open their own routes or dialogs from
 * the controller's current state.
 */
#include "group_list/group_list_screen_base.h"

#include "_core/permissions/permission_guard.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/rx_value.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "factor_group/factor_group_list_controller.h"
#include "print/print_entry.h"
#include "report/template_data_model.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Goes through the web-view print entry, which then pushes the template list for the category with
// the group ids as its data; nothing is pushed without a root navigator.
void printGroups(const QString &category, const QStringList &ids)
{
    PrintEntry::goToWebViewPrint([category, ids] {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pushNamed(QStringLiteral("/templateList"), {{QStringLiteral("templateCategory"), category}}, {},
                           QVariant::fromValue(TemplateDataModel{ids}));
    });
}

} // namespace

template <typename Controller>
GroupListScreenBase<Controller>::GroupListScreenBase(GroupListScreenKind kind, QWidget *parent)
    : GroupListPage<Controller>(parent), _kind(std::move(kind))
{
}

template <typename Controller>
void GroupListScreenBase<Controller>::buildBody(QWidget *appBar, QWidget *chips, QWidget *grid)
{
    Controller *const c = this->_controller;
    // The page's search text, edited by the frame's title-bar search box (which does not reload
    // the list itself; the chips' reloads carry it).
    auto *search = new RxValue<QString>(searchText(), this);
    search->setObjectName(QStringLiteral("searchController"));
    // The controller is the connection's context, so search edits stop reaching the kind once the
    // controller is gone.
    QObject::connect(search, &RxNotifier::changed, c, [this, search] { setSearchText(search->value()); });

    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    appBar->setParent(content);
    col->addWidget(appBar);
    chips->setParent(content);
    col->addWidget(chips);
    // While the list loads only the spinner stands in the body; the app bar and the chips stay.
    auto *body = new QStackedWidget(content);
    body->setObjectName(QStringLiteral("listBody"));
    body->addWidget(new AppIndicator(body));
    body->addWidget(grid);
    col->addWidget(body, 1);
    // Index 0 is the spinner and index 1 the grid.
    auto showLoading = [body](bool loading) { body->setCurrentIndex(loading ? 0 : 1); };
    QObject::connect(c, &GroupListSignals::isLoadingChanged, body, showLoading);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyboardEventDetector(content, {{_kind.newHotKey, [this] { onAdd(); }}}, this));

    // Escape leaves selection mode; outside it the key is the frame's (it pops a route).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Starts disabled; each selectionChanged enables it exactly while the controller is in
    // selection mode.
    escape->setEnabled(false);
    QObject::connect(escape, &QShortcut::activated, this, [this] { leaveSelectionMode(); });
    QObject::connect(c, &GroupListSignals::selectionChanged, escape, [c, escape] { escape->setEnabled(c->selectionMode()); });
    QObject::connect(c, &GroupListSignals::errorRaised, this,
                     [this](const QString &message) { KorvelToast::showErrorToast(this, message); });
    c->getAllGroups();
    // The stack opens on the spinner, so setting it from isLoading here covers a load that ends,
    // or never starts, without raising isLoadingChanged.
    showLoading(c->isLoading());
}

template <typename Controller>
void GroupListScreenBase<Controller>::onAdd()
{
    // The hot key does nothing while a sheet or dialog is open over the page.
    if (ModalRoute::isAnyOpen(this))
        return;
    if (!PermissionGuard::checkOrPrompt(this, _kind.addPermission))
        return;
    AppNavigator *nav = AppNavigator::root();
    if (!nav)
        return;
    // Whether leaving the add flow without saving still reloads is read once, before the push.
    const bool reload = reloadsAfterLeftAdd();
    // The callback holds a QPointer, so a page destroyed during the flow is never touched.
    QPointer<GroupListScreenBase> self = this;
    nav->pushNamed(_kind.addRoute, {}, {}, {}, [self, reload](const QVariant &result) {
        if (self)
            self->afterFlow(result, reload);
    });
}

template <typename Controller>
void GroupListScreenBase<Controller>::onEdit(const QString &uuid)
{
    if (!PermissionGuard::checkOrPrompt(this, _kind.editPermission))
        return;
    // The details sheet (or any sheet over the page) closes before the flow opens.
    for (ModalRoute *route : ModalRoute::openRoutes(this))
        route->close();
    AppNavigator *nav = AppNavigator::root();
    // For a uuid the controller no longer holds, nothing opens, though the sheets have already
    // closed.
    if (!nav || !this->_controller->groupById(uuid))
        return;
    QPointer<GroupListScreenBase> self = this;
    // A saved edit reopens the edited group's details, by its own uuid.
    nav->pushNamed(_kind.editRoute, {{_kind.editParam, uuid}}, {}, {}, [self, uuid](const QVariant &result) {
        if (self)
            self->afterFlow(result.isValid() ? QVariant(uuid) : QVariant(), false);
    });
}

template <typename Controller>
void GroupListScreenBase<Controller>::afterFlow(const QVariant &result, bool reloadWithoutResult)
{
    // The flow's result is the saved group's uuid; nothing when it was left without saving.
    const QString uuid = result.isValid() ? result.toString() : QString();
    // A saved add reloads and opens the details; a cancelled add reloads only when asked; a
    // cancelled edit does nothing.
    if (uuid.isEmpty() && !reloadWithoutResult)
        return;
    reloadGrid();
    // The details open only if the controller holds the group right after reloadGrid is called.
    if (!uuid.isEmpty() && this->_controller->groupById(uuid))
        onTap(uuid);
}

template <typename Controller>
ModalRoute *GroupListScreenBase<Controller>::onTap(const QString &uuid)
{
    // In selection mode a tap ticks or unticks the group and no route is returned.
    if (this->_controller->selectionMode()) {
        this->_controller->toggleSelected(uuid);
        return nullptr;
    }
    return openDetails(uuid);
}

template <typename Controller>
ModalRoute *GroupListScreenBase<Controller>::openDetails(const QString &uuid)
{
    const Model *g = this->_controller->groupById(uuid);
    if (!g)
        return nullptr;
    // The builder keeps its own copy of the group rather than a pointer into the controller's
    // storage.
    const Model group = *g;
    QPointer<GroupListScreenBase> self = this;
    return openBottomSheetOrDialog(this, [self, group](QWidget *) -> QWidget * {
        return self ? self->detailsSheet(group) : nullptr;
    });
}

template <typename Controller>
void GroupListScreenBase<Controller>::onPrint(const QString &uuid)
{
    printGroups(_kind.printCategory, {uuid});
}

template <typename Controller>
void GroupListScreenBase<Controller>::printSelected()
{
    // The selection prints under the list category, unlike a single group, with every selected id.
    printGroups(_kind.printListCategory, this->_controller->selectedIds());
}

template <typename Controller>
ModalRoute *GroupListScreenBase<Controller>::onDelete(const QString &uuid)
{
    const Model *g = this->_controller->groupById(uuid);
    if (!g)
        return nullptr;
    return openAppDialog(deleteDialog(*g), this);
}

template <typename Controller>
ModalRoute *GroupListScreenBase<Controller>::deleteSelected()
{
    const QStringList ids = this->_controller->selectedIds();
    // With nothing ticked, no dialog opens and null is returned.
    if (ids.isEmpty())
        return nullptr;
    return openAppDialog(deleteManyDialog(ids), this);
}

template <typename Controller>
ModalRoute *GroupListScreenBase<Controller>::openSort()
{
    QPointer<GroupListScreenBase> self = this;
    return openBottomSheetOrDialog(this, [self](QWidget *) -> QWidget * { return self ? self->sortControl() : nullptr; });
}

template <typename Controller>
ModalRoute *GroupListScreenBase<Controller>::showReport()
{
    // The report is filled from the current list just before the dialog reads it.
    this->_controller->fillListReport();
    return openAppDialog(new ListReportWidget(this->_controller->listReport(), reportTitle()), this);
}

template <typename Controller>
bool GroupListScreenBase<Controller>::leaveSelectionMode()
{
    Controller *c = this->_controller;
    if (!c->selectionMode())
        return false;
    // Unlike the bar's close button, this also refetches every group and reloads the grid; it
    // returns false when not in selection mode.
    c->clearSelection();
    c->getAllGroups();
    reloadGrid();
    return true;
}

template class GroupListScreenBase<ChequeGroupListController>;
template class GroupListScreenBase<FactorGroupListController>;

} // namespace korvel
