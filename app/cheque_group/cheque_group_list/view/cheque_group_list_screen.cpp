#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"

#include "_core/permissions/permission_guard.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/rx_value.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "account/permission_manager.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_filter_chips_bar.h"
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"
#include "cheque_group/cheque_group_list/view/desktop_sort_cheque_group_widget.h"
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"
#include "cheque_group/cheque_group_list/view/delete_cheque_group_dialog.h"
#include "generated/l10n.h"
#include "excel/excel_group_exchange.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "print/print_entry.h"
#include "home/home_screen.h"
#include "report/template_data_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvel {

void ChequeGroupListScreen::registerPage()
{
    HomeScreen::setPageBuilder(0, [] { return new ChequeGroupListScreen(); });
}

ChequeGroupListScreen::ChequeGroupListScreen(QWidget *parent) : GroupListPage(parent)
{
    // Groups an Excel import stored appear without leaving the page.
    connect(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::chequeGroupsChanged, _controller,
            [c = _controller] { c->getAllGroups(); });
    _controller->onInit();
    setObjectName(QStringLiteral("chequeGroupListScreen"));
    // The list's search text, edited by the frame's title-bar search box (which does not reload
    // the list itself; the chips' reloads carry it).
    auto *search = new RxValue<QString>(_controller->searchText, this);
    search->setObjectName(QStringLiteral("searchController"));
    connect(search, &RxNotifier::changed, _controller, [c = _controller, search] { c->searchText = search->value(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _appBarHost = new QWidget(inner);
    _appBarHost->setObjectName(QStringLiteral("chequeListGroupAppbar"));
    new QVBoxLayout(_appBarHost);
    _appBarHost->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_appBarHost);
    _chips = new ChequeGroupFilterChipsBar(_controller, inner);
    col->addWidget(_chips);
    ChequeGroupRowActions actions;
    actions.details = [this](const QString &id) { showDetails(id); };
    actions.edit = [this](const QString &id) { onEdit(id); };
    actions.print = [this](const QString &id) { onPrint(id); };
    actions.remove = [this](const QString &id) { onDelete(id); };
    actions.share = [this](const QString &id) { onShare(id); };
    _grid = new ChequeGroupGrid(_controller, actions, inner);
    col->addWidget(_grid, 1);
    outer->addWidget(new KeyboardEventDetector(inner, {{QStringLiteral("cheque_group_new"), [this] { onAddNewCheque(); }}}, this));

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, this, [this] { leaveSelectionMode(); });

    connect(_controller, &ChequeGroupListController::selectionChanged, this, [this, escape] {
        escape->setEnabled(_controller->isSelectionMode());
        rebuildAppBar();
    });
    connect(_controller, &ChequeGroupListController::groupCountChanged, this, &ChequeGroupListScreen::rebuildAppBar);
    connect(_controller, &ChequeGroupListController::errorRaised, this,
            [this](const QString &message) { KorvelToast::showErrorToast(this, message); });
    rebuildAppBar();
}

void ChequeGroupListScreen::rebuildAppBar()
{
    const S &s = S::current();
    const AppTheme &t = appTheme();
    if (_appBar) {
        // Out of the tree at once (a button of the old bar may be running this).
        _appBar->hide();
        _appBar->setParent(nullptr);
        _appBar->deleteLater();
    }
    CustomAppBarOptions o;
    QWidget *count = nullptr;
    const auto n = _controller->chequeGroupCount();
    if (n && *n != 0) {
        AppTextOptions co;
        co.type = AppTextEnum::titleSmall;
        co.style = t.textStyle(AppTextEnum::titleSmall).withWeight(400);
        count = new AppText(QString::number(*n) + QLatin1Char(' ') + s.chequeGroup(), co);
        count->setObjectName(QStringLiteral("groupCount"));
        count->setContentsMargins(16, 0, 0, 0);
        o.titleActions << count;
    }
    auto icon = [&](const QString &name, const QColor &c) -> QWidget * {
        return kitIconExists(name) ? new SvgIcon(name, 18, c) : nullptr;
    };
    if (!_controller->isSelectionMode()) {
        o.title = s.chequeHead();
        auto *sort = kitIconButton(QStringLiteral("SortAscending"), [this] { openSort(); }, 22);
        sort->setObjectName(QStringLiteral("sort"));
        sort->setToolTip(s.sort());
        AppButtonOptions ao;
        ao.hotKeyId = QStringLiteral("cheque_group_new");
        auto *add = new AppButton([this] { onAddNewCheque(); }, s.addNewCheque(), ao);
        add->setObjectName(QStringLiteral("addNewCheque"));
        o.actions = {sort, add};
    } else {
        o.title = s.selected(_controller->selectedCount());
        auto *close = kitIconButton(QStringLiteral("close"), [this] { _controller->closeSelectionMode(); }, 22);
        close->setObjectName(QStringLiteral("closeSelection"));
        o.leading = close;
        AppButtonOptions po;
        po.type = ButtonType::outlined;
        po.startIcon = icon(QStringLiteral("Printer"), t.colors().primaryColor);
        auto *pdf = new AppButton([this] { printSelected(); }, s.pdfExport(), po);
        pdf->setObjectName(QStringLiteral("pdfExport"));
        AppButtonOptions ro;
        ro.type = ButtonType::outlined;
        ro.startIcon = icon(QStringLiteral("receipt"), t.colors().primaryColor);
        auto *report = new AppButton([this] { showReport(); }, s.report(), ro);
        report->setObjectName(QStringLiteral("report"));
        AppButtonOptions dopt;
        dopt.type = ButtonType::outlined;
        dopt.startIcon = icon(QStringLiteral("Trash"), t.colors().errorColor);
        dopt.textStyle = t.textStyle(AppTextEnum::titleMedium).withColor(t.colors().errorColor);
        dopt.borderColor = t.colors().errorColor;
        auto *del = new AppButton([this] { deleteSelected(); }, s.delete_(), dopt);
        del->setObjectName(QStringLiteral("deleteSelected"));
        o.actions = {pdf, report, del};
    }
    _appBar = new CustomAppBar(o, _appBarHost);
    _appBarHost->layout()->addWidget(_appBar);
}

void ChequeGroupListScreen::onAddNewCheque()
{
    if (ModalRoute::isAnyOpen(this))
        return;
    if (!PermissionGuard::checkOrPrompt(this, QString::fromLatin1(permission_keys::addCheckGroup)))
        return;
    AppNavigator *nav = AppNavigator::root();
    if (!nav)
        return;
    QPointer<ChequeGroupListScreen> self = this;
    nav->pushNamed(QStringLiteral("/addCheques"), {}, {}, {}, [self](const QVariant &result) {
        if (!self)
            return;
        self->_controller->getChequeGroupGrid();
        if (result.isValid() && !result.toString().isEmpty())
            self->showDetails(result.toString());
    });
}

ModalRoute *ChequeGroupListScreen::showDetails(const QString &uuid)
{
    const ChequeGroupListModel *g = _controller->groupById(uuid);
    if (!g)
        return nullptr;
    if (_controller->isSelectionMode()) {
        _controller->toggleSelected(uuid);
        return nullptr;
    }
    QPointer<ChequeGroupListScreen> self = this;
    const ChequeGroupListModel group = *g;
    return openBottomSheetOrDialog(this, [self, group, uuid](QWidget *) -> QWidget * {
        return new ChequeGroupDetailsBottomSheet(
            group, [self, uuid] { if (self) self->onEdit(uuid); }, [self, uuid] { if (self) self->onDelete(uuid); },
            [self, uuid] { if (self) self->onPrint(uuid); });
    });
}

void ChequeGroupListScreen::onEdit(const QString &uuid)
{
    if (!PermissionGuard::checkOrPrompt(this, QString::fromLatin1(permission_keys::editCheckGroup)))
        return;
    // The details sheet (or any sheet over the page) closes before the flow opens.
    for (ModalRoute *route : ModalRoute::openRoutes(this))
        route->close();
    AppNavigator *nav = AppNavigator::root();
    if (!nav || !_controller->groupById(uuid))
        return;
    QPointer<ChequeGroupListScreen> self = this;
    nav->pushNamed(QStringLiteral("/editCheques"), {{QStringLiteral("chequeGroupId"), uuid}}, {}, {},
                   [self, uuid](const QVariant &result) {
                       if (!self || !result.isValid())
                           return;
                       self->_controller->getChequeGroupGrid();
                       self->showDetails(uuid);
                   });
}

void ChequeGroupListScreen::onPrint(const QString &uuid)
{
    PrintEntry::goToWebViewPrint([uuid] {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pushNamed(printRouteName(), {{QStringLiteral("templateCategory"), QStringLiteral("check_group")}}, {},
                           QVariant::fromValue(TemplateDataModel{{uuid}}));
    });
}

void ChequeGroupListScreen::printSelected()
{
    const QStringList ids = _controller->selectedIds();
    PrintEntry::goToWebViewPrint([ids] {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pushNamed(printRouteName(), {{QStringLiteral("templateCategory"), QStringLiteral("check_group_list")}}, {},
                           QVariant::fromValue(TemplateDataModel{ids}));
    });
}

ModalRoute *ChequeGroupListScreen::onDelete(const QString &uuid)
{
    const ChequeGroupListModel *g = _controller->groupById(uuid);
    if (!g)
        return nullptr;
    return openAppDialog(new DeleteChequeGroupDialog(_controller, uuid, g->name), this);
}

void ChequeGroupListScreen::onShare(const QString &uuid)
{
    const ChequeGroupListModel *g = _controller->groupById(uuid);
    if (!g)
        return;
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(ChequeGroupDetailsBottomSheet::shareText(*g, QDate::currentDate(), RaasSettings::plusInterest()));
    KorvelToast::showSuccessToast(this, S::current().textCoppied());
}

ModalRoute *ChequeGroupListScreen::openSort()
{
    QPointer<ChequeGroupListController> c = _controller;
    return openBottomSheetOrDialog(this, [c](QWidget *) -> QWidget * { return new DesktopSortChequeGroupWidget(c); });
}

ModalRoute *ChequeGroupListScreen::showReport()
{
    _controller->chequesReport();
    return openAppDialog(new ListReportWidget(_controller->listReport(), S::current().chequesReport()), this);
}

ModalRoute *ChequeGroupListScreen::deleteSelected()
{
    const QStringList ids = _controller->selectedIds();
    if (ids.isEmpty())
        return nullptr;
    return openAppDialog(new DeleteManyGroupDialog(_controller, ids), this);
}

bool ChequeGroupListScreen::leaveSelectionMode()
{
    if (!_controller->isSelectionMode())
        return false;
    _controller->closeSelectionMode();
    _controller->getAllGroups();
    _controller->getChequeGroupGrid();
    return true;
}

} // namespace korvel
