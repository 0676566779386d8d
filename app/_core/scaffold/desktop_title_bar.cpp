/*
 * Builds the frameless window's title bar and routes its window actions either to the host's
 * window manager or, when there is no host, to the plain Qt window. The close, maximise and
 * minimise buttons are painted icon buttons. The optional tool group holds the developer badge,
 * the look toggle and settings, and refreshTools keeps it in step with the dev-mode and theme
 * signals. The maximise icon follows the shared isFullScreen flag, which resizeWindows sets before
 * it resizes, so every listening bar redraws its icon.
 */
#include "_core/scaffold/desktop_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/close_app_dialog.h"
#include "_core/scaffold/current_index.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

// Null when no host services exist; every caller then falls back to the widget's own window calls.
platform::WindowManagerChannel *windowManager()
{
    auto *host = platform::HostServices::current();
    return host ? &host->windowManager() : nullptr;
}

// A 40 by 40 window button whose background and icon colour follow the mouse.
class WindowButton : public QAbstractButton {
public:
    WindowButton(const QString &asset, bool isClose, std::function<void()> onTap, QWidget *parent)
        : QAbstractButton(parent), _asset(asset), _isClose(isClose)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    }
    void setAsset(const QString &asset)
    {
        _asset = asset;
        update();
    }
    QString asset() const { return _asset; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BaseTheme c = baseTheme();
        const bool hovered = underMouse();
        if (hovered) {
            p.setPen(Qt::NoPen);
            // On hover, the close button fills with the error colour and its icon turns to the
            // contrast colour; the other buttons use the hover tint.
            p.setBrush(_isClose ? c.errorColor : appTheme().hoverColor());
            p.drawRoundedRect(rect(), 4, 4);
        }
        const QColor tint = (hovered && _isClose) ? c.contrastColor : c.textTertiaryColor;
        const QPixmap pm = KitAssets::renderSvg(KitAssets::path(_asset), QSize(18, 18), tint, devicePixelRatioF());
        // (40 - 18) / 2 = 11, so the 18-pixel icon is centred in the 40-pixel button.
        p.drawPixmap(QRect(11, 11, 18, 18), pm);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    QString _asset;
    bool _isClose;
};

// Empty until setSearchBoxFactory runs; with no factory, the bar shows no search box.
DesktopTitleBar::SearchBoxFactory &searchBoxFactory()
{
    static DesktopTitleBar::SearchBoxFactory factory;
    return factory;
}

} // namespace

void DesktopTitleBar::setSearchBoxFactory(SearchBoxFactory factory) { searchBoxFactory() = std::move(factory); }

