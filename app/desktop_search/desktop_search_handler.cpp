/*
 * Runs the two queries for the title-bar search, keeps their results, and builds the dropdown's
 * widget tree from them. The static actions open a group's details sheet and, from the sheet's
 * buttons, edit, delete or print the group. Each action captures its context widget in a QPointer
 * and checks it before use, because a sheet or dialog can outlive the widget that opened it. After
 * a saved edit or a confirmed delete, the shown list pages and the settlement screen are
 * refreshed, and the caller's AfterChange runs with the group's uuid. The results page calls the
 * same statics with a callback that reloads the page.
 */
#include "desktop_search/desktop_search_handler.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/permissions/permission_guard.h"
#include "_core/routes/app_navigator.h"
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "account/permission_manager.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "calculators/factor_raas_calculator.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "cheque_group/cheque_group_list/view/delete_cheque_group_dialog.h"
#include "desktop_search/desktop_search_result_repository.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_details_bottom_sheet.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "generated/l10n.h"
#include "global/raas_settings.h"
#include "logger/zv_logger.h"
#include "print/print_entry.h"

namespace korvel {

namespace {

// One result: a rounded row that reacts to a click.
class ResultEntry : public QFrame {
public:
    // A row that acts as a button. It fires its callback on a left release inside the row and
    // paints its own rounded background, switching to the hover colour while the mouse is over it;
    // WA_Hover makes entering and leaving repaint the row.
    ResultEntry(std::function<void()> onTap, QWidget *parent) : QFrame(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("searchResultEntry"));
    }
    void tap()
    {
        if (_onTap)
            _onTap();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Because the release point is checked, a press dragged off the row before release does
        // not tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? appTheme().hoverColor() : appTheme().colors().surfaceVariantColor);
        p.drawRoundedRect(rect(), 10, 10);
    }

private:
    std::function<void()> _onTap;
};

// Puts the name at stretch 2, then the count label with the number appended directly, so label L
// and count 3 show as L3. Then the prefixed payee, or an equal empty stretch when there is no
// payee, so the count column lines up across rows.
QWidget *entryRow(QWidget *parent, const QString &name, const QString &countLabel, int count, const QString &payee,
                  std::function<void()> onTap)
{
    auto *entry = new ResultEntry(std::move(onTap), parent);
    auto *h = new QHBoxLayout(entry);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(12);
    AppTextOptions one;
    // Each text is held to one line so every row keeps the same height.
    one.maxLines = 1;
    auto *title = AppText::titleSmall(name, one, entry);
    title->setObjectName(QStringLiteral("entryName"));
    h->addWidget(title, 2);
    h->addWidget(AppText::bodySmall(countLabel + QString::number(count), one, entry));
    if (!payee.isEmpty())
        h->addWidget(AppText::bodySmall(S::current().payeeColon() + payee, one, entry), 2);
    else
        h->addStretch(2);
    return entry;
}

// A primary-coloured icon followed by a title; the object name lets each section's header be
// found.
QWidget *sectionHeader(QWidget *parent, const QString &icon, const QString &text, const QString &objectName)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(4, 4, 4, 4);
    h->addWidget(new SvgIcon(icon, 18, appTheme().colors().primaryColor, w));
    auto *t = AppText::titleSmall(text, {}, w);
    t->setObjectName(objectName);
    h->addWidget(t, 1);
    return w;
}

} // namespace

DesktopSearchHandler::DesktopSearchHandler(QObject *parent) : QObject(parent) {}

void DesktopSearchHandler::reset()
{
    _cheques.clear();
    _factors.clear();
}

std::optional<FailureModel> DesktopSearchHandler::search(const QString &query)
{
    // The same queries as the results page, through its repository.
    const DesktopSearchResultRepository repository;
    // The invoice query runs only after the cheque query succeeds. A cheque failure is carried
    // into factors, so the single check below covers both queries.
    auto cheques = repository.getAllChequeGroups(true, query);
    auto factors = cheques.isOk() ? repository.getAllFactorGroups(true, query)
                                  : Result<std::vector<FactorGroupListModel>>(cheques.failure());
    if (factors.isFailure()) {
        ZvLogger::error(QStringLiteral("The search failed"), QStringLiteral("Search"), factors.failure().message());
        return factors.failure();
    }
    // The lists are replaced only when both queries succeeded; a failure leaves the previous
    // results in place.
    _cheques = std::move(cheques).value();
    _factors = std::move(factors).value();
    return std::nullopt;
}

