/*
 * Supplies the invoice-group pieces of the shared group-list screen: the app bar's texts, the
 * filter chips, the sort picker, the dialog for deleting the ticked groups, and the screen that
 * puts them together with the grid. All of them read and change state through one
 * FactorGroupListController, the screen's _controller, which each piece receives at construction.
 * The sort widget maps FactorGroupGridSortType to plain int keys for its base and back. The
 * delete-many dialog runs the delete and then shows a toast chosen from the controller's delete
 * status.
 */
#include "factor_group/list/factor_group_list_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "account/permission_manager.h"
#include "excel/excel_group_exchange.h"
#include "factor_group/list/factor_group_details_bottom_sheet.h"
#include "factor_group/list/factor_group_grid.h"
#include "generated/l10n.h"
#include "global/raas_settings.h"

#include <QPointer>

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor redColour() { return baseTheme().errorColor; }

} // namespace

// ---- FactorGroupListAppbar ----

FactorGroupListAppbar::FactorGroupListAppbar(FactorGroupListController *controller, GroupListAppBarActions actions,
                                             QWidget *parent)
    : GroupListAppBar(controller, std::move(actions), QStringLiteral("factorGroupListAppbar"), parent)
{
    // Called here, after the base is built, so that any virtual calls made while rebuilding reach
    // this class's overrides below and not the base's.
    rebuild();
}

QString FactorGroupListAppbar::listTitle() const { return S::current().factorHead(); }

QString FactorGroupListAppbar::countText(int count) const { return S::current().factorGroupCountWithValue(count); }

QString FactorGroupListAppbar::addText() const { return S::current().addNewFactor(); }

// ---- FactorGroupFilterChipsBar ----

FactorGroupFilterChipsBar::FactorGroupFilterChipsBar(FactorGroupListController *controller, QWidget *parent)
    : GroupFilterChipsBarBase(controller, QStringLiteral("factorGroupFilterChips"), parent), _c(controller)
{
    // Called here for the same reason as in the app bar: activeChips and reloadAfterRemove must
    // already answer as overrides.
    rebuild();
}

QList<GroupFilterChipsBarBase::Chip> FactorGroupFilterChipsBar::activeChips() const
{
    // Gives one chip for each of the three ranges that is not open, in a fixed order: raas date,
    // count, sum. Each chip has a key, a label of the form "name from–to" and an action that
    // clears only its own range.
    const S &s = S::current();
    FactorGroupListController *c = _c;
    QList<Chip> out;
    // Each action captures the controller pointer and not this, so it depends only on the
    // controller outliving the chip.
    if (const auto &r = c->raasDateRange(); !r.isOpen())
        out.append({QStringLiteral("raasDate"), s.raasDate() + QLatin1Char(' ') + rangeText(dateBound(r.from), dateBound(r.to)),
                    [c] { c->clearRaasDateRange(); }});
    // The count and sum ranges are cleared by assigning an empty range through the returned
    // reference, while the raas date has its own clear call.
    if (const auto &r = c->factorCountRange(); !r.isOpen())
        out.append({QStringLiteral("factorCount"),
                    s.factorCount() + QLatin1Char(' ') + rangeText(countBound(r.from), countBound(r.to)),
                    [c] { c->factorCountRange() = {}; }});
    if (const auto &r = c->priceSumRange(); !r.isOpen())
        out.append({QStringLiteral("priceSum"), s.priceSum() + QLatin1Char(' ') + rangeText(amountBound(r.from), amountBound(r.to)),
                    [c] { c->priceSumRange() = {}; }});
    return out;
}

void FactorGroupFilterChipsBar::reloadAfterRemove()
{
    // The filter state is synced before the reload so that the fetch sees the range that was just
    // cleared. The current search is passed on only when it is non-empty, so an empty search
    // reloads with no title filter.
    _c->syncFilterState();
    _c->getAllGroups(_c->searchText().isEmpty() ? std::nullopt : std::optional<QString>(_c->searchText()));
}

// ---- DesktopSortFactorGroupWidget ----

