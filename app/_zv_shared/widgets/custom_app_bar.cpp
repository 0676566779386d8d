/*
 * Builds a 65-pixel page bar whose 60-pixel content row is discarded and built again on each theme
 * change, search toggle and change in whether the page can pop. The caller's leading, title and
 * trailing controls are reparented to the bar and survive rebuilds. The bar's own back button,
 * title and search field are recreated, so pointers to them go stale after each rebuild. In
 * desktop mode the row's margins follow the window width through an event filter installed on
 * show, while search mode uses fixed margins and focuses the field.
 */
#include "_zv_shared/widgets/custom_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/layout_clearing.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

namespace {

// The caller's action decides what back means: popping the page or leaving search.
SvgIconButton *makeBackButton(QWidget *bar, std::function<void()> action)
{
    SvgIconButton::Options o;
    o.size = 15;
    o.padding = QMargins(10, 10, 10, 10);
    o.color = appTheme().colors().textPrimaryColor;
    // The arrow points to the start edge of the reading direction.
    const QString icon = bar->layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward")
                                                                   : QStringLiteral("arrow_back");
    auto *b = new SvgIconButton(icon, std::move(action), o);
    b->setObjectName(QStringLiteral("backButton"));
    return b;
}

} // namespace

CustomAppBar::CustomAppBar(Options options, QWidget *parent) : QWidget(parent), _o(std::move(options))
{
    setFixedHeight(65);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QWidget *w : _o.titleActions)
        w->setParent(this);
    for (QWidget *w : _o.actions)
        w->setParent(this);
    if (_o.leading)
        _o.leading->setParent(this);
    // The theme change rebuilds rather than repaints because colours are baked into the search
    // field's style sheet and the buttons' options at build time.
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, &CustomAppBar::rebuild);
    rebuild();
}

// Example: width 1100 gives (10,4,10,4), and anything under 1024 gets 8 on the left and 4 on the
// right.
QMargins CustomAppBar::desktopPaddingFor(int w)
{
    if (w >= 1280)
        return {12, 4, 12, 4};
    if (w >= 1024)
        return {10, 4, 10, 4};
    return {8, 4, 4, 4};
}

QMargins CustomAppBar::desktopPadding() const
{
    // Measured against the top-level window rather than the bar, so a bar in a narrow pane still
    // pads by the window's width.
    return desktopPaddingFor(window()->width());
}

void CustomAppBar::setTitle(const QString &title)
{
    _o.title = title;
    if (_title)
        _title->setText(title);
}

void CustomAppBar::setSearching(bool searching)
{
    // Same-state calls return early, so they neither rebuild nor move the focus again.
    if (searching == _o.isSearching)
        return;
    _o.isSearching = searching;
    rebuild();
}

void CustomAppBar::rebuild()
{
    // Keep the caller's controls; everything else is built again.
    for (QWidget *w : _o.titleActions)
        w->setParent(this), w->hide();
    // The builders show only the controls they place; hiding them first keeps any left out from
    // showing at stray positions.
    for (QWidget *w : _o.actions)
        w->setParent(this), w->hide();
    if (_o.leading)
        _o.leading->setParent(this), _o.leading->hide();
    // The old content and the stretch under it leave the layout at once: kept until the deferred
    // delete, every rebuild (a search toggled, the caller's options set) would stack another row.
    while (QLayoutItem *item = layout()->takeAt(0))
        delete item;
    if (_content)
        discardLater(_content);
    // Only the branch that gets built sets its own pointers, so the others must read as absent
    // afterwards.
    _back = nullptr;
    _search = nullptr;
    _searchClear = nullptr;
    _title = nullptr;
    _content = _o.isSearching ? buildSearch() : buildDesktop();
    _content->setFixedHeight(60);
    layout()->addWidget(_content);
    static_cast<QVBoxLayout *>(layout())->addStretch(1);
    _content->show();
    updatePadding();
    // Focus goes to the search field each time the search layout is built, including a rebuild on
    // a theme change.
    if (_search)
        _search->setFocus(Qt::OtherFocusReason);
    update();
}