QWidget *DesktopSearchHandler::buildResults(QWidget *context, const QString &shownQuery, const std::function<void()> &hide)
{
    const S &s = S::current();
    // The body is returned without a parent; the box reparents it into the dropdown.
    auto *body = new QWidget();
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(8, 8, 8, 8);
    auto *scroll = new AppScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(6);
    lv->addWidget(sectionHeader(list, QStringLiteral("card-edit"), s.chequeGroupCountLabel(qint64(_cheques.size())),
                                QStringLiteral("chequeHeader")));
    // Entries hold the context as a QPointer, so an entry tapped after its context is gone closes
    // the dropdown and opens nothing.
    QPointer<QWidget> ctx = context;
    for (const ChequeGroupListModel &g : _cheques) {
        // Each entry copies its group, so it stays valid after _cheques is replaced or reset. hide
        // runs first so the dropdown is closed before the sheet opens.
        lv->addWidget(entryRow(list, g.name, s.chequeCountColon(), int(g.cheques.size()), g.payee, [ctx, g, hide] {
            hide();
            if (ctx)
                openChequeDetails(ctx, g);
        }));
    }
    auto *line = new QFrame(list);
    line->setFrameShape(QFrame::HLine);
    lv->addWidget(line);
    lv->addWidget(sectionHeader(list, QStringLiteral("receipt"), s.factorGroupCountLabel(qint64(_factors.size())),
                                QStringLiteral("factorHeader")));
    for (const FactorGroupListModel &g : _factors) {
        lv->addWidget(entryRow(list, g.name, s.factorCountColon(), int(g.invoices.size()), g.payee, [ctx, g, hide] {
            hide();
            if (ctx)
                openFactorDetails(ctx, g);
        }));
    }
    // The trailing stretch keeps a short list at the top of the scroll area.
    lv->addStretch(1);
    scroll->setWidget(list);
    // The dropdown's panel shows through, in either look.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    auto *foot = new QHBoxLayout();
    // View-all searches the query the dropdown was built for, which can differ from the field's
    // text typed since.
    auto *viewAll = AppButton::flat([hide, shownQuery] {
        hide();
        openAllResults(shownQuery);
    }, s.viewAllSearchResultsFor(shownQuery), {}, body);
    viewAll->setObjectName(QStringLiteral("viewAllButton"));
    foot->addWidget(viewAll);
    foot->addStretch(1);
    foot->addWidget(AppText::labelSmall(s.pressEnterHint(), {}, body));
    col->addLayout(foot);
    return body;
}

void DesktopSearchHandler::openAllResults(const QString &query)
{
    // Nothing happens without a root navigator. The query is passed as the searchText parameter.
    if (AppNavigator *nav = AppNavigator::root())
        nav->pushNamed(QStringLiteral("/desktopSearchResult"), {{QStringLiteral("searchText"), query}});
}

ModalRoute *DesktopSearchHandler::openChequeDetails(QWidget *context, const ChequeGroupListModel &group, AfterChange afterChange)
{
    QPointer<QWidget> ctx = context;
    const QString uuid = group.chequeGroupId;
    // The sheet's edit, delete and print buttons call back into the statics below with the group's
    // uuid, each after re-checking the context. Delete gets the whole group because its dialog
    // shows the name.
    return openBottomSheetOrDialog(context, [ctx, group, uuid, afterChange](QWidget *) -> QWidget * {
        return new ChequeGroupDetailsBottomSheet(
            group, [ctx, uuid, afterChange] { if (ctx) onEdit(ctx, uuid, afterChange); },
            [ctx, group, afterChange] { if (ctx) onDelete(ctx, group, afterChange); },
            [ctx, uuid] { if (ctx) onPrint(ctx, uuid, true); });
    });
}

ModalRoute *DesktopSearchHandler::openFactorDetails(QWidget *context, const FactorGroupListModel &group, AfterChange afterChange)
{
    QPointer<QWidget> ctx = context;
    const QString uuid = group.factorGroupId;
    return openBottomSheetOrDialog(context, [ctx, group, uuid, afterChange](QWidget *) -> QWidget * {
        // The invoice sheet also gets a calculator built from the group and the current factor
        // options. Its callbacks are passed as delete, edit, print, unlike the cheque sheet's
        // edit, delete, print.
        return new FactorGroupDetailsBottomSheet(
            group, FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions()),
            [ctx, group, afterChange] { if (ctx) onFactorDelete(ctx, group, afterChange); },
            [ctx, uuid, afterChange] { if (ctx) onFactorEdit(ctx, uuid, afterChange); },
            [ctx, uuid] { if (ctx) onPrint(ctx, uuid, false); });
    });
}

namespace {
// Shared by both edit actions. It checks the permission, closes the topmost open modal, and pushes
// the edit route with the uuid. When the route returns a valid result, it refreshes the pages and
// runs afterSave.
void edit(QWidget *context, const QString &uuid, const char *permission, const QString &route, const QString &parameter,
          const DesktopSearchHandler::AfterChange &afterSave)
{
    // When the permission is refused after the prompt, nothing changes and the details sheet stays
    // open.
    if (!PermissionGuard::checkOrPrompt(context, QString::fromLatin1(permission)))
        return;
    // The details sheet closes before the edit opens.
    const QList<ModalRoute *> open = ModalRoute::openRoutes(context);
    if (!open.isEmpty())
        open.last()->close();
    AppNavigator *nav = AppNavigator::root();
    if (!nav)
        return;
    nav->pushNamed(route, {{parameter, uuid}}, {}, {}, [uuid, afterSave](const QVariant &result) {
        // An invalid result means the edit page closed without a value, so nothing is refreshed.
        if (!result.isValid())
            return;
        // A list page under the edit shows the saved group, as its own edit would.
        if (auto *cheques = ChequeGroupListScreen::shownController())
            cheques->getChequeGroupGrid(cheques->gridSortType(), cheques->isAscending());
        if (auto *factors = FactorGroupListScreen::shownController())
            factors->getFactorGroupGrid();
        // After the list pages, the settlement screen is refreshed before the caller's callback
        // runs.
        DesktopSearchHandler::groupsChangedElsewhere();
        if (afterSave)
            afterSave(uuid);
    });
}
} // namespace