QString DesktopSortFactorGroupWidget::sortText(FactorGroupGridSortType type)
{
    const S &s = S::current();
    switch (type) {
    case FactorGroupGridSortType::createdDate: return s.createdDate();
    case FactorGroupGridSortType::priceSum: return s.priceSum();
    case FactorGroupGridSortType::name: return s.factorGroupName();
    case FactorGroupGridSortType::payee: return s.factorPayee();
    case FactorGroupGridSortType::factorCount: return s.factorCount();
    case FactorGroupGridSortType::raasDate: return s.raasDate();
    }
    // Reached only for a value outside the six cases, which gives an empty label.
    return {};
}

DesktopSortFactorGroupWidget::DesktopSortFactorGroupWidget(FactorGroupListController *controller, QWidget *parent)
    : GroupSortWidgetBase(QStringLiteral("factorGroupSortDialog"), parent), _c(controller)
{
    build();
}

QList<GroupSortWidgetBase::Key> DesktopSortFactorGroupWidget::keys() const
{
    // The six sort types in the order the picker shows them. Each key is the enum's int value, and
    // the object name is "sort_" followed by the enum name.
    QList<Key> out;
    for (const FactorGroupGridSortType t :
         {FactorGroupGridSortType::createdDate, FactorGroupGridSortType::priceSum, FactorGroupGridSortType::name,
          FactorGroupGridSortType::payee, FactorGroupGridSortType::factorCount, FactorGroupGridSortType::raasDate})
        out.append({int(t), sortText(t), QStringLiteral("sort_") + enumName(t)});
    return out;
}

std::optional<int> DesktopSortFactorGroupWidget::chosenKey() const
{
    // No chosen sort gives nullopt, so the picker shows nothing selected.
    const auto type = _c->gridSortType();
    return type ? std::optional<int>(int(*type)) : std::nullopt;
}

void DesktopSortFactorGroupWidget::setChosenKey(std::optional<int> key)
{
    // Casts the int key back to the enum; nullopt clears the grid sort.
    _c->setGridSortType(key ? std::optional(FactorGroupGridSortType(*key)) : std::nullopt);
}

void DesktopSortFactorGroupWidget::reloadGrid(bool submitted)
{
    // A submitted choice reloads with the chosen type and direction. Otherwise the grid reloads
    // through the call without arguments.
    if (submitted)
        _c->getFactorGroupGrid(_c->gridSortType(), _c->isSortingAscending());
    else
        _c->getFactorGroupGrid();
}

// ---- DeleteManyFactorGroupDialog ----

QString DeleteManyFactorGroupDialog::bodyText(int count)
{
    return S::current().sureToDeleteTheseFactorGroupWithCount(count);
}

DeleteManyFactorGroupDialog::DeleteManyFactorGroupDialog(FactorGroupListController *controller, QWidget *parent)
    : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("deleteManyFactorGroupDialog"));
    const S &s = S::current();
    // The count is read once, so the title and body keep the number ticked when the dialog opened.
    const int count = _c->selectedCount();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 8);
    AppTextOptions center;
    center.textAlign = Qt::AlignCenter;
    center.maxLines = 100;
    auto *title = AppText::titleMedium(s.deleteFactorGroupWithCount(count), center, this);
    title->setObjectName(QStringLiteral("title"));
    v->addWidget(title);
    auto *body = AppText::bodyMedium(bodyText(count), center, this);
    body->setObjectName(QStringLiteral("body"));
    v->addWidget(body);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    v->addWidget(line);
    auto *buttons = new QHBoxLayout;
    AppButtonOptions red;
    red.type = ButtonType::flat;
    red.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(redColour());
    // The delete button runs submit. The cancel button closes the route only when the dialog sits
    // in one, and otherwise does nothing.
    auto *del = new AppButton([this] { submit(); }, s.delete_(), red, this);
    del->setObjectName(QStringLiteral("delete"));
    auto *cancel = AppButton::flat([this] {
        if (ModalRoute *route = ModalRoute::of(this))
            route->close();
    }, s.cancel(), {}, this);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(del, 1);
    buttons->addWidget(cancel, 1);
    v->addLayout(buttons);
}

