/*
 * Builds the side menu from scratch on every rebuild. It has a header with a story widget and the
 * product title, six page entries, the member list, the account entry, a divider, support, and a
 * bottom row holding the logo and the collapse button. The marked entry comes from the index given
 * at construction and from the navigator's location. Taps either go back through onItemSelected or
 * go straight to the navigator. The story builder and the account hooks are process-wide statics
 * that other code sets and each rebuild reads. Collapse, locale and theme changes each queue a
 * rebuild that deletes and recreates every child.
 */
#include "_core/scaffold/desktop_side_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QVBoxLayout>

#include "_core/handlers/url_launcher_handler.h"
#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor brandGreenColour() { return baseTheme().primaryColor; }

// A picture from the assets at a fixed size, optionally turned and tappable.
class AssetPicture : public QWidget {
public:
    AssetPicture(const QString &asset, QSize size, qreal rotation, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), _asset(asset), _rotation(rotation), _onTap(std::move(onTap))
    {
        // A turned picture takes the transposed box: the collapsed logo, 100 by 20 at -90 degrees,
        // becomes a 20 by 100 widget.
        const QSize box = rotation != 0 ? size.transposed() : size;
        setFixedSize(box);
        if (_onTap)
            setCursor(Qt::PointingHandCursor);
    }
    QString asset() const { return _asset; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The SVG is rendered at its unturned size and drawn centred on the origin after the
        // painter moves to the widget's centre and rotates. The rotated image then fills the
        // transposed box exactly.
        const QSize drawn = _rotation != 0 ? size().transposed() : size();
        const QPixmap pm = KitAssets::renderSvg(KitAssets::path(_asset), drawn, QColor(), devicePixelRatioF());
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(_rotation);
        p.drawPixmap(QRectF(-drawn.width() / 2.0, -drawn.height() / 2.0, drawn.width(), drawn.height()), pm,
                     QRectF(pm.rect()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Fires on release only when the pointer is still inside, so a press dragged off the
        // picture is cancelled.
        if (_onTap && rect().contains(e->position().toPoint()))
            _onTap();
    }

private:
    QString _asset;
    qreal _rotation;
    std::function<void()> _onTap;
};

// A function-local static that stays empty until setStoryRingBuilder runs; rebuild then falls back
// to the asset picture.
std::function<QWidget *(QWidget *)> &storyRingBuilder()
{
    static std::function<QWidget *(QWidget *)> builder;
    return builder;
}

} // namespace

void DesktopSideBar::setStoryRingBuilder(std::function<QWidget *(QWidget *)> builder)
{
    storyRingBuilder() = std::move(builder);
}

// Same pattern as the story builder: process-wide, and empty until the account feature sets it.
static DesktopSideBar::AccountEntryHooks &accountEntryHooks()
{
    static DesktopSideBar::AccountEntryHooks hooks;
    return hooks;
}

void DesktopSideBar::setAccountEntryHooks(AccountEntryHooks hooks)
{
    accountEntryHooks() = std::move(hooks);
}

DesktopItemSideMenu::DesktopItemSideMenu(bool isSelected, bool isCollapsed, const QString &title, const QString &icon,
                                         std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _selected(isSelected), _collapsed(isCollapsed), _title(title)
{
    setFixedHeight(50);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A tooltip only when collapsed, because that is when the title text is not drawn.
    setToolTip(isCollapsed ? title : QString());
    setAccessibleName(title);
    // onTap may be empty; the entry still clicks but does nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(isCollapsed ? 0 : 20, 0, 12, 0);
    row->setSpacing(12);
    auto *iconWidget = new SvgIcon(icon, 22, isSelected ? brandGreenColour() : QColor(), false, this);
    iconWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Collapsed: the icon is centred by a stretch on each side, and no text is built, so
    // titleText() returns null.
    if (isCollapsed) {
        row->addStretch(1);
        row->addWidget(iconWidget);
        row->addStretch(1);
        return;
    }
    row->addWidget(iconWidget);
    AppTextOptions o;
    o.type = AppTextEnum::titleSmall;
    o.maxLines = 1;
    // Only the selected entry overrides the style, using the brand green at size 14 and weight
    // 700. Other entries keep the titleSmall role's own style.
    if (isSelected)
        o.style = appTheme().textStyle(AppTextEnum::titleSmall).withColor(brandGreenColour()).withSize(14).withWeight(700);
    _text = new AppText(title, o, this);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_text, 1);
}

void DesktopItemSideMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BaseTheme c = baseTheme();
    QColor bg = c.backgroundColor;
    // The selected background is the light green swatch in the light look and the surface variant
    // in the dark look.
    if (_selected)
        bg = c.isLight ? c.greenSwatch[50] : c.surfaceVariantColor;
    p.fillRect(rect(), bg);
    // The hover tint is painted over the background, so it also shows on the selected entry.
    if (underMouse())
        p.fillRect(rect(), appTheme().hoverColor());
    if (_selected) {
        // The selection marker at the start edge.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 5 : 0;
        // For example, in right-to-left layout at width 250, the 5-pixel bar covers x from 245 to
        // 249.
        p.fillRect(QRect(x, 0, 5, height()), brandGreenColour());
    }
}

