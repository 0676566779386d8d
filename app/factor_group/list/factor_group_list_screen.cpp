#include "factor_group/list/factor_group_list_screen.h"

#include "_zv_shared/widgets/rx_value.h"

#include <QHBoxLayout>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/permissions/permission_guard.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "account/permission_manager.h"
#include "excel/excel_group_exchange.h"
#include "factor_group/list/factor_group_details_bottom_sheet.h"
#include "factor_group/list/factor_group_grid.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "print/print_entry.h"
#include "report/template_data_model.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "_zv_shared/core/display_texts.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor accentColour() { return baseTheme().primaryColor; }
QColor redColour() { return baseTheme().errorColor; }

AppButton *iconTextButton(const QString &icon, const QString &text, std::function<void()> onTap,
                          QColor color = {}, ButtonType type = ButtonType::outlined)
{
    AppButtonOptions o;
    o.type = type;
    const QColor c = color.isValid() ? color : appTheme().colors().primaryColor;
    o.startIcon = kitIcon(icon, 18, c);
    if (color.isValid()) {
        o.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(color);
        o.borderColor = color;
    }
    return new AppButton(std::move(onTap), text, o);
}

} // namespace

// ---- FactorGroupPrint ----

void FactorGroupPrint::print(const QString &category, const QStringList &ids)
{
    PrintEntry::goToWebViewPrint([category, ids] {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pushNamed(templateListRoute, {{QStringLiteral("templateCategory"), category}}, {},
                           QVariant::fromValue(TemplateDataModel{ids}));
    });
}

// ---- FactorGroupListAppbar ----

FactorGroupListAppbar::FactorGroupListAppbar(FactorGroupListController *controller, std::function<void()> onAdd,
                                             std::function<void()> onSort, std::function<void()> onPrint,
                                             std::function<void()> onReport, std::function<void()> onDelete,
                                             QWidget *parent)
    : QWidget(parent), _c(controller), _onAdd(std::move(onAdd)), _onSort(std::move(onSort)), _onPrint(std::move(onPrint)),
      _onReport(std::move(onReport)), _onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("factorGroupListAppbar"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(_c, &FactorGroupListController::selectionChanged, this, &FactorGroupListAppbar::rebuild);
    connect(_c, &FactorGroupListController::groupCountChanged, this, &FactorGroupListAppbar::rebuild);
}

QString FactorGroupListAppbar::titleText() const
{
    return _c->isSelectMode() ? S::current().selected(_c->selectedCount()) : S::current().factorHead();
}

QString FactorGroupListAppbar::countText() const
{
    if (_c->isSelectMode() || !_c->groupCount() || *_c->groupCount() == 0)
        return {};
    return S::current().factorGroupCountWithValue(*_c->groupCount());
}

void FactorGroupListAppbar::rebuild()
{
    const S &s = S::current();
    if (_bar)
        _bar->deleteLater();
    CustomAppBarOptions o;
    o.title = titleText();
    if (!countText().isEmpty()) {
        auto *count = AppText::bodyMedium(countText());
        count->setObjectName(QStringLiteral("groupCount"));
        o.titleActions = {count};
    }
    if (_c->isSelectMode()) {
        auto *close = kitIconButton(QStringLiteral("Close"), [this] { _c->closeSelectedMode(); }, 20);
        close->setObjectName(QStringLiteral("closeSelectMode"));
        o.leading = close;
        auto *print = iconTextButton(QStringLiteral("Print"), s.pdfExport(), _onPrint);
        print->setObjectName(QStringLiteral("printSelection"));
        auto *report = iconTextButton(QStringLiteral("Report"), s.report(), _onReport);
        report->setObjectName(QStringLiteral("reportSelection"));
        auto *del = iconTextButton(QStringLiteral("Delete"), s.delete_(), _onDelete, redColour());
        del->setObjectName(QStringLiteral("deleteSelection"));
        o.actions = {print, report, del};
    } else {
        auto *sort = kitIconButton(QStringLiteral("Sort"), _onSort, 22);
        sort->setObjectName(QStringLiteral("sort"));
        AppButtonOptions ao;
        ao.hotKeyId = QStringLiteral("factor_group_new");
        auto *add = new AppButton(_onAdd, s.addNewFactor(), ao);
        add->setObjectName(QStringLiteral("addNewFactor"));
        o.actions = {sort, add};
    }
    _bar = new CustomAppBar(o, this);
    layout()->addWidget(_bar);
}

