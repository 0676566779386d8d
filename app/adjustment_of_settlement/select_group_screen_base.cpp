/*
 * Builds the frame both group pickers share. It has an app bar whose search text lives in the
 * subclass behind searchText(), and a stacked area that switches between a spinner, a scrolled
 * card grid and a retry widget. A single-shot timer reloads once typing pauses. Subclasses supply
 * load, makeCards and choose, call finishSetup once fully built, and then drive showStatus and
 * rebuildCards as loading goes on. Cards are laid out again only when the column count for the
 * window width changes. A tap hands the uuid to choose and then pops the navigator.
 */
#include "adjustment_of_settlement/select_group_screen_base.h"

#include <QGridLayout>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QStackedLayout>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"

namespace korvel {

SelectGroupScreenBase::SelectGroupScreenBase(AdjustmentOfSettlementController *controller, const QString &title,
                                             const QString &hint, QWidget *parent)
    // The open settlement page's controller, so the choice lands on that page; shown alone, the
    // screen chooses into a controller of its own.
    : QWidget(parent), _c(controller ? controller : new AdjustmentOfSettlementController(this))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    CustomAppBarOptions bar;
    bar.title = title;
    bar.searchHint = hint;
    // The bar opens already in search mode when the shared controller was left searching.
    bar.isSearching = _c->isSearching;
    bar.onSearchChanged = [this](const QString &text) { searchChanged(text); };
    bar.onSearchBack = [this] { setSearching(false); };
    bar.actions = {new SvgIconButton(QStringLiteral("Search"), [this] { setSearching(true); })};
    _bar = new CustomAppBar(bar, this);
    _bar->setFixedHeight(60);
    col->addWidget(_bar);
    auto *holder = new QWidget(this);
    _stack = new QStackedLayout(holder);
    _spinner = new AppIndicator(holder);
    // Retry simply runs the subclass's load again.
    _retry = new RetryWidget([this] { load(); }, holder);
    _scroll = new AppScrollArea(holder);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _grid = new QWidget(_scroll);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(8, 8, 8, 60);
    _gridLayout->setHorizontalSpacing(12);
    _gridLayout->setVerticalSpacing(10);
    _scroll->setWidget(_grid);
    _grid->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    // The spinner is added first, so the first widget a QStackedLayout receives is the one shown
    // until showStatus picks another.
    _stack->addWidget(_spinner);
    _stack->addWidget(_scroll);
    _stack->addWidget(_retry);
    col->addWidget(holder, 1);
    // Each searchChanged restarts this 700 ms single-shot timer, so a burst of typing triggers one
    // load for the last text only.
    _debounce.setSingleShot(true);
    _debounce.setInterval(searchDelayMs);
    connect(&_debounce, &QTimer::timeout, this, [this] { load(); });
}

void SelectGroupScreenBase::finishSetup()
{
    // The search field reopens only when the controller is in search mode and this picker still
    // holds text. load() runs here and not in the base constructor, because a virtual call made
    // during base construction never reaches the subclass.
    if (_c->isSearching && !searchText().isEmpty())
        _bar->setSearching(true);
    load();
}

QString SelectGroupScreenBase::shownState() const
{
    if (_stack->currentWidget() == _scroll)
        return QStringLiteral("cards");
    return _stack->currentWidget() == _retry ? QStringLiteral("retry") : QStringLiteral("spinner");
}

int SelectGroupScreenBase::columnsFor(int width)
{
    if (width < narrowBelow)
        return 1;
    // Each card counts as 500 plus the 12-pixel gap, and one gap is added to the width because n
    // cards need only n-1 gaps. For example, width 1100 gives 1112/512 = 2 columns, and width 1536
    // gives 1548/512 = 3.
    return std::max(1, (width + 12) / (500 + 12));
}

void SelectGroupScreenBase::showStatus(bool loading, bool failed)
{
    // Loading takes precedence over failure, and the cards show only when neither is set.
    _stack->setCurrentWidget(loading ? _spinner : failed ? _retry : static_cast<QWidget *>(_scroll));
}

void SelectGroupScreenBase::setSearching(bool searching)
{
    _c->isSearching = searching;
    _bar->setSearching(searching);
    // searchText() is a reference into the subclass, so clearing it empties that picker's stored
    // query. Stopping the timer keeps a pending reload from firing with stale text.
    if (!searching && !searchText().isEmpty()) {
        // Leaving search mode clears this picker's text and lists every group again.
        searchText().clear();
        _debounce.stop();
        load();
    }
}

void SelectGroupScreenBase::searchChanged(const QString &text)
{
    searchText() = text;
    _debounce.start();
}

void SelectGroupScreenBase::back()
{
    if (_c->isSearching) {
        setSearching(false);
        return;
    }
    if (AppNavigator *nav = AppNavigator::root())
        nav->pop();
}

void SelectGroupScreenBase::tapped(const QString &uuid)
{
    // The choice is recorded before popping, while this screen and its controller pointer are
    // still alive.
    choose(uuid);
    if (AppNavigator *nav = AppNavigator::root())
        nav->pop();
}

void SelectGroupScreenBase::rebuildCards()
{
    for (QWidget *card : std::as_const(_cards))
        delete card;
    _cards = makeCards();
    // columnsFor never returns 0, so resetting _columns forces placeCards to lay the new cards out
    // even when the width is unchanged.
    _columns = 0;
    placeCards();
}

void SelectGroupScreenBase::placeCards()
{
    // The window width is used where there is one, so the column count follows the window rather
    // than this widget's own width.
    const int columns = columnsFor(window() ? window()->width() : width());
    if (columns == _columns)
        return;
    _columns = columns;
    // Deleting the items taken from the layout leaves the card widgets alive, and they are added
    // back below.
    while (_gridLayout->count() > 0)
        delete _gridLayout->takeAt(0);
    for (int i = 0; i < _cards.size(); ++i) {
        QWidget *card = _cards.at(i);
        card->setParent(_grid);
        card->setMaximumWidth(columns == 1 ? QWIDGETSIZE_MAX : 500);
        card->setFixedHeight(columns == 1 ? 185 : 190);
        // Cards fill rows left to right; for example, with 2 columns card 5 goes to row 2, column
        // 1.
        _gridLayout->addWidget(card, i / columns, i % columns);
        card->show();
    }
    // The empty row after the last one takes the spare height, keeping the cards packed at the
    // top.
    _gridLayout->setRowStretch(_gridLayout->rowCount(), 1);
}

void SelectGroupScreenBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // This is cheap when the width change leaves the column count as it was, since placeCards
    // returns early.
    placeCards();
}

} // namespace korvel
