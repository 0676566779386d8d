/*
 * Draws the previous-version help page. The constructor stacks a headline, a description and five
 * numbered steps in a MigrationPageBody column, and puts four painted widgets between the steps:
 * the store icon, the search box, the search result and the beta card. Each painted widget draws
 * itself in paintEvent with fixed pixel offsets from its own rect and fixes its own height (the
 * icon also its width), so the column lays them out by height only. The store pictures are set to
 * left-to-right direction, so a right-to-left UI language does not mirror them.
 */
#include "migration/view/old_app_install_previous_version_screen.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "generated/l10n.h"
#include "migration/view/migration_widgets.h"

namespace korvel {

namespace {

// The highlight colour shared by every frame and arrow that marks what the user should look at or
// tap.
const QColor pink(0xE9, 0x1E, 0x63);

// The drawn store pages keep the store's own light look in either theme.
void drawCard(QPainter &p, const QRectF &r)
{
    // One-pixel grey border, white fill and a 12 px corner radius; both the search result card and
    // the beta card use it.
    p.setPen(QPen(QColor(0xDA, 0xDC, 0xE0), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 12, 12);
}

// Starts from the theme's app font so the pictures use the app's font family, then sets a pixel
// size rather than a point size so the text matches the hard-coded pixel layout of the pictures.
QFont storeFont(int px, int weight = QFont::Normal)
{
    QFont f = appTheme().appFont();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The triangle fills r. Its corners are a (top left), b (bottom left) and c (the right point on
// the centre line). The parts meet at m, which lies 55% across on the centre line, and at two
// inner points 78% across and 36% of the height in from the top and the bottom.
void drawTriangleLogo(QPainter &p, const QRectF &r)
{
    // Four coloured parts of a right-pointing triangle.
    const QPointF a = r.topLeft(), b = r.bottomLeft(), c(r.right(), r.center().y()), m(r.left() + r.width() * 0.55, r.center().y());
    // Fills one closed polygon through the given points in order; pts[0] is read, so every call
    // must pass at least one point.
    const auto part = [&](QList<QPointF> pts, QColor col) {
        QPainterPath path;
        path.moveTo(pts[0]);
        for (int i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i]);
        path.closeSubpath();
        p.fillPath(path, col);
    };
    part({a, m, QPointF(r.left(), r.center().y())}, QColor(0x00, 0xC8, 0x53));
    part({QPointF(r.left(), r.center().y()), m, b}, QColor(0x29, 0x79, 0xFF));
    part({a, QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.36), m}, QColor(0xFF, 0xD6, 0x00));
    part({b, m, QPointF(r.left() + r.width() * 0.78, r.bottom() - r.height() * 0.36)}, QColor(0xFF, 0x3D, 0x00));
    part({QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.36), c,
          QPointF(r.left() + r.width() * 0.78, r.bottom() - r.height() * 0.36), m},
         QColor(0xFF, 0xD6, 0x00));
}

} // namespace

// The size is fixed at 96 by 96 because the painting assumes it: the badge is drawn at (18,18)
// with size 60, and the logo at (36,32) with size 28 by 32.
_GooglePlayIcon::_GooglePlayIcon(QWidget *parent) : QWidget(parent) { setFixedSize(96, 96); }

void _GooglePlayIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pink, 3));
    p.setBrush(Qt::NoBrush);
    // The frame is inset by 2 px so the 3 px pen stays inside the widget's bounds.
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 18, 18);
    p.setPen(QPen(QColor(0xDA, 0xDC, 0xE0), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(18, 18, 60, 60));
    drawTriangleLogo(p, QRectF(36, 32, 28, 32));
}

_PlayStoreSearchBoxMockup::_PlayStoreSearchBoxMockup(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(56);
    setLayoutDirection(Qt::LeftToRight);
}

