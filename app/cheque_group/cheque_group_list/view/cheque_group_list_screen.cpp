/*
 * Builds home page 0 for cheque groups. The constructor gives the shared group list base the
 * cheque routes, permission keys and page names, then makes the app bar, filter chips and grid
 * over the base's controller and hands all three to buildBody. The overrides supply the cheque
 * details sheet, sort control, delete dialogs, report title, the controller's search text and its
 * grid reload. Row actions and app bar buttons call back into the base's handlers by group uuid;
 * only share is kept here.
 */
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"

#include "_zv_shared/toast/korvel_toast.h"
#include "account/permission_manager.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"
#include "cheque_group/cheque_group_list/view/cheque_group_filter_chips_bar.h"
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"
#include "cheque_group/cheque_group_list/view/cheque_list_group_appbar.h"
#include "cheque_group/cheque_group_list/view/delete_cheque_group_dialog.h"
#include "cheque_group/cheque_group_list/view/desktop_sort_cheque_group_widget.h"
#include "excel/excel_group_exchange.h"
#include "generated/l10n.h"
#include "global/raas_settings.h"
#include "home/home_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace korvel {

void ChequeGroupListScreen::registerPage()
{
    // The builder is stored for index 0 and makes a new screen each time HomeScreen calls it.
    HomeScreen::setPageBuilder(0, [] { return new ChequeGroupListScreen(); });
}

ChequeGroupListScreen::ChequeGroupListScreen(QWidget *parent)
    : GroupListScreenBase(GroupListScreenKind{QStringLiteral("/addCheques"), QStringLiteral("/editCheques"),
                                              QStringLiteral("chequeGroupId"),
                                              QString::fromLatin1(permission_keys::addCheckGroup),
                                              QString::fromLatin1(permission_keys::editCheckGroup),
                                              QStringLiteral("cheque_group_new"), QStringLiteral("check_group"),
                                              QStringLiteral("check_group_list")},
                          parent)
{
    setObjectName(QStringLiteral("chequeGroupListScreen"));
    // Groups an Excel import stored appear without leaving the page.
    connect(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::chequeGroupsChanged, _controller,
            [c = _controller] { c->getAllGroups(); });
    // The braces fill GroupListAppBarActions' fields in their declared order, so swapping two
    // lambdas here swaps what two buttons do.
    _appBar = new ChequeListGroupAppbar(_controller, {[this] { onAdd(); }, [this] { openSort(); }, [this] { printSelected(); },
                                                      [this] { showReport(); }, [this] { deleteSelected(); }});
    _chips = new ChequeGroupFilterChipsBar(_controller);
    // Each action captures this, so the grid's row clicks reach this page's handlers with the
    // row's uuid.
    ChequeGroupRowActions actions;
    actions.details = [this](const QString &id) { onTap(id); };
    actions.edit = [this](const QString &id) { onEdit(id); };
    actions.print = [this](const QString &id) { onPrint(id); };
    actions.remove = [this](const QString &id) { onDelete(id); };
    actions.share = [this](const QString &id) { onShare(id); };
    _grid = new ChequeGroupGrid(_controller, actions);
    buildBody(_appBar, _chips, _grid);
}

QWidget *ChequeGroupListScreen::detailsSheet(const Model &group)
{
    // The sheet can outlive the screen: each callback checks the QPointer first and does nothing
    // if the screen is gone. The uuid is copied now, so the callbacks act on this group wherever
    // it has moved in the list.
    QPointer<ChequeGroupListScreen> self = this;
    const QString uuid = group.chequeGroupId;
    return new ChequeGroupDetailsBottomSheet(
        group, [self, uuid] { if (self) self->onEdit(uuid); }, [self, uuid] { if (self) self->onDelete(uuid); },
        [self, uuid] { if (self) self->onPrint(uuid); });
}

QWidget *ChequeGroupListScreen::sortControl() { return new DesktopSortChequeGroupWidget(_controller); }

QWidget *ChequeGroupListScreen::deleteDialog(const Model &group)
{
    return new DeleteChequeGroupDialog(_controller, group.chequeGroupId, group.name);
}

// The ids are taken as they are when the dialog opens; later selection changes do not reach it.
QWidget *ChequeGroupListScreen::deleteManyDialog(const QStringList &ids) { return new DeleteManyGroupDialog(_controller, ids); }

QString ChequeGroupListScreen::reportTitle() const { return S::current().chequesReport(); }

QString ChequeGroupListScreen::searchText() const { return _controller->searchText; }

void ChequeGroupListScreen::setSearchText(const QString &text) { _controller->searchText = text; }

// The no-argument reload, the same one the sort widget uses when it is closed without submitting.
void ChequeGroupListScreen::reloadGrid() { _controller->getChequeGroupGrid(); }

void ChequeGroupListScreen::onShare(const QString &uuid)
{
    // An unknown uuid, such as a group deleted since the click, copies nothing and shows no toast.
    const ChequeGroupListModel *g = _controller->groupById(uuid);
    if (!g)
        return;
    // The share text uses today's date and the current plus-interest setting. The success toast
    // shows even when no clipboard is available.
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(ChequeGroupDetailsBottomSheet::shareText(*g, QDate::currentDate(), RaasSettings::plusInterest()));
    KorvelToast::showSuccessToast(this, S::current().textCoppied());
}

} // namespace korvel