DesktopSideBar::DesktopSideBar(std::function<void(int)> onItemSelected, int selectedIndex, QWidget *parent)
    : QWidget(parent), _onItemSelected(std::move(onItemSelected)), _selectedIndex(selectedIndex)
{
    setObjectName(QStringLiteral("desktopSideBar"));
    rebuild();
    auto *g = KorvelGlobal::instance();
    // Queued: the collapse button that asks for a rebuild is one of the widgets it replaces.
    connect(g, &KorvelGlobal::isOnCollapseModeChanged, this, [this] { rebuild(); }, Qt::QueuedConnection);
    // Locale and theme changes also queue a rebuild, because titles, icons, colours, the logo
    // asset and the divider's palette are all fixed when built.
    connect(g, &KorvelGlobal::appLocaleChanged, this, [this] { rebuild(); }, Qt::QueuedConnection);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, [this] { rebuild(); },
            Qt::QueuedConnection);
}

// Without a root navigator the location is empty, so none of the contains checks in rebuild match
// and no own entry is marked.
QString DesktopSideBar::currentLocation()
{
    auto *nav = AppNavigator::root();
    if (!nav)
        return {};
    // The bar is built with its page, before that page is on the stack: its location is the one
    // being built.
    const QString building = nav->buildingLocation();
    return building.isEmpty() ? nav->currentLocation() : building;
}

// Four assets: the light or dark logo, each in a Farsi or English form.
QString DesktopSideBar::logoAsset() const
{
    const bool fa = KorvelGlobal::instance()->isAppLocaleFarsi();
    if (AppThemeModeManager::instance().isUsingLightTheme())
        return fa ? QStringLiteral("assets/images/logo-light.svg") : QStringLiteral("assets/images/English-Logo-Light.svg");
    return fa ? QStringLiteral("assets/images/logo-dark.svg") : QStringLiteral("assets/images/English-Logo-Dark.svg");
}

QString DesktopSideBar::collapseIcon() const
{
    const bool fa = KorvelGlobal::instance()->isAppLocaleFarsi();
    const bool collapsed = KorvelGlobal::instance()->isOnCollapseMode();
    // The arrow points where the bar will move: outward to expand, inward to collapse.
    if (collapsed)
        return fa ? QStringLiteral("DoubleArrowLeft") : QStringLiteral("DoubleArrowRight");
    return fa ? QStringLiteral("DoubleArrowRight") : QStringLiteral("DoubleArrowLeft");
}

