/*
 * AppButton is a QAbstractButton whose contents (optional hot-key badge, start icon, label or
 * spinner, end icon) sit in one horizontal row between two stretches, while its background, hover
 * or press overlay and outline are painted directly. rebuild() empties and refills that row and
 * recomputes whether the button is enabled; it runs at construction, on a new action, on a loading
 * change and on every theme change. The stored options _o and action _onPressed drive both
 * rebuild() and painting. A click reaches the action only through tapped(), which also writes the
 * tap log line.
 */
#include "_zv_shared/widgets/app_button.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "logger/zv_logger.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_environment.h"

namespace korvel {

namespace {

// The key-combination badge: grey 500 box, radius 4, padding 5, white bodySmall text in roboto.
class HotKeyBadge : public QWidget {
public:
    // The badge only displays text, so it lets mouse events through to the button underneath and
    // keeps a fixed size taken from sizeHint().
    explicit HotKeyBadge(const QString &text) : _text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("hotKeyBadge"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString text() const { return _text; }
    QFont badgeFont() const
    {
        // The font is the theme's bodySmall style with "roboto" put first, filtered through
        // installedFontFamilies so only families that are present remain.
        QFont f = appTheme().textStyle(AppTextEnum::bodySmall).font(appTheme().appFont());
        QStringList fam = f.families();
        fam.prepend(QStringLiteral("roboto"));
        f.setFamilies(installedFontFamilies(fam));
        return f;
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(badgeFont());
        // The 10 is 5 pixels of padding on each side, so a text 40 wide with a font height of 15
        // gives a 50 by 25 badge.
        return {fm.horizontalAdvance(_text) + 10, fm.height() + 10};
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appTheme().colors().greySwatch[500]);
        p.drawRoundedRect(rect(), 4, 4);
        p.setFont(badgeFont());
        p.setPen(Qt::white);
        // Key combinations read left to right in both languages.
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

} // namespace

// The layout is created empty here and filled by rebuild(); the theme connection makes the colours
// follow theme changes, because rebuild() reads them again.
AppButton::AppButton(Action onPressed, const QString &text, Options options, QWidget *parent)
    : QAbstractButton(parent), _onPressed(std::move(onPressed)), _text(text), _o(std::move(options))
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(45);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    connect(this, &QAbstractButton::clicked, this, &AppButton::tapped);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, &AppButton::restyle);
    rebuild();
}

// The three factories differ only in the type they force into the options, overriding any type the
// caller set.
AppButton *AppButton::filled(Action onPressed, const QString &text, Options o, QWidget *parent)
{
    o.type = ButtonType::filled;
    return new AppButton(std::move(onPressed), text, std::move(o), parent);
}

AppButton *AppButton::outlined(Action onPressed, const QString &text, Options o, QWidget *parent)
{
    o.type = ButtonType::outlined;
    return new AppButton(std::move(onPressed), text, std::move(o), parent);
}

AppButton *AppButton::flat(Action onPressed, const QString &text, Options o, QWidget *parent)
{
    o.type = ButtonType::flat;
    return new AppButton(std::move(onPressed), text, std::move(o), parent);
}

// _text is what rebuild() uses to recreate the label, so it has to change together with the label
// currently shown.
void AppButton::setLabel(const QString &text)
{
    _text = text;
    setText(text);
    if (_label)
        _label->setText(text);
}

void AppButton::setAction(Action onPressed)
{
    _onPressed = std::move(onPressed);
    rebuild();
}

// Returning early when nothing changes avoids tearing down and recreating the row widgets.
void AppButton::setLoading(bool loading)
{
    if (_o.showLoading == loading)
        return;
    _o.showLoading = loading;
    rebuild();
}

QString AppButton::hotKeyLabelFor(QKeyCombination combination)
{
    QString modifier;
    const Qt::KeyboardModifiers m = combination.keyboardModifiers();
    // Only the first matching modifier is named, checked in the order Ctrl, Alt, Shift, so
    // Ctrl+Shift+K gives "Ctrl + K".
    if (m & Qt::ControlModifier)
        modifier = QStringLiteral("Ctrl +");
    else if (m & Qt::AltModifier)
        modifier = QStringLiteral("Alt +");
    else if (m & Qt::ShiftModifier)
        modifier = QStringLiteral("Shift +");
    const QString key = QKeySequence(combination.key()).toString(QKeySequence::NativeText);
    return modifier.isEmpty() ? key : modifier + ' ' + key;
}

QString AppButton::hotKeyLabel() const
{
    // No badge is shown without a hot-key id, or when KitEnvironment has no combination for that
    // id.
    if (_o.hotKeyId.isEmpty())
        return {};
    const auto combination = KitEnvironment::hotKey(_o.hotKeyId);
    return combination ? hotKeyLabelFor(*combination) : QString();
}

QColor AppButton::labelColor() const
{
    // A caller's text style with a valid colour takes precedence; otherwise filled buttons use the
    // on-primary colour and the other types use the contrast colour.
    if (_o.textStyle && _o.textStyle->color.isValid())
        return _o.textStyle->color;
    if (_o.type == ButtonType::filled)
        return appTheme().colors().onPrimaryColor;
    return appTheme().colors().contrastColor;
}

void AppButton::rebuild()
{
    // Each removed widget is deleted except the two caller-supplied icons, which are only
    // unparented because the code below adds them back to the row.
    auto *row = static_cast<QHBoxLayout *>(layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            if (w != _o.startIcon && w != _o.endIcon)
                w->deleteLater();
            else
                w->setParent(nullptr);
        }
        delete item;
    }
    // The pointers are reset before the row is refilled, so widgets that were only scheduled for
    // deletion are never reached through them.
    _label = nullptr;
    _spinner = nullptr;
    _badge = nullptr;
    // A null margins value means the default 12 pixels on the left and right with none above or
    // below.
    row->setContentsMargins(_o.contentPadding.isNull() ? QMargins(12, 0, 12, 0) : _o.contentPadding);
    row->addStretch(1);
    const QString hotKey = hotKeyLabel();
    if (!hotKey.isEmpty()) {
        _badge = new HotKeyBadge(hotKey);
        row->addWidget(_badge, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    if (_o.startIcon) {
        _o.startIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_o.startIcon, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    // While loading, a 20-pixel ring in the on-primary colour replaces the label.
    if (_o.showLoading) {
        _spinner = new AppProgressRing(20, 1.8, appTheme().colors().onPrimaryColor);
        row->addWidget(_spinner, 0, Qt::AlignVCenter);
    } else {
        AppText::Options to;
        to.type = _o.textType;
        // A caller-supplied style is used as given; without one, bodyLarge is coloured with
        // labelColor().
        TextStyle style = _o.textStyle ? *_o.textStyle : appTheme().textStyle(AppTextEnum::bodyLarge);
        if (!_o.textStyle)
            style.color = labelColor();
        to.style = style;
        to.maxLines = 1;
        to.textAlign = Qt::AlignHCenter;
        _label = new AppText(_text, to);
        _label->setAttribute(Qt::WA_TransparentForMouseEvents);
        _label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(_label, 0, Qt::AlignVCenter);
    }
    if (_o.endIcon) {
        row->addSpacing(8);
        _o.endIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_o.endIcon, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);

    // Filled and flat buttons keep their enabled look while loading and swallow the tap; an
    // outlined one is disabled then. Without an action every kind is disabled.
    const bool enabled = _onPressed && !(_o.showLoading && _o.type == ButtonType::outlined);
    setEnabled(enabled);
    setCursor(enabled && !_o.showLoading ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void AppButton::restyle()
{
    rebuild();
}

void AppButton::tapped()
{
    // This check is needed because a loading filled or flat button stays enabled and can still
    // emit clicked.
    if (_o.showLoading || !_onPressed)
        return;
    // The log line is written after the action has started: the tap never waits for the file.
    const QString line = QStringLiteral("[Tap] ") + _text;
    // With a zero-delay timer the log call runs on a later event-loop turn, after the action below
    // has returned.
    QTimer::singleShot(0, [line] { ZvLogger::log(line); });
    _onPressed();
}

QColor AppButton::currentBackground() const
{
    const AppTheme &t = appTheme();
    switch (_o.type) {
    case ButtonType::filled:
        // A filled button without an action takes the theme's disabled colour, even if a custom
        // background colour was set.
        if (!_onPressed)
            return t.disabledColor();
        return _o.backgroundColor.isValid() ? _o.backgroundColor : t.colors().primaryColor;
    case ButtonType::outlined:
        return _o.backgroundColor.isValid() ? _o.backgroundColor : QColor(Qt::transparent);
    case ButtonType::flat:
        return _o.backgroundColor.isValid() ? _o.backgroundColor : QColor(Qt::transparent);
    }
    return {};
}

QSize AppButton::sizeHint() const
{
    QSize s = QAbstractButton::sizeHint();
    if (layout())
        s = layout()->sizeHint();
    // The width is at least 48 and the height is always the fixed 45.
    s.setWidth(std::max(s.width(), 48));
    s.setHeight(45);
    return s;
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = appTheme();
    const qreal radius = _o.borderRadius.value_or(AppTheme::buttonRadius);
    // The half-pixel inset puts the outline's stroke on pixel centres so it looks sharp.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, currentBackground());
    const bool active = isEnabled() && !_o.showLoading;
    if (active && (_hovered || isDown() || hasFocus())) {
        QColor overlay = _o.hoverColor.isValid() ? _o.hoverColor : t.hoverColor();
        // Pressing doubles the overlay's alpha, up to 255, so an alpha of 40 becomes 80 and an
        // alpha of 200 becomes 255.
        if (isDown())
            overlay.setAlpha(std::min(255, overlay.alpha() * 2));
        p.fillPath(path, overlay);
    }
    if (_o.type == ButtonType::outlined) {
        const QColor side = _o.borderColor.isValid() ? _o.borderColor : t.outlinedSideColor();
        // When disabled, the outline switches to the theme's disabled colour whatever border
        // colour was configured.
        p.setPen(QPen(isEnabled() ? side : t.disabledColor(), t.outlinedSideWidth()));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

void AppButton::enterEvent(QEnterEvent *e)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void AppButton::leaveEvent(QEvent *e)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void AppButton::changeEvent(QEvent *e)
{
    QAbstractButton::changeEvent(e);
    // Only outlined and flat buttons using the default style have their label recoloured on an
    // enable change; filled labels keep their colour.
    if (e->type() == QEvent::EnabledChange && _label && _o.type != ButtonType::filled && !_o.textStyle) {
        TextStyle s = _label->resolvedStyle();
        s.color = isEnabled() ? labelColor() : appTheme().disabledColor();
        _label->setStyle(s);
    }
}

} // namespace korvel