void DeleteManyFactorGroupDialog::submit()
{
    // The window and controller are copied into locals before the route closes, and from there on
    // only these locals are used, never this dialog's members.
    QWidget *ctx = window();
    FactorGroupListController *c = _c;
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    // Read before the delete so that a partial result can show, for example, "3/5" when 3 of the 5
    // asked went.
    const qsizetype asked = c->selectedCount();
    c->deleteManyFactorGroups();
    const auto &status = c->deleteManyStatus();
    // A failure message wins; next comes a report with failed groups, whose toast shows only the
    // first failure reason; then plain success. A status that is none of these shows no toast.
    if (const FailureModel *f = status.message()) {
        KorvelToast::showErrorToast(ctx, f->messages.join(QStringLiteral(" — ")));
    } else if (const auto report = status.valueOrNull(); report && !report->failed.isEmpty()) {
        // A partial delete says how many of how many went, then why the rest did not.
        KorvelToast::showErrorToast(ctx, QStringLiteral("%1/%2").arg(report->deleted.size()).arg(asked) +
                                             QStringLiteral(" — ") + report->failureMessages.first());
    } else if (status.isSuccess()) {
        KorvelToast::showSuccessToast(ctx, S::current().deletedSuccessfully());
    }
}

// ---- FactorGroupListScreen ----

FactorGroupListScreen::FactorGroupListScreen(QWidget *parent)
    : GroupListScreenBase(GroupListScreenKind{QStringLiteral("/addFactor"), QStringLiteral("/editFactor"),
                                              QStringLiteral("factorGroupId"),
                                              QString::fromLatin1(permission_keys::addFactorGroup),
                                              QString::fromLatin1(permission_keys::editFactorGroup),
                                              QStringLiteral("factor_group_new"), QStringLiteral("invoice_group"),
                                              QStringLiteral("invoice_group_list")},
                          parent)
{
    setObjectName(QStringLiteral("factorGroupListScreen"));
    // Groups an Excel import stored appear without leaving the page.
    connect(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::factorGroupsChanged, _controller,
            [c = _controller] { c->getAllGroups(); });
    // The app bar actions are passed in the order add, sort, print, report, delete.
    _appBar = new FactorGroupListAppbar(_controller, {[this] { onAdd(); }, [this] { openSort(); }, [this] { printSelected(); },
                                                      [this] { showReport(); }, [this] { deleteSelected(); }});
    _chips = new FactorGroupFilterChipsBar(_controller);
    // The grid reports every row action by the group's uuid, and each one is routed to the
    // screen's handler of the same name.
    _grid = new FactorGroupGrid(
        _controller, [this](const QString &uuid) { onTap(uuid); }, [this](const QString &uuid) { onEdit(uuid); },
        [this](const QString &uuid) { onPrint(uuid); }, [this](const QString &uuid) { onDelete(uuid); });
    buildBody(_appBar, _chips, _grid);
}

QWidget *FactorGroupListScreen::detailsSheet(const Model &group)
{
    // The sheet's callbacks hold a QPointer and the group id, so after the screen is destroyed
    // they do nothing instead of calling into it. The raas is worked out for this one group with
    // the factor options from RaasSettings.
    const QPointer<FactorGroupListScreen> self(this);
    const QString id = group.factorGroupId;
    return new FactorGroupDetailsBottomSheet(
        group, FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions()),
        [self, id] { if (self) self->onDelete(id); }, [self, id] { if (self) self->onEdit(id); },
        [self, id] { if (self) self->onPrint(id); });
}

QWidget *FactorGroupListScreen::sortControl() { return new DesktopSortFactorGroupWidget(_controller); }

QWidget *FactorGroupListScreen::deleteDialog(const Model &group)
{
    // The single-delete dialog gets the group's id and name, not the model itself.
    return new DeleteFactorGroupDialog(_controller, group.factorGroupId, group.name);
}

// The list of ids passed in is ignored.
QWidget *FactorGroupListScreen::deleteManyDialog(const QStringList &)
{
    // The dialog takes the ticked groups itself, in list order, as it opens.
    return new DeleteManyFactorGroupDialog(_controller);
}

QString FactorGroupListScreen::reportTitle() const { return S::current().factorsReport(); }

} // namespace korvel