void DesktopSideBar::rebuild()
{
    // A copy of the list: each delete takes its child out of children().
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // The old layout must be deleted before a new QVBoxLayout is attached to this, since a widget
    // holds only one layout.
    delete layout();
    // The pointers in _entries point at widgets deleted above, so the list is emptied before it is
    // refilled.
    _entries.clear();

    const S &s = S::current();
    const bool collapsed = KorvelGlobal::instance()->isOnCollapseMode();
    setFixedWidth(collapsed ? collapsedWidth : expandedWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 12);
    column->setSpacing(2);

    // Header: the story circle (the feed's fallback picture while it holds no story) and the title.
    auto *header = new QHBoxLayout();
    header->setContentsMargins(collapsed ? 5 : 16, 0, 16, 12);
    header->setSpacing(10);
    // The builder gets this as parent; if no builder is set or it returns null, the fallback
    // picture shows a noStory toast on tap.
    QWidget *story = storyRingBuilder() ? storyRingBuilder()(this) : nullptr;
    if (!story) {
        story = new AssetPicture(QStringLiteral("assets/images/Logo.svg"), QSize(60, 60), 0, [this] {
            KorvelToast::showErrorToast(this, S::current().noStory());
        }, this);
        story->setObjectName(QStringLiteral("storyCircle"));
    }
    header->addWidget(story);
    // Reset here because the collapsed branch builds no title, and the old title was deleted
    // above.
    _title = nullptr;
    if (!collapsed) {
        AppTextOptions o;
        o.style = appTheme().textStyle(AppTextEnum::titleSmall).withSize(14).withWeight(700);
        o.maxLines = 2;
        auto *title = new AppText(s.chequeHeader(), o, this);
        title->setObjectName(QStringLiteral("productTitle"));
        _title = title;
        header->addWidget(title, 1);
    } else {
        header->addStretch(1);
    }
    column->addLayout(header);

    const QString location = currentLocation();
    const bool onMembers = location.contains(QStringLiteral("/teamMembers"));
    // The member list and the account page have entries of their own; on them no home page is
    // shown, so none of the page entries is marked.
    const bool onOwnEntry = onMembers || location.contains(QStringLiteral("/signIn"));
    struct Page {
        QString title;
        const char *icon;
    };
    // Page i is marked when _selectedIndex equals i and the location is neither the member list
    // nor sign-in. With _selectedIndex 2, entry 2 is marked on any other location; on "/signIn" no
    // page entry is marked.
    const Page pages[] = {{s.chequeHead(), "card-edit"},         {s.factorHead(), "receipt"},
                          {s.adjustmentOfSettlement(), "convertshape"}, {s.calculateLoan(), "LoanCalc"},
                          {s.importExportData(), "SquareTopUp"},  {s.settings(), "Settings"}};
    for (int i = 0; i < 6; ++i) {
        auto *entry = new DesktopItemSideMenu(!onOwnEntry && _selectedIndex == i, collapsed, pages[i].title,
                                              QString::fromLatin1(pages[i].icon), [this, i] {
                                                  if (_onItemSelected)
                                                      _onItemSelected(i);
                                              }, this);
        entry->setObjectName(QStringLiteral("sideBarEntry%1").arg(i));
        _entries << entry;
        column->addWidget(entry);
    }
    // Marked only while the location contains "/teamMembers"; a tap pushes that route.
    auto *members = new DesktopItemSideMenu(onMembers, collapsed, s.teamMembers(), QStringLiteral("Profile2User"), [] {
        if (auto *nav = AppNavigator::root())
            nav->pushNamed(RouteNames::teamMembers);
    }, this);
    members->setObjectName(QStringLiteral("sideBarMembers"));
    // The member list is its own feature; the entry waits for its route.
    members->setEnabled(RouteTable::router().contains(RouteNames::teamMembers));
    // The entries list order is the six pages, members, account, then support.
    _entries << members;
    column->addWidget(members);

    // Signing in lands in the team's workspace; signed in, the same entry signs out.
    const AccountEntryHooks &accountHooks = accountEntryHooks();
    // With no isSignedIn hook installed, this counts as signed out and the entry offers signing
    // in.
    const bool signedIn = accountHooks.isSignedIn && accountHooks.isSignedIn();
    // The account entry is marked only while signed out and on the sign-in location.
    auto *account = new DesktopItemSideMenu(!signedIn && location.contains(QStringLiteral("/signIn")), collapsed,
                                            signedIn ? s.logout() : s.signIn(), QStringLiteral("Person"), [this, signedIn] {
                                                // signedIn is captured at build time, while the
                                                // sign-out hook is read again at tap time. A
                                                // signed-in tap with no confirmSignOut hook does
                                                // nothing.
                                                if (signedIn) {
                                                    if (const auto &signOut = accountEntryHooks().confirmSignOut)
                                                        signOut(this);
                                                }
                                                else if (auto *nav = AppNavigator::root())
                                                    nav->pushNamed(QStringLiteral("/signIn"));
                                            }, this);
    account->setObjectName(signedIn ? QStringLiteral("sideBarSignOut") : QStringLiteral("sideBarSignIn"));
    _entries << account;
    column->addWidget(account);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    // The divider colour is baked into its palette; a theme change reaches it only through the
    // queued rebuild.
    dp.setColor(QPalette::Window, appTheme().dividerColor());
    divider->setPalette(dp);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);

    auto *support = new DesktopItemSideMenu(false, collapsed, s.support(), QStringLiteral("Support"),
                                            [] { UrlLauncherHandler::launchSupport(); }, this);
    support->setObjectName(QStringLiteral("sideBarSupport"));
    _entries << support;
    column->addWidget(support);
    column->addStretch(1);

    auto openSite = [] { UrlLauncherHandler::lunchQuenloftWeb(); };
    // Collapsed: the logo is turned -90 degrees and stands centred above the bottom row, which
    // then holds only the centred collapse button.
    if (collapsed) {
        auto *logo = new AssetPicture(logoAsset(), QSize(100, 20), -90, openSite, this);
        logo->setObjectName(QStringLiteral("sideBarLogo"));
        _logo = logo;
        column->addWidget(logo, 0, Qt::AlignHCenter);
        column->addSpacing(12);
    }
    // Expanded: the logo sits at the start, then a stretch pushes the collapse button to the end
    // of the row.
    auto *bottom = new QHBoxLayout();
    bottom->setContentsMargins(16, 0, 16, 0);
    if (!collapsed) {
        auto *logo = new AssetPicture(logoAsset(), QSize(100, 20), 0, openSite, this);
        logo->setObjectName(QStringLiteral("sideBarLogo"));
        _logo = logo;
        bottom->addWidget(logo);
        bottom->addStretch(1);
    } else {
        bottom->addStretch(1);
    }
    SvgIconButton::Options co;
    co.size = 15;
    co.padding = QMargins(6, 6, 6, 6);
    // The button only flips the flag; the resulting signal queues the rebuild that replaces this
    // button.
    auto *collapse = new SvgIconButton(collapseIcon(), [] {
        auto *g = KorvelGlobal::instance();
        g->setIsOnCollapseMode(!g->isOnCollapseMode());
    }, co, this);
    collapse->setObjectName(QStringLiteral("collapseButton"));
    // The border colour is read once here; a theme switch recolours it through the queued rebuild.
    collapse->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:6px;").arg(appTheme().dividerColor().name()));
    _collapse = collapse;
    bottom->addWidget(collapse);
    if (collapsed)
        bottom->addStretch(1);
    column->addLayout(bottom);
}

// The bar paints its own background so entries without a fill sit on the look's background colour.
void DesktopSideBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BaseTheme c = baseTheme();
    p.fillRect(rect(), c.backgroundColor);
}

} // namespace korvel