void _PlayStoreSearchBoxMockup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insets the box 4 px at the top and bottom. With the fixed height of 56 the pill is 48 px
    // tall, and a corner radius of half that (24) makes both ends fully round.
    const QRectF r = QRectF(rect()).adjusted(1, 4, -1, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF1, 0xF3, 0xF4));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(QPen(QColor(0x5F, 0x63, 0x68), 2, Qt::SolidLine, Qt::RoundCap));
    const double cy = r.center().y();
    // back arrow
    p.drawLine(QPointF(r.left() + 18, cy), QPointF(r.left() + 32, cy));
    p.drawLine(QPointF(r.left() + 18, cy), QPointF(r.left() + 24, cy - 6));
    p.drawLine(QPointF(r.left() + 18, cy), QPointF(r.left() + 24, cy + 6));
    // microphone and search marks
    p.drawRoundedRect(QRectF(r.right() - 30, cy - 9, 8, 13), 4, 4);
    // Qt arc angles are in sixteenths of a degree: the arc starts at 180° and sweeps 180°, drawing
    // the lower half of a circle under the microphone.
    p.drawArc(QRectF(r.right() - 33, cy - 6, 14, 14), 180 * 16, 180 * 16);
    p.drawEllipse(QRectF(r.right() - 64, cy - 8, 12, 12));
    p.drawLine(QPointF(r.right() - 53, cy + 3), QPointF(r.right() - 48, cy + 8));
    p.setPen(QColor(0x20, 0x21, 0x24));
    p.setFont(storeFont(15));
    // The text box starts 48 px in, past the back arrow, and is 130 px narrower than the pill so
    // it stops before the search and microphone marks.
    p.drawText(QRectF(r.left() + 48, r.top(), r.width() - 130, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("کورول چک"));
}

_PlayStoreSearchResultMockup::_PlayStoreSearchResultMockup(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(96);
    setLayoutDirection(Qt::LeftToRight);
}