QWidget *CustomAppBar::buildDesktop()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("desktopAppBar"));
    auto *row = new QHBoxLayout(box);
    row->setSpacing(0);
    // Leading area, 50 wide.
    auto *leadingBox = new QWidget(box);
    leadingBox->setFixedWidth(50);
    auto *ll = new QHBoxLayout(leadingBox);
    ll->setContentsMargins(0, 0, 0, 0);
    // A caller's leading control takes precedence. Otherwise a back button shows only when the
    // page can pop, and its action checks again because that may change before the click.
    if (_o.leading) {
        ll->addSpacing(8);
        ll->addWidget(_o.leading, 0, Qt::AlignCenter);
        _o.leading->show();
    } else if (KitEnvironment::canPop(this)) {
        _back = makeBackButton(this, [this] {
            if (KitEnvironment::canPop(this))
                KitEnvironment::pop(this);
        });
        ll->addWidget(_back, 0, Qt::AlignCenter);
    }
    row->addWidget(leadingBox);
    AppText::Options to;
    to.textAlign = Qt::AlignLeading;
    to.maxLines = 1;
    _title = AppText::titleLarge(_o.title, to);
    // Maximum keeps the title at its text width so title actions sit right after it, and the
    // stretch takes the leftover space before the trailing actions.
    _title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(_title, 0, Qt::AlignVCenter);
    for (QWidget *w : _o.titleActions) {
        row->addSpacing(8);
        row->addWidget(w, 0, Qt::AlignVCenter);
        w->show();
    }
    row->addStretch(1);
    for (QWidget *w : _o.actions) {
        row->addWidget(w, 0, Qt::AlignVCenter);
        w->show();
    }
    return box;
}

QWidget *CustomAppBar::buildSearch()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("searchAppBar"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    auto *leadingBox = new QWidget(box);
    leadingBox->setFixedWidth(50);
    auto *ll = new QHBoxLayout(leadingBox);
    ll->setContentsMargins(0, 0, 0, 0);
    _back = makeBackButton(this, [this] {
        if (_o.onSearchBack)
            _o.onSearchBack();
    });
    ll->addWidget(_back, 0, Qt::AlignCenter);
    row->addWidget(leadingBox);

    const AppTheme &t = appTheme();
    _search = new QLineEdit(box);
    _search->setObjectName(QStringLiteral("searchField"));
    _search->setFixedHeight(40);
    _search->setPlaceholderText(_o.searchHint);
    _search->setText(_o.searchText);
    _search->setFont(t.textStyle(AppTextEnum::titleSmall).font(t.appFont()));
    const QColor side = t.isLight() ? t.colors().greySwatch[300] : t.colors().borderColor;
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: 1px solid %2;"
                                          " border-radius: 8px; padding: 0px 12px; }"
                                          "QLineEdit:focus { border-color: %3; }")
                               .arg(t.colors().textPrimaryColor.name(), side.name(), t.colors().primaryColor.name()));
    SvgIconButton::Options co;
    co.size = 18;
    co.padding = QMargins(6, 6, 6, 6);
    co.color = t.colors().textTertiaryColor;
    _searchClear = new SvgIconButton(QStringLiteral("clear"), [this] {
        _search->clear(); // reported once, through textChanged
    }, co, box);
    _searchClear->setObjectName(QStringLiteral("searchClearButton"));
    _searchClear->setFocusPolicy(Qt::NoFocus);
    // Starting visibility follows the initial text because setText above runs before the
    // textChanged connection exists.
    _searchClear->setVisible(!_o.searchText.isEmpty());
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Keeping the text in the options lets a rebuild start the new field with what the user
        // typed.
        _o.searchText = text;
        _searchClear->setVisible(!text.isEmpty());
        if (_o.onSearchChanged)
            _o.onSearchChanged(text);
    });
    auto *field = new QWidget(box);
    field->setFixedHeight(50);
    auto *fl = new QHBoxLayout(field);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(4);
    fl->addWidget(_search, 1, Qt::AlignVCenter);
    fl->addWidget(_searchClear, 0, Qt::AlignVCenter);
    row->addWidget(field, 1, Qt::AlignVCenter);
    row->addSpacing(50); // keeps the field centred against the leading area
    return box;
}

void CustomAppBar::updatePadding()
{
    // Search mode keeps its fixed 8-pixel sides, so window-width padding applies only to the
    // desktop row.
    if (!_content || _o.isSearching)
        return;
    const QMargins m = desktopPadding();
    // Left and right are physical sides: mirror them into the layout's logical margins.
    _content->layout()->setContentsMargins(m);
}

void CustomAppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &t = appTheme();
    p.fillRect(rect(), t.colors().backgroundColor);
    if (!_o.isSearching) {
        p.setPen(QPen(t.colors().borderColor, t.isLight() ? 0.2 : 0.7));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
}

void CustomAppBar::showEvent(QShowEvent *)
{
    // The filter follows the current top-level window, moving over if the bar now sits in another
    // window.
    if (window() != _watchedWindow) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
    }
    // Whether the page can go back is known once the bar sits in its page.
    if (!_o.isSearching && !_o.leading && bool(_back) != KitEnvironment::canPop(this))
        rebuild();
    updatePadding();
}

bool CustomAppBar::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, never consumed.
    if (watched == _watchedWindow && event->type() == QEvent::Resize)
        updatePadding();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