// ---- FactorGroupFilterChipsBar ----

FactorGroupFilterChipsBar::FactorGroupFilterChipsBar(FactorGroupListController *controller, QWidget *parent)
    : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("factorGroupFilterChips"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(24, 6, 24, 6);
    h->setSpacing(8);
    rebuild();
    connect(_c, &FactorGroupListController::filterRevisionChanged, this, &FactorGroupFilterChipsBar::rebuild);
}

QString FactorGroupFilterChipsBar::rangeText(const std::optional<QString> &from, const std::optional<QString> &to)
{
    return DisplayTexts::rangeText(from, to);
}

void FactorGroupFilterChipsBar::rebuild()
{
    const S &s = S::current();
    auto *h = static_cast<QHBoxLayout *>(layout());
    clearLayout(h);
    _chips.clear();
    auto date = [](const std::optional<QDateTime> &d) -> std::optional<QString> {
        if (!d)
            return std::nullopt;
        return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromLocalDateTime(*d));
    };
    auto number = [](const auto &v) -> std::optional<QString> {
        if (!v)
            return std::nullopt;
        return FactorGroupRow::amountText(double(*v));
    };
    const auto &raas = _c->raasDateRange();
    if (!raas.isOpen())
        _chips.append({QStringLiteral("raasDate"), s.raasDate() + QLatin1Char(' ') + rangeText(date(raas.from), date(raas.to))});
    const auto &count = _c->factorCountRange();
    if (!count.isOpen()) {
        auto n = [](const std::optional<qint64> &v) { return v ? std::optional<QString>(QString::number(*v)) : std::nullopt; };
        _chips.append({QStringLiteral("factorCount"), s.factorCount() + QLatin1Char(' ') + rangeText(n(count.from), n(count.to))});
    }
    const auto &sum = _c->priceSumRange();
    if (!sum.isOpen())
        _chips.append({QStringLiteral("priceSum"), s.priceSum() + QLatin1Char(' ') + rangeText(number(sum.from), number(sum.to))});
    for (const auto &chip : std::as_const(_chips)) {
        AppButtonOptions o;
        o.type = ButtonType::outlined;
        o.borderColor = accentColour();
        QColor fill = accentColour();
        fill.setAlphaF(0.08);
        o.backgroundColor = fill;
        o.textStyle = appTheme().textStyle(AppTextEnum::labelLarge).withColor(accentColour());
        o.endIcon = kitIcon(QStringLiteral("Close"), 14, accentColour());
        const QString key = chip.first;
        auto *b = new AppButton([this, key] { remove(key); }, chip.second, o, this);
        b->setObjectName(QStringLiteral("chip_") + key);
        h->addWidget(b);
    }
    h->addStretch();
    setVisible(!_chips.isEmpty());
}

void FactorGroupFilterChipsBar::remove(const QString &key)
{
    if (key == QLatin1String("raasDate"))
        _c->clearRaasDateRange();
    else if (key == QLatin1String("factorCount"))
        _c->factorCountRange() = {};
    else if (key == QLatin1String("priceSum"))
        _c->priceSumRange() = {};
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
    return {};
}

DesktopSortFactorGroupWidget::DesktopSortFactorGroupWidget(FactorGroupListController *controller, QWidget *parent)
    : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("factorGroupSortDialog"));
    const S &s = S::current();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(10);
    v->addWidget(AppText::titleLarge(s.sort(), {}, this));
    v->addWidget(AppText::titleSmall(s.sortBasedOn(), {}, this));
    const FactorGroupGridSortType order[6] = {FactorGroupGridSortType::createdDate, FactorGroupGridSortType::priceSum,
                                              FactorGroupGridSortType::name,        FactorGroupGridSortType::payee,
                                              FactorGroupGridSortType::factorCount, FactorGroupGridSortType::raasDate};
    for (int r = 0; r < 3; ++r) {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < 2; ++i) {
            const FactorGroupGridSortType t = order[r * 2 + i];
            AppButtonOptions to;
            to.type = ButtonType::outlined;
            to.startIcon = new AppRadioMark();
            auto *tile = new AppButton([this, t] { choose(t); }, sortText(t), to, this);
            tile->setObjectName(QStringLiteral("sort_") + enumName(t));
            tile->setProperty("baseText", sortText(t));
            _tiles.append({t, tile});
            row->addWidget(tile, 1);
        }
        v->addLayout(row);
    }
    v->addWidget(AppText::titleSmall(s.typeOfSort(), {}, this));
    auto *dir = new QHBoxLayout;
    AppButtonOptions dirOptions;
    dirOptions.type = ButtonType::outlined;
    dirOptions.startIcon = new AppRadioMark();
    _asc = new AppButton([this] { chooseAscending(true); }, s.Acsending(), dirOptions, this);
    _asc->setObjectName(QStringLiteral("ascending"));
    _asc->setProperty("baseText", s.Acsending());
    dirOptions.startIcon = new AppRadioMark();
    _desc = new AppButton([this] { chooseAscending(false); }, s.Decsending(), dirOptions, this);
    _desc->setObjectName(QStringLiteral("descending"));
    _desc->setProperty("baseText", s.Decsending());
    dir->addWidget(_asc, 1);
    dir->addWidget(_desc, 1);
    v->addLayout(dir);
    v->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    auto *cancelButton = AppButton::outlined([this] { cancel(); }, s.cancel(), {}, this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    auto *submitButton = AppButton::filled([this] { submit(); }, s.submitChanges(), {}, this);
    submitButton->setObjectName(QStringLiteral("submit"));
    buttons->addWidget(cancelButton, 1);
    buttons->addWidget(submitButton, 1);
    v->addLayout(buttons);
    restyle();
}

