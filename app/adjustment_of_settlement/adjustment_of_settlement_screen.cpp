/*
 * Builds the settlement page: an app bar holding Calculate, then a row of two slots with a link
 * icon between them. The slots are never edited in place. Whenever the controller emits
 * selectionChanged, rebuildSlots replaces each slot's content with an empty panel or a filled
 * card. An empty slot's button opens the picker dialog of its kind, which shares this page's
 * controller. A filled card's clear button sets the selection back to none. Both showEvent and
 * openResult re-read the selection from the store before relying on it.
 */
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "adjustment_of_settlement/select_cheque_group_grid.h"
#include "adjustment_of_settlement/select_factor_group_grid.h"
#include "adjustment_of_settlement/select_group_list_item.h"
#include "adjustment_of_settlement/settlement_result_widget.h"
#include "generated/l10n.h"
#include "home/home_screen.h"

namespace korvel {

namespace {

// A bordered panel 176 high; the empty slot.
class SlotPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appTheme().colors().borderColor, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1 px border inside the widget's rect.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

void AdjustmentOfSettlementScreen::registerPage()
{
    // The builder creates a new page each time it runs, and therefore a new controller with both
    // slots empty.
    HomeScreen::setPageBuilder(2, [] { return new AdjustmentOfSettlementScreen(); });
}

AdjustmentOfSettlementController *AdjustmentOfSettlementScreen::openController()
{
    AppNavigator *nav = AppNavigator::root();
    // With no root navigator, or no settlement page open in it, the result is nullptr.
    auto *page = nav ? nav->findPage<AdjustmentOfSettlementScreen>() : nullptr;
    return page ? page->controller() : nullptr;
}

AdjustmentOfSettlementScreen::AdjustmentOfSettlementScreen(QWidget *parent)
    : QWidget(parent), _c(new AdjustmentOfSettlementController(this))
{
    setObjectName(QStringLiteral("adjustmentOfSettlementScreen"));
    setFocusPolicy(Qt::StrongFocus);
    const S &s = S::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    _calculate = AppButton::filled([this] { openResult(); }, s.calculate(), {}, this);
    _calculate->setObjectName(QStringLiteral("calculateButton"));
    CustomAppBarOptions bar;
    bar.title = s.adjustmentOfSettlement();
    bar.actions = {_calculate};
    _appBar = new CustomAppBar(bar, this);
    col->addWidget(_appBar);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    _chequeSlot = new QWidget(this);
    _chequeSlot->setObjectName(QStringLiteral("chequeSlot"));
    // The layout is created with the slot as its parent, so slot->layout() returns it;
    // rebuildSlots relies on that.
    new QVBoxLayout(_chequeSlot);
    _chequeSlot->layout()->setContentsMargins(0, 0, 0, 0);
    _factorSlot = new QWidget(this);
    _factorSlot->setObjectName(QStringLiteral("factorSlot"));
    new QVBoxLayout(_factorSlot);
    _factorSlot->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_chequeSlot, 1);
    row->addWidget(new SvgIcon(QStringLiteral("link"), 28, appTheme().colors().primaryColor, this), 0, Qt::AlignVCenter);
    row->addWidget(_factorSlot, 1);
    col->addLayout(row);
    col->addStretch(1);
    // Connected before the first rebuildSlots, so every later change of selection redraws the
    // slots.
    connect(_c, &AdjustmentOfSettlementController::selectionChanged, this, [this] { rebuildSlots(); });
    connect(_c, &AdjustmentOfSettlementController::chequeLoadFailed, this,
            [this](const QString &message) { KorvelToast::showErrorToast(this, message); });
    // The first build shows two empty slots, because a new controller has nothing selected.
    rebuildSlots();
}

void AdjustmentOfSettlementScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from another page: the chosen groups as they are stored now.
    _c->refreshSelection();
    setFocus();
}

QWidget *AdjustmentOfSettlementScreen::emptySlot(const QString &text, std::function<void()> onTap)
{
    // Created without a parent; the replace step in rebuildSlots reparents it into the slot.
    auto *panel = new SlotPanel();
    panel->setObjectName(QStringLiteral("emptySlot"));
    panel->setFixedHeight(176);
    auto *l = new QVBoxLayout(panel);
    auto *button = AppButton::filled(std::move(onTap), text, {}, panel);
    button->setObjectName(QStringLiteral("selectButton"));
    l->addWidget(button, 0, Qt::AlignCenter);
    return panel;
}