void _PlayStoreSearchResultMockup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The card is inset 4 px further than the pink frame, which leaves a visible gap between the
    // white card and the highlight.
    drawCard(p, frame.adjusted(4, 4, -4, -4));
    p.setPen(QPen(pink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 14, 14);
    const QRectF logo(frame.left() + 18, frame.top() + 16, 56, 56);
    // The renderer is created on every paint. If the logo asset cannot be loaded, the logo area
    // stays empty and the rest of the card is still drawn.
    QSvgRenderer svg(KitAssets::path(QStringLiteral("assets/images/Logo.svg")));
    if (svg.isValid())
        svg.render(&p, logo);
    p.setPen(QColor(0x20, 0x21, 0x24));
    p.setFont(storeFont(14, QFont::DemiBold));
    const double x = logo.right() + 14;
    // The app name gets the width left after the logo, minus 100 px kept clear for the badge on
    // the right.
    p.drawText(QRectF(x, frame.top() + 16, frame.right() - x - 100, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("کورول چک : مدیریت چک و فاکتور"));
    p.setPen(QColor(0x5F, 0x63, 0x68));
    p.setFont(storeFont(12));
    p.drawText(QRectF(x, frame.top() + 42, 220, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quenloft • Finance"));
    // The badge is 80 by 28, sits 16 px in from the frame's right edge and is centred vertically;
    // its 14 px radius rounds the ends fully.
    const QRectF badge(frame.right() - 96, frame.center().y() - 14, 80, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE6, 0xF4, 0xEA));
    p.drawRoundedRect(badge, 14, 14);
    p.setPen(QColor(0x13, 0x73, 0x33));
    p.setFont(storeFont(12, QFont::DemiBold));
    p.drawText(badge, Qt::AlignCenter, QStringLiteral("Installed"));
}

_PlayStoreBetaMockup::_PlayStoreBetaMockup(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(170);
    setLayoutDirection(Qt::LeftToRight);
}

void _PlayStoreBetaMockup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    drawCard(p, card);
    p.setPen(QColor(0x20, 0x21, 0x24));
    p.setFont(storeFont(15, QFont::DemiBold));
    p.drawText(QRectF(card.left() + 16, card.top() + 12, card.width() - 32, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("You're a beta tester"));
    p.setPen(QColor(0x5F, 0x63, 0x68));
    p.setFont(storeFont(12));
    p.drawText(QRectF(card.left() + 16, card.top() + 40, card.width() - 32, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("You'll see new features before the public does. Give your feedback to the developers to "
                              "help them improve. You can leave the beta test at any time."));
    // The button box sits 48 px above the card's bottom edge; its pink outline is drawn 4 px
    // outside the box.
    const QRectF leave(card.left() + 16, card.bottom() - 48, 90, 34);
    p.setPen(QPen(pink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(leave.adjusted(-4, -4, 4, 4), 10, 10);
    p.setPen(QColor(0x01, 0x87, 0x5F));
    p.setFont(storeFont(13, QFont::DemiBold));
    p.drawText(leave, Qt::AlignCenter, QStringLiteral("Leave"));
    p.drawText(QRectF(leave.right() + 24, leave.top(), 110, leave.height()), Qt::AlignCenter, QStringLiteral("Learn more"));
    // The pink arrow pointing at "Leave".
    p.setPen(QPen(pink, 3, Qt::SolidLine, Qt::RoundCap));
    // The shaft runs along the button's centre line, from 20 px inside the card's right edge to 12
    // px past tip. Two 10 px strokes back to the right, 8 px up and down, form a head that points
    // left.
    const QPointF tip(leave.right() + 150, leave.center().y());
    const QPointF head(card.right() - 20, leave.center().y());
    p.drawLine(head, tip + QPointF(12, 0));
    p.drawLine(tip + QPointF(12, 0), tip + QPointF(22, -8));
    p.drawLine(tip + QPointF(12, 0), tip + QPointF(22, 8));
}

// Builds a static page with no input handling. The strings are read once from S::current(), so
// showing another language needs a new instance.
OldAppInstallPreviousVersionScreen::OldAppInstallPreviousVersionScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("oldAppInstallPreviousVersionScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(s.oldAppInstallPreviousVersionScreenTitle(), this);
    outer->addWidget(body);
    auto *col = body->column();
    AppTextOptions h;
    h.type = AppTextEnum::titleLarge;
    col->addWidget(new AppText(s.oldAppInstallPreviousVersionHeadline(), h, this));
    AppTextOptions d;
    d.type = AppTextEnum::bodyMedium;
    col->addWidget(new AppText(s.oldAppInstallPreviousVersionDescription(), d, this));
    col->addWidget(new _Step(1, s.oldAppInstallPreviousVersionStep1(), this));
    // The icon keeps its fixed width and is centred; the other pictures stretch to the column's
    // full width.
    col->addWidget(new _GooglePlayIcon(this), 0, Qt::AlignHCenter);
    col->addWidget(new _Step(2, s.oldAppInstallPreviousVersionStep2(), this));
    col->addWidget(new _PlayStoreSearchBoxMockup(this));
    col->addWidget(new _PlayStoreSearchResultMockup(this));
    col->addWidget(new _Step(3, s.oldAppInstallPreviousVersionStep3(), this));
    col->addWidget(new _PlayStoreBetaMockup(this));
    col->addWidget(new _Step(4, s.oldAppInstallPreviousVersionStep4(), this));
    col->addWidget(new _Step(5, s.oldAppInstallPreviousVersionStep5(), this));
    // When the page is taller than its content, the stretch keeps the content at the top.
    col->addStretch(1);
}

// Wraps a freshly built screen in AppScaffold; each call creates a new page.
QWidget *OldAppInstallPreviousVersionScreen::buildPage() { return new AppScaffold(new OldAppInstallPreviousVersionScreen()); }

} // namespace korvel
