/*
 * Draws named SVG icons and icon buttons. SvgIcon fixes its size from sizeHint: either the
 * requested square, or 20 wide with the picture's aspect ratio. On each paint it asks KitAssets to
 * render the asset at that size, tinted with effectiveColor and using the screen's pixel ratio,
 * and it repaints on theme changes. SvgIconButton wraps an SvgIcon in a padded vertical layout
 * with an optional AppText caption. It paints a round highlight while hovered, focused or pressed,
 * places a red count badge from the icon box's geometry, and runs its tap callback on clicked.
 */
#include "_zv_shared/widgets/svg_icon.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"

namespace korvel {

SvgIcon::SvgIcon(const QString &name, std::optional<qreal> size, QColor color, bool keepAssetColors, QWidget *parent)
    : QWidget(parent), _name(name), _size(size), _color(color), _keepAssetColors(keepAssetColors)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed so layouts never stretch the icon; setName computes it again, since a new
    // asset can have different proportions.
    setFixedSize(sizeHint());
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void SvgIcon::setName(const QString &name)
{
    _name = name;
    setFixedSize(sizeHint());
    update();
}

void SvgIcon::setColor(const QColor &c)
{
    _color = c;
    update();
}

// An explicit colour wins. Otherwise keepAssetColors gives an invalid colour, which means the
// asset is rendered untinted. Failing both, the theme's titleSmall text colour is used, read at
// paint time so it follows theme changes.
QColor SvgIcon::effectiveColor() const
{
    if (_color.isValid())
        return _color;
    if (_keepAssetColors)
        return {};
    return appTheme().textStyle(AppTextEnum::titleSmall).color;
}

bool SvgIcon::isLoaded() const
{
    return !KitAssets::svgSize(KitAssets::iconPath(_name)).isEmpty();
}

QSize SvgIcon::sizeHint() const
{
    if (_size) {
        const int s = int(std::round(*_size));
        return {s, s};
    }
    const QSizeF natural = KitAssets::svgSize(KitAssets::iconPath(_name));
    if (natural.isEmpty())
        return {20, 20};
    // Example: a 24 by 16 asset gives 20 by round(20 * 16 / 24) = 20 by 13; an asset whose size
    // cannot be read gives 20 by 20.
    return {20, int(std::round(20.0 * natural.height() / natural.width()))};
}

void SvgIcon::paintEvent(QPaintEvent *)
{
    // The pixmap is rendered on every paint at the widget's current size and device pixel ratio;
    // when it is null, nothing is drawn.
    const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(_name), size(), effectiveColor(), devicePixelRatioF());
    if (pm.isNull())
        return;
    QPainter p(this);
    // Disabled icons are drawn at 45 % opacity.
    if (!isEnabled())
        p.setOpacity(0.45);
    p.drawPixmap(0, 0, pm);
}

SvgIconButton::SvgIconButton(const QString &iconName, std::function<void()> onTap, Options o, QWidget *parent)
    : QAbstractButton(parent), _badge(o.badgeCount), _onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes only from Tab, not from clicks.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    const qreal size = o.size.value_or(22);
    _icon = new SvgIcon(iconName, size, o.color);
    const QMargins pad = o.padding.value_or(QMargins(16, 16, 16, 16));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(pad);
    col->setSpacing(8);
    // The icon sits centred in a box at least 22 by 22.
    auto *box = new QWidget;
    // The box and the caption let mouse events through, so presses land on the button itself.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Example: an 18-pixel icon still gets a 22 by 22 box, and a 30-pixel icon gets 30 by 30.
    box->setMinimumSize(std::max(22, int(size)), std::max(22, int(size)));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(_icon, 0, Qt::AlignCenter);
    box->setObjectName(QStringLiteral("iconBox"));
    col->addWidget(box, 0, Qt::AlignHCenter);
    if (!o.label.isEmpty()) {
        AppText::Options to;
        to.style = o.labelStyle;
        to.textAlign = Qt::AlignHCenter;
        _label = new AppText(o.label, to);
        _label->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(_label, 0, Qt::AlignHCenter);
    }
    // A button without a callback starts disabled, so it shows no highlight and does not react to
    // taps.
    setEnabled(bool(_onTap));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap();
    });
}

void SvgIconButton::setBadgeCount(std::optional<int> count)
{
    _badge = count;
    update();
}

QString SvgIconButton::badgeText() const
{
    // An unset, zero or negative count shows nothing; 7 shows "7", 99 shows "99", and 100 or more
    // shows "+99".
    if (!_badge || *_badge <= 0)
        return {};
    return *_badge < 100 ? QString::number(*_badge) : QStringLiteral("+99");
}

QRect SvgIconButton::badgeRect() const
{
    const QString text = badgeText();
    if (text.isEmpty())
        return {};
    QFont f = appTheme().appFont();
    f.setPixelSize(9);
    f.setWeight(QFont::Bold);
    // The badge is the text width plus 4, but at least 16 wide, so a single digit stays a 16 by 16
    // round pill.
    const int w = std::max(16, QFontMetrics(f).horizontalAdvance(text) + 4);
    const QWidget *box = findChild<QWidget *>(QStringLiteral("iconBox"));
    const QRect ib = box ? box->geometry() : rect();
    // Top 5 above the icon box, hanging over the icon's top end corner so it stays in view
    // whatever the padding.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right, the badge's right edge lies 8 pixels past the icon box's right edge; right to
    // left, its left edge lies 8 pixels before the box's left edge. Example: a box from x 16 to 37
    // and w = 16 give x = 37 + 1 + 8 - 16 = 30.
    const int x = rtl ? ib.left() - 8 : ib.right() + 1 + 8 - w;
    return QRect(x, ib.top() - 5, w, 16);
}

void SvgIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight is a circle as wide as the smaller side, centred, drawn while hovered, focused
    // or pressed, and only when the button is enabled.
    if ((_hovered || hasFocus() || isDown()) && isEnabled()) {
        const int d = std::min(width(), height());
        p.setPen(Qt::NoPen);
        p.setBrush(appTheme().hoverColor());
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }
    // The badge is painted after the highlight, so it lies above it.
    const QRect br = badgeRect();
    if (!br.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(appTheme().colors().redSwatch.main);
        p.drawRoundedRect(br, 8, 8);
        QFont f = appTheme().appFont();
        f.setPixelSize(9);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.setLayoutDirection(Qt::LeftToRight); // "+99" reads the same in both languages
        p.drawText(br, Qt::AlignCenter, badgeText());
    }
}

// Hover state is tracked here and each change repaints; the base call keeps QAbstractButton's own
// handling.
void SvgIconButton::enterEvent(QEnterEvent *e)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SvgIconButton::leaveEvent(QEvent *e)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

} // namespace korvel
