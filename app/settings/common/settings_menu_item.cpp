/*
 * Builds one settings row as a QAbstractButton whose horizontal layout holds an icon, a title, an
 * optional value text and a direction-aware chevron. Every child ignores the mouse, so presses
 * land on the button itself. paintEvent draws the hover fill and the bottom divider behind the
 * children, and enter and leave events repaint so the hover follows the pointer. setValue keeps
 * the value label's visibility tied to whether its text is empty. settingsSectionLabel builds a
 * separate caption-over-divider widget that groups rows into sections.
 */
#include "settings/common/settings_menu_item.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

SettingsMenuItem::SettingsMenuItem(const QString &icon, const QString &title, std::function<void()> onTap,
                                   Options o, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setText(title);
    const BaseTheme b = baseTheme();
    const QColor fg = o.foreGroundColor;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 20, 4, 20);
    row->setSpacing(12);
    // The icon colour falls back in order: the explicit iconColor, then the foreground colour,
    // then the theme's primary text colour.
    auto *ic = new SvgIcon(icon, 18, o.iconColor.isValid() ? o.iconColor : (fg.isValid() ? fg : b.textPrimaryColor));
    // Each child is transparent for mouse events so the whole row behaves as one click target and
    // one hover area.
    ic->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(ic);
    AppTextOptions to;
    // Only a valid foreground replaces the title colour; otherwise titleSmall keeps its theme
    // colour.
    if (fg.isValid())
        to.style = appTheme().textStyle(AppTextEnum::titleSmall).withColor(fg);
    _title = AppText::titleSmall(title, to);
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_title, 1);
    AppTextOptions vo;
    vo.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(b.textSecondaryColor);
    vo.maxLines = 1;
    _value = new AppText(o.value, vo);
    _value->setObjectName(QStringLiteral("menuValue"));
    _value->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An empty value hides the label, and the title's stretch of 1 takes the freed width.
    _value->setVisible(!o.value.isEmpty());
    row->addWidget(_value);
    // If either the widget's own direction or the application's is right-to-left, the chevron
    // points left, toward the end of the reading line.
    const bool rtl = layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
    _arrow = new SvgIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), 15,
                         fg.isValid() ? fg : b.textSecondaryColor);
    _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_arrow);
    // With no onTap the row still clicks and hovers but runs nothing.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QString SettingsMenuItem::title() const
{
    return _title->text();
}

QString SettingsMenuItem::value() const
{
    return _value->text();
}

void SettingsMenuItem::setValue(const QString &value)
{
    _value->setText(value);
    _value->setVisible(!value.isEmpty());
}

QSize SettingsMenuItem::sizeHint() const
{
    // The size follows the child layout: 20 above and below plus the tallest child, and 4 at each
    // side plus the children and 12 between them.
    return layout()->sizeHint();
}

void SettingsMenuItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The hover fill depends on enterEvent and leaveEvent calling update; without those, the fill
    // would stay stale until some other repaint.
    if (underMouse())
        p.fillRect(rect(), appTheme().hoverColor());
    p.setPen(QPen(appTheme().dividerColor(), baseTheme().dividerThickness()));
    // The y of height - 0.5 centres a one-pixel pen on the last pixel row instead of splitting it
    // across the edge.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

QWidget *settingsSectionLabel(const QString &text)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 16, 0, 0);
    v->setSpacing(8);
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    v->addWidget(new AppText(text, o));
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // HexArgb keeps the divider colour's alpha in the stylesheet.
    line->setStyleSheet(QStringLiteral("background:%1;").arg(appTheme().dividerColor().name(QColor::HexArgb)));
    v->addWidget(line);
    return box;
}

} // namespace korvel