void DesktopSortFactorGroupWidget::restyle()
{
    // The chosen tile carries a filled radio mark and the accent colour.
    auto style = [](AppButton *b, bool chosen) {
        b->setProperty("chosen", chosen);
        b->setLabel(b->property("baseText").toString());
        if (auto *radio = b->findChild<AppRadioMark *>())
            radio->setOn(chosen);
        QColor fill = accentColour();
        fill.setAlphaF(0.10);
        b->setStyleSheet(chosen ? QStringLiteral("color: %1;").arg(accentColour().name()) : QString());
        Q_UNUSED(fill);
    };
    for (const auto &[type, tile] : std::as_const(_tiles))
        style(tile, _c->gridSortType() == type);
    style(_asc, _c->isSortingAscending());
    style(_desc, !_c->isSortingAscending());
}

void DesktopSortFactorGroupWidget::choose(FactorGroupGridSortType type)
{
    _c->setGridSortType(type);
    restyle();
}

void DesktopSortFactorGroupWidget::chooseAscending(bool ascending)
{
    _c->setSortingAscending(ascending);
    restyle();
}

void DesktopSortFactorGroupWidget::submit()
{
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    _c->getFactorGroupGrid(_c->gridSortType(), _c->isSortingAscending());
}

void DesktopSortFactorGroupWidget::cancel()
{
    _c->setGridSortType(std::nullopt);
    _c->getFactorGroupGrid();
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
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
    QWidget *ctx = window();
    FactorGroupListController *c = _c;
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    const qsizetype asked = c->selectedCount();
    c->deleteManyFactorGroups();
    const auto &status = c->deleteManyStatus();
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

FactorGroupListScreen::FactorGroupListScreen(QWidget *parent) : GroupListPage(parent), _c(_controller)
{
    setObjectName(QStringLiteral("factorGroupListScreen"));
    // Groups an Excel import stored appear without leaving the page.
    connect(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::factorGroupsChanged, _c,
            [c = _c] { c->getAllGroups(); });

    // The page's search text, edited by the frame's title-bar search box (which does not reload
    // the list itself; the chips' reloads carry it).
    auto *search = new RxValue<QString>(_c->searchText(), this);
    search->setObjectName(QStringLiteral("searchController"));
    connect(search, &RxNotifier::changed, _c, [c = _c, search] { c->setSearchText(search->value()); });

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _appBar = new FactorGroupListAppbar(
        _c, [this] { onAddNewFactor(); }, [this] { openSortDialog(); }, [this] { printSelection(); },
        [this] { openReport(); }, [this] { openDeleteManyDialog(); }, content);
    v->addWidget(_appBar);
    _chips = new FactorGroupFilterChipsBar(_c, content);
    v->addWidget(_chips);
    _stack = new QStackedWidget(content);
    auto *progress = new AppIndicator(content);
    _stack->addWidget(progress);
    _grid = new FactorGroupGrid(
        _c, [this](const QString &uuid) { onTap(uuid); }, [this](const QString &uuid) { onEdit(uuid); },
        [](const QString &uuid) { FactorGroupPrint::print(QStringLiteral("invoice_group"), {uuid}); },
        [this](const QString &uuid) { openDeleteDialog(uuid); }, content);
    _stack->addWidget(_grid);
    v->addWidget(_stack, 1);

    auto *detector = new KeyboardEventDetector(content,
                                               {{QStringLiteral("factor_group_new"), [this] { onAddNewFactor(); }},
                                                {QStringLiteral("escape"), [this] {
                                                     if (_c->isSelectMode())
                                                         leaveSelectMode();
                                                 }}},
                                               this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(detector);

    auto showLoading = [this](bool loading) { _stack->setCurrentIndex(loading ? 0 : 1); };
    connect(_c, &FactorGroupListController::isLoadingChanged, this, showLoading);
    connect(_c, &FactorGroupListController::errorRaised, this,
            [this](const QString &message) { KorvelToast::showErrorToast(this, message); });
    _c->getAllGroups();
    showLoading(_c->isLoading());
}

void FactorGroupListScreen::onAddNewFactor()
{
    if (!PermissionGuard::checkOrPrompt(this, permission_keys::addFactorGroup))
        return;
    if (AppNavigator *nav = AppNavigator::root())
        nav->pushNamed(QStringLiteral("/addFactor"), {}, {}, {}, [self = QPointer(this)](const QVariant &result) {
            if (self)
                self->afterSave(result);
        });
}

void FactorGroupListScreen::onEdit(const QString &uuid)
{
    if (!PermissionGuard::checkOrPrompt(this, permission_keys::editFactorGroup))
        return;
    // A details sheet open over the page closes first.
    for (ModalRoute *route : ModalRoute::openRoutes(this))
        route->close();
    if (AppNavigator *nav = AppNavigator::root())
        nav->pushNamed(QStringLiteral("/editFactor"), {{QStringLiteral("factorGroupId"), uuid}}, {}, {},
                       [self = QPointer(this)](const QVariant &result) {
                           if (self)
                               self->afterSave(result);
                       });
}

void FactorGroupListScreen::afterSave(const QVariant &result)
{
    const QString uuid = result.toString();
    if (uuid.isEmpty())
        return; // left without saving
    _c->getFactorGroupGrid();
    if (_c->groupById(uuid))
        onTap(uuid);
}

void FactorGroupListScreen::onTap(const QString &uuid)
{
    if (_c->isSelectMode()) {
        _c->toggleSelected(uuid);
        return;
    }
    openDetails(uuid);
}

ModalRoute *FactorGroupListScreen::openDetails(const QString &uuid)
{
    const FactorGroupListModel *g = _c->groupById(uuid);
    if (!g)
        return nullptr;
    const FactorGroupListModel group = *g;
    const QPointer<FactorGroupListScreen> self(this);
    return openBottomSheetOrDialog(this, [group, self](QWidget *) -> QWidget * {
        const QString id = group.factorGroupId;
        return new FactorGroupDetailsBottomSheet(
            group, FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions()),
            [self, id] { if (self) self->openDeleteDialog(id); },
            [self, id] { if (self) self->onEdit(id); },
            [id] { FactorGroupPrint::print(QStringLiteral("invoice_group"), {id}); });
    });
}

ModalRoute *FactorGroupListScreen::openDeleteDialog(const QString &uuid)
{
    const FactorGroupListModel *g = _c->groupById(uuid);
    if (!g)
        return nullptr;
    return openAppDialog(new DeleteFactorGroupDialog(_c, uuid, g->name), this);
}

ModalRoute *FactorGroupListScreen::openDeleteManyDialog()
{
    if (_c->selectedCount() == 0)
        return nullptr;
    return openAppDialog(new DeleteManyFactorGroupDialog(_c), this);
}

ModalRoute *FactorGroupListScreen::openSortDialog()
{
    return openBottomSheetOrDialog(this, [c = _c](QWidget *) -> QWidget * { return new DesktopSortFactorGroupWidget(c); });
}

ModalRoute *FactorGroupListScreen::openReport()
{
    _c->factorsReport();
    return openAppDialog(new ListReportWidget(_c->listReport(), S::current().factorsReport()), this);
}

void FactorGroupListScreen::printSelection()
{
    FactorGroupPrint::print(QStringLiteral("invoice_group_list"), _c->selectedIds());
}

void FactorGroupListScreen::leaveSelectMode()
{
    _c->closeSelectedMode();
    _c->getAllGroups();
    _c->getFactorGroupGrid();
}

} // namespace korvel
