/*
 * Paints the switch and builds the labelled row around it. AppToggle is checkable but never
 * changes its own state on a click. AppSwitch therefore passes onChanged the opposite of the
 * current state, and the switch changes only when the owner calls setValue. Theme changes restyle
 * the subtitle and repaint the toggle.
 */
#include "_zv_shared/widgets/app_switch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

AppToggle::AppToggle(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The size is fixed at the 51×31 hint.
    setFixedSize(sizeHint());
}

void AppToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = appTheme();
    // The 1-pixel inset keeps the 1-pixel border inside the widget.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? t.colors().primaryColor : t.switchTrackOff();
    if (!isEnabled())
        fill.setAlphaF(0.5);
    p.setPen(isChecked() ? Qt::NoPen : QPen(t.colors().borderColor, 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The thumb sits 2 pixels in from each side: for a 49×29 track its diameter is 25.
    const qreal d = track.height() - 4;
    // The thumb sits at the end of the reading direction when on.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // For the 49×29 track starting at 1, the thumb's x is 50 - 2 - 25 = 23 at the right and 3 at
    // the left.
    const qreal x = atRight ? track.right() - 2 - d : track.left() + 2;
    p.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(t.colors().primaryColor, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), track.height() / 2, track.height() / 2);
    }
}

AppSwitch::AppSwitch(const QString &title, bool value, std::function<void(bool)> onChanged, const QString &icon,
                     const QString &subtitle, QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged))
{
    // Top alignment is used only when both an icon and a subtitle are present.
    const bool top = !icon.isEmpty() && !subtitle.isEmpty();
    _alignment = top ? Qt::AlignTop : Qt::AlignVCenter;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!icon.isEmpty()) {
        _icon = new SvgIcon(icon, 18);
        row->addWidget(_icon, 0, _alignment);
        row->addSpacing(8);
    }
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    _title = AppText::titleSmall(title);
    col->addWidget(_title);
    if (!subtitle.isEmpty()) {
        AppText::Options so;
        so.maxLines = 2;
        so.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(appTheme().colors().textTertiaryColor);
        _subtitle = AppText::titleSmall(subtitle, so);
        col->addWidget(_subtitle);
    }
    row->addLayout(col, 1);
    row->setAlignment(col, _alignment);
    row->addSpacing(8);
    _toggle = new AppToggle;
    _toggle->setChecked(value);
    // Without a callback the toggle is disabled and is painted at half alpha.
    _toggle->setEnabled(bool(_onChanged));
    row->addWidget(_toggle, 0, _alignment);
    connect(_toggle, &QAbstractButton::clicked, this, [this] {
        if (_onChanged)
            _onChanged(!_toggle->isChecked());
    });
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, [this] {
        if (_subtitle)
            _subtitle->setStyle(appTheme().textStyle(AppTextEnum::bodySmall).withColor(appTheme().colors().textTertiaryColor));
        _toggle->update();
    });
}

bool AppSwitch::value() const
{
    return _toggle->isChecked();
}

void AppSwitch::setValue(bool value)
{
    _toggle->setChecked(value);
}

} // namespace korvel