void DesktopSearchHandler::onEdit(QWidget *context, const QString &uuid, AfterChange afterSave)
{
    edit(context, uuid, permission_keys::editCheckGroup, QStringLiteral("/editCheques"), QStringLiteral("chequeGroupId"),
         afterSave);
}

void DesktopSearchHandler::onFactorEdit(QWidget *context, const QString &uuid, AfterChange afterSave)
{
    edit(context, uuid, permission_keys::editFactorGroup, QStringLiteral("/editFactor"), QStringLiteral("factorGroupId"),
         afterSave);
}

ModalRoute *DesktopSearchHandler::onDelete(QWidget *context, const ChequeGroupListModel &group, AfterChange afterDelete)
{
    // The list page's controller when the page is open, so it drops the group by its uuid; else a
    // controller of the dialog's own, which deletes through the same repository.
    ChequeGroupListController *controller = ChequeGroupListScreen::shownController();
    // The dialog gets its own controller only when no list page is shown. The controller is
    // parented to the dialog, so it is deleted with the dialog.
    auto *own = controller ? nullptr : new ChequeGroupListController();
    const QString uuid = group.chequeGroupId;
    auto *dialog = new DeleteChequeGroupDialog(controller ? controller : own, uuid, group.name);
    if (own)
        own->setParent(dialog);
    ModalRoute *route = openAppDialog(dialog, context);
    QObject::connect(route, &ModalRoute::closed, route, [uuid, afterDelete](const QVariant &result) {
        // Only a result that converts to true runs the refresh; any other close leaves the pages
        // alone.
        if (!result.toBool())
            return;
        groupsChangedElsewhere();
        if (afterDelete)
            afterDelete(uuid);
    });
    return route;
}

ModalRoute *DesktopSearchHandler::onFactorDelete(QWidget *context, const FactorGroupListModel &group, AfterChange afterDelete)
{
    FactorGroupListController *controller = FactorGroupListScreen::shownController();
    // Same ownership rule as the cheque delete: a controller of its own only when no invoice list
    // page is shown, parented to the dialog.
    auto *own = controller ? nullptr : new FactorGroupListController();
    const QString uuid = group.factorGroupId;
    auto *dialog = new DeleteFactorGroupDialog(controller ? controller : own, uuid, group.name);
    if (own)
        own->setParent(dialog);
    FactorGroupListController *used = controller ? controller : own;
    ModalRoute *route = openAppDialog(dialog, context);
    // The dialog closes without a result; its controller's delete status tells what happened.
    QPointer<FactorGroupListController> watched = used;
    // Shared by both lambdas below, so the status handler can set the flag that the close handler
    // reads.
    auto deleted = std::make_shared<bool>(false);
    // The route is the connection's context, so the connection ends when the route is destroyed.
    // Only a success carrying this group's uuid counts; a status about a different group is
    // ignored.
    QObject::connect(used, &FactorGroupListController::deleteStatusChanged, route, [watched, deleted, uuid] {
        if (watched && watched->deleteStatus().isSuccess() && watched->deleteStatus().valueOrNull() == uuid)
            *deleted = true;
    });
    // The flag is read on close, so the refresh runs once, after the dialog is gone, not on each
    // status change.
    QObject::connect(route, &ModalRoute::closed, route, [deleted, uuid, afterDelete](const QVariant &) {
        if (!*deleted)
            return;
        groupsChangedElsewhere();
        if (afterDelete)
            afterDelete(uuid);
    });
    return route;
}

bool DesktopSearchHandler::onPrint(QWidget *context, const QString &uuid, bool cheque)
{
    TemplateDataModel data;
    data.ids = {uuid};
    // The flag selects the category: cheque group when true, invoice group when false. The one
    // uuid is the only id in the template data.
    return openPrintTemplates(context, QString::fromLatin1(cheque ? print_category::checkGroup : print_category::invoiceGroup),
                              data);
}

void DesktopSearchHandler::groupsChangedElsewhere()
{
    // Only the settlement screen is refreshed here, and only while it is open; the list pages are
    // refreshed in edit.
    if (auto *settlement = AdjustmentOfSettlementScreen::openController())
        settlement->refreshSelection();
}

} // namespace korvel
