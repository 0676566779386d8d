/*
 * Builds the page shown during a restart: a progress ring centred between two equal stretches,
 * with the whole area painted in the theme's background colour.
 */
#include "_core/workspace_screens/workspace_switching_screen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_indicator.h"

namespace korvel {

WorkspaceSwitchingScreen::WorkspaceSwitchingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceSwitchingScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(new AppProgressRing(36, 3, baseTheme().primaryColor, this), 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void WorkspaceSwitchingScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour is read on every paint, so a theme change appears at the next repaint.
    p.fillRect(rect(), baseTheme().backgroundColor);
}

} // namespace korvel
