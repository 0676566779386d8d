/*
 * AppProgressRing draws an arc that either spins with a fixed 270-degree sweep, driven by a 40 ms
 * timer, or shows a fixed share of the ring for a given percent. The timer runs only while the
 * ring is visible and has no progress set, and showEvent, hideEvent and setProgress keep that
 * rule. AppIndicator places a 36-pixel ring with a 4-pixel stroke inside 6-pixel margins.
 */
#include "_zv_shared/widgets/app_indicator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

AppProgressRing::AppProgressRing(int diameter, qreal stroke, QColor color, QWidget *parent)
    : QWidget(parent), _diameter(diameter), _stroke(stroke), _color(color)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    _timer.setInterval(40);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Each tick moves 12 degrees, so one full turn takes 30 ticks, or 1.2 seconds.
        _angle = (_angle + 12) % 360;
        update();
    });
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void AppProgressRing::setProgress(std::optional<double> percent)
{
    // Values are clamped to 0 to 100, so 150 draws a full ring; setting a value stops the spin,
    // and clearing it restarts the spin only if the ring is visible.
    if (percent)
        percent = std::clamp(*percent, 0.0, 100.0);
    _progress = percent;
    if (_progress)
        _timer.stop();
    else if (isVisible())
        _timer.start();
    update();
}

QColor AppProgressRing::color() const
{
    return _color.isValid() ? _color : appTheme().colors().primaryColor;
}

double AppProgressRing::sweepDegrees() const
{
    // For example, 25 percent sweeps 90 degrees, and the spinner always sweeps 270.
    return _progress ? 360.0 * *_progress / 100.0 : 270.0;
}

void AppProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the stroke plus half a pixel, 2.5 for a stroke of 4, so the pen stays
    // inside the widget.
    const qreal inset = _stroke / 2 + 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (_track.isValid()) {
        p.setPen(QPen(_track, _stroke));
        p.drawEllipse(r);
    }
    QPen pen(color(), _stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt angles are counter-clockwise from three o'clock in sixteenths of a degree.
    const int start = _progress ? 90 * 16 : -_angle * 16;
    p.drawArc(r, start, -int(sweepDegrees() * 16));
}

void AppProgressRing::showEvent(QShowEvent *)
{
    if (!_progress)
        _timer.start();
}

void AppProgressRing::hideEvent(QHideEvent *)
{
    _timer.stop();
}

AppIndicator::AppIndicator(QWidget *parent) : QWidget(parent), _ring(new AppProgressRing(36, 4))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(_ring, 0, Qt::AlignCenter);
}

} // namespace korvel