DesktopTitleBar::DesktopTitleBar(Options options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopTitleBar"));
    setFixedHeight(barHeight);
    // Fixed right to left, so the first button added, close, sits at the right edge, followed by
    // maximise and minimise.
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);

    _close = new WindowButton(QStringLiteral("assets/icons/ic_close_2.svg"), true,
                              [this] { CloseAppDialog::show(this); }, this);
    _close->setObjectName(QStringLiteral("titleBarClose"));
    // Starts with no asset; refreshMaximize at the end of the constructor sets it from the flag.
    _maximize = new WindowButton(QString(), false, [this] { resizeWindows(window()); }, this);
    _maximize->setObjectName(QStringLiteral("titleBarMaximize"));
    _minimize = new WindowButton(QStringLiteral("assets/icons/Vector.svg"), false, [this] {
        if (auto *wm = windowManager())
            wm->minimize();
        else
            window()->showMinimized();
    }, this);
    _minimize->setObjectName(QStringLiteral("titleBarMinimize"));
    row->addWidget(_close);
    row->addWidget(_maximize);
    row->addWidget(_minimize);
    row->addStretch(1);

    if (options.showTitleBarTools && options.showSearch) {
        // The search box sits between two equal spaces: centred between the buttons and the tools.
        if (const SearchBoxFactory &factory = searchBoxFactory()) {
            _searchBox = factory(this, options.searchController);
            row->addWidget(_searchBox);
            row->addStretch(1);
        }
        _tools = new QWidget(this);
        _tools->setObjectName(QStringLiteral("titleBarTools"));
        auto *tools = new QHBoxLayout(_tools);
        tools->setContentsMargins(0, 0, 0, 0);
        tools->setSpacing(6);
        _devBadge = new QLabel(QStringLiteral("Dev Mode"), _tools);
        _devBadge->setObjectName(QStringLiteral("devBadge"));
        _devBadge->setStyleSheet(QStringLiteral(
            "background:#F1CF30;color:#101828;border-radius:6px;padding:2px 8px;font-size:14px;"));
        tools->addWidget(_devBadge);
        SvgIconButton::Options to;
        to.size = 17;
        to.padding = QMargins(8, 8, 8, 8);
        _themeToggle = new SvgIconButton(QStringLiteral("Moon"), [] { AppThemeModeManager::instance().toggle(); }, to,
                                         _tools);
        _themeToggle->setObjectName(QStringLiteral("themeToggle"));
        tools->addWidget(_themeToggle);
        SvgIconButton::Options so;
        so.size = 17;
        so.padding = QMargins(8, 8, 8, 8);
        // Pops back to home before setting currentIndex, so the home page shown is index 5.
        _settings = new SvgIconButton(QStringLiteral("Settings"), [] {
            if (auto *nav = AppNavigator::root())
                nav->popUntil(RouteNames::home);
            currentIndex() = 5;
        }, so, _tools);
        _settings->setObjectName(QStringLiteral("titleBarSettings"));
        tools->addWidget(_settings);
        row->addWidget(_tools);
        // Sets the badge and toggle once now; the two connections below keep them current.
        refreshTools();
        connect(KorvelGlobal::instance(), &KorvelGlobal::isUsingDevModeForApiChanged, this, [this] { refreshTools(); });
        connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, [this] { refreshTools(); });
    }
    refreshMaximize();
    connect(&korvel::isFullScreen(), &RxNotifier::changed, this, [this] { refreshMaximize(); });
}

QString DesktopTitleBar::maximizeIcon() const
{
    return korvel::isFullScreen().value() ? QStringLiteral("assets/icons/ic_maximize.svg")
                                  : QStringLiteral("assets/icons/ic_crop.svg");
}

void DesktopTitleBar::refreshMaximize()
{
    static_cast<WindowButton *>(_maximize)->setAsset(maximizeIcon());
}

void DesktopTitleBar::refreshTools()
{
    // Returns early when the tool group was not built because the options turned it off.
    if (!_tools)
        return;
    _devBadge->setVisible(KorvelGlobal::instance()->isUsingDevModeForApi());
    const bool light = AppThemeModeManager::instance().isUsingLightTheme();
    // The toggle shows the look it would switch to: a moon in light mode, a sun in dark mode.
    _themeToggle->icon()->setName(light ? QStringLiteral("Moon") : QStringLiteral("Sun"));
    _themeToggle->icon()->setColor(appTheme().textStyle(AppTextEnum::titleSmall).color);
}

void DesktopTitleBar::resizeWindows(QWidget *window)
{
    auto *wm = windowManager();
    // The window manager's state is used when a host exists, otherwise the Qt window's; a null
    // window without a host counts as not maximised.
    const bool maximized = wm ? wm->isMaximized() : (window && window->isMaximized());
    if (maximized) {
        // The flag changes before the window does, so the icon already shows the target state.
        korvel::isFullScreen() = false;
        if (wm)
            wm->unmaximize();
        else if (window)
            window->showNormal();
    } else {
        korvel::isFullScreen() = true;
        if (wm)
            wm->maximize();
        else if (window)
            window->showMaximized();
    }
}

void DesktopTitleBar::mousePressEvent(QMouseEvent *e)
{
    // Only the left button drags; the move is handed to the host or to the system via
    // startSystemMove.
    if (e->button() != Qt::LeftButton)
        return;
    if (auto *wm = windowManager())
        wm->startDragging();
    else if (QWindow *w = window()->windowHandle())
        w->startSystemMove();
}

void DesktopTitleBar::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A left double-click anywhere on the bar's own surface toggles maximise, just like the
    // button.
    if (e->button() == Qt::LeftButton)
        resizeWindows(window());
}

void DesktopTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), baseTheme().backgroundColor);
}

} // namespace korvel