QWidget *AdjustmentOfSettlementScreen::filledSlot(QWidget *card, std::function<void()> onClear)
{
    auto *holder = new QWidget();
    holder->setObjectName(QStringLiteral("filledSlot"));
    auto *l = new QVBoxLayout(holder);
    // The 10 px top margin lets the 24 px clear button, placed at y 0, overlap the card's top edge
    // by 14 px.
    l->setContentsMargins(0, 10, 0, 0);
    card->setParent(holder);
    l->addWidget(card);
    // The small clear button over the card's top start corner.
    auto *clear = new QToolButton(holder);
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("close")), QSize(12, 12),
                                              appTheme().colors().errorColor, clear->devicePixelRatioF())));
    clear->setIconSize(QSize(12, 12));
    clear->setToolTip(S::current().cancel());
    clear->setFixedSize(24, 24);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QToolButton{color:#F9212E;background:%1;border:1px solid #F9212E;"
                                        "border-radius:12px;}")
                             .arg(appTheme().colors().surfaceColor.name()));
    // onClear is moved into the lambda, and the holder is the context, so the connection ends when
    // the holder goes.
    connect(clear, &QToolButton::clicked, holder, [onClear = std::move(onClear)] { onClear(); });
    clear->raise();
    // Kept at the start corner in either reading direction.
    struct Placer : QObject {
        QToolButton *button;
        explicit Placer(QToolButton *b, QObject *parent) : QObject(parent), button(b) {}
        // Returns false so the holder still handles each event itself. For a 200 px wide holder in
        // right-to-left layout, x is 200 − 24 = 176.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutDirectionChange) {
                auto *w = static_cast<QWidget *>(watched);
                const int x = w->layoutDirection() == Qt::RightToLeft ? w->width() - button->width() : 0;
                button->move(x, 0);
                // Raised again after each move so the card never ends up on top of the button.
                button->raise();
            }
            return false;
        }
    };
    // The filter is a child of the holder, so it is destroyed with it.
    holder->installEventFilter(new Placer(clear, holder));
    return holder;
}

void AdjustmentOfSettlementScreen::rebuildSlots()
{
    const S &s = S::current();
    auto replace = [](QWidget *slot, QWidget *content) {
        QLayout *l = slot->layout();
        // Old content is cleared from the layout first, so each slot holds exactly one panel or
        // card.
        clearLayout(l);
        content->setParent(slot);
        l->addWidget(content);
    };
    if (const auto &g = _c->selectedChequeGroup())
        replace(_chequeSlot, filledSlot(new SelectChequeGroupListItem(*g, {}), [this] { _c->setSelectedChequeGroup(std::nullopt); }));
    else
        replace(_chequeSlot, emptySlot(s.selectChequeGroup(), [this] { openChequePicker(); }));
    if (const auto &g = _c->selectedFactorGroup())
        replace(_factorSlot, filledSlot(new SelectFactorGroupListItem(*g, {}), [this] { _c->setSelectedFactorGroup(std::nullopt); }));
    else
        replace(_factorSlot, emptySlot(s.selectFactorGroup(), [this] { openFactorPicker(); }));
    // Calculate is enabled only while both slots hold a group.
    _calculate->setEnabled(_c->canCalculate());
}

ModalRoute *AdjustmentOfSettlementScreen::openChequePicker()
{
    auto *picker = new SelectChequeGroupGrid(_c, this);
    // The dialog is 60% of the window's width; the invoice picker uses 61%.
    return openAppDialog(picker, this, true, window()->width() * 0.6);
}

ModalRoute *AdjustmentOfSettlementScreen::openFactorPicker()
{
    auto *picker = new SelectFactorGroupGrid(_c, this);
    return openAppDialog(picker, this, true, window()->width() * 0.61);
}

ModalRoute *AdjustmentOfSettlementScreen::openResult()
{
    // Calculate with the groups as stored now, not as they were when they were chosen.
    _c->refreshSelection();
    // If the re-read leaves a slot empty, nothing opens and the result is nullptr.
    if (!_c->canCalculate())
        return nullptr;
    // The groups are copied by value into the builder, so later selection changes do not alter the
    // result already opened.
    const ChequeGroupListModel cheque = *_c->selectedChequeGroup();
    const FactorGroupListModel factor = *_c->selectedFactorGroup();
    return openBottomSheetOrDialog(this, [cheque, factor](QWidget *) { return new SettlementResultWidget(cheque, factor); });
}

} // namespace korvel
