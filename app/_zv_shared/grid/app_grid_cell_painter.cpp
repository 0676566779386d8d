/*
 * Lays out, paints and hit-tests one grid cell according to its look. layOut works out every box
 * once from the cell rect, the reading direction and the font. paint draws into those boxes. parts
 * and partAt turn the check box and buttons into named click targets, and textRect, textFits and
 * neededWidth measure against the same geometry. Lane places boxes one after another from the
 * start edge, so a right-to-left cell is the same layout mirrored.
 */
#include "_zv_shared/grid/app_grid_cell_painter.h"

#include <QPainter>

#include "_zv_shared/grid/app_grid_colors.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/widgets/kit_assets.h"

namespace korvel {

namespace {

constexpr int kGap = 6;
constexpr int kDot = 8;
constexpr int kBadgePad = 8;
constexpr int kChipPad = 8;
// Pixels added on every side of a title cell's quick icon for its click target, so a 16 square
// icon answers clicks over 24.
constexpr int kQuickIconHit = 4;

// Places boxes one after another from the start of a line, in either reading direction.
class Lane {
public:
    Lane(const QRect &area, bool rtl) : _area(area), _rtl(rtl), _used(0) {}
    // The width is clamped between 0 and what is left of the line, so boxes past the end come back
    // zero-wide instead of overflowing. Each box is centred on centerY. Example: area left 6,
    // width 100, 24 already used, take(18, 18, y) gives x 30..47; right-to-left, its right edge is
    // area.right() - 24.
    QRect take(int width, int height, int centerY)
    {
        width = std::max(0, std::min(width, remaining()));
        QRect r(0, centerY - height / 2, width, height);
        if (_rtl)
            r.moveRight(_area.right() - _used);
        else
            r.moveLeft(_area.left() + _used);
        _used += width;
        return r;
    }
    // Advances without a box and without clamping; remaining() floors at zero, so any box taken
    // after an overrun gets width 0.
    void skip(int width) { _used += width; }
    int remaining() const { return std::max(0, _area.width() - _used); }

private:
    QRect _area;
    bool _rtl;
    int _used;
};

// Insets by the painter's padding at each side and 4 at top and bottom: a 100×40 cell gives an
// 88×32 content box.
QRect contentOf(const QRect &rect) { return rect.adjusted(AppGridCellPainter::padding, 4, -AppGridCellPainter::padding, -4); }

QFont labelFont(const QFont &font)
{
    QFont f = font;
    f.setPixelSize(AppGridCellPainter::labelPixelSize);
    return f;
}

QFont badgeFont(const QFont &font)
{
    QFont f = font;
    // Two pixels under the font's pixel size, or 12 when the font is sized in points (pixelSize()
    // is -1), and never below 10. For example, 14 px gives 12 and 11 px gives 10.
    f.setPixelSize(std::max(10, font.pixelSize() > 0 ? font.pixelSize() - 2 : 12));
    return f;
}

bool hasIcon(const AppGridCell &cell) { return !cell.icon.isNull() || !cell.iconName.isEmpty(); }

// What a chip needs for its icon and its whole text.
int chipOwnWidth(const AppGridCell &cell, const QFontMetrics &fm)
{
    // Both chip paddings, a 16 px icon and a gap when there is an icon, then the text: a 100 px
    // text with an icon needs 16 + 22 + 100 = 138.
    return 2 * kChipPad + (hasIcon(cell) ? 16 + kGap : 0) + fm.horizontalAdvance(cell.shownText());
}

// The geometry of one cell: every box it draws, worked out once for painting and hit testing.
struct CellLayout {
    // Boxes a look does not use stay null, which is why paint tests divider for null and the check
    // icon for width.
    QRect icon, check, badge, text, dot, label, chip, divider;
    QList<AppGridCellPart> buttons;
};

CellLayout layOut(const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font)
{
    CellLayout l;
    const QRect content = contentOf(rect);
    const int cy = content.center().y();
    const QFontMetrics fm(font);
    Lane lane(content, rtl);
    switch (cell.look) {
    case AppGridCellLook::text:
        if (hasIcon(cell)) {
            l.icon = lane.take(AppGridCellPainter::iconSize, AppGridCellPainter::iconSize, cy);
            lane.skip(kGap);
        }
        // The plain text takes everything left after the optional icon.
        l.text = lane.take(lane.remaining(), content.height(), cy);
        break;
    case AppGridCellLook::check: {
        l.check = lane.take(AppGridCellPainter::checkSize, AppGridCellPainter::checkSize, cy);
        lane.skip(8);
        const int w = QFontMetrics(badgeFont(font)).horizontalAdvance(cell.shownText()) + 2 * kBadgePad;
        // The badge is at least 28 wide and 24 high; the text box is the badge less its padding on
        // both sides.
        l.badge = lane.take(std::max(w, 28), 24, cy);
        l.text = l.badge.adjusted(kBadgePad, 0, -kBadgePad, 0);
        // The mark comes after the badge, so in a narrow cell it can get width 0. parts and paint
        // skip it then.
        if (!cell.iconName.isEmpty()) {
            lane.skip(kGap);
            l.icon = lane.take(16, 16, cy);
        }
        break;
    }
    case AppGridCellLook::title: {
        // The layout uses two lines only when there are buttons. The name sits 13 px below the top
        // and the icons 9 px above the bottom; with no buttons the name is centred.
        const bool twoLines = !cell.buttons.isEmpty();
        const int nameY = twoLines ? content.top() + 13 : cy;
        const int iconsY = content.bottom() - 9;
        int labelWidth = 0;
        if (!cell.label.isEmpty())
            labelWidth = std::min(QFontMetrics(labelFont(font)).horizontalAdvance(cell.label) + 2, AppGridCellPainter::labelMaxWidth);
        // Room kept after the name for gap, dot, spacer and label: a 40 px label reserves 6 + 8 +
        // 4 + 40 = 58.
        const int labelPart = cell.label.isEmpty() ? 0 : kGap + kDot + 4 + labelWidth;
        // A few pixels of slack: the painter's device may round the advance up.
        const int nameWidth = std::min(fm.horizontalAdvance(cell.shownText()) + 4, std::max(0, content.width() - labelPart));
        // Example: content 200 wide, label part 58, name advance 300: the name box is min(304,
        // 142) = 142, and the text is elided into it.
        l.text = lane.take(nameWidth, fm.height() + 4, nameY);
        if (!cell.label.isEmpty()) {
            lane.skip(kGap);
            l.dot = lane.take(kDot, kDot, nameY);
            lane.skip(4);
            l.label = lane.take(labelWidth, fm.height() + 4, nameY);
        }
        // The icons get a fresh lane from the content's start, so they line up under the name
        // whatever its width.
        Lane icons(content, rtl);
        for (int i = 0; i < cell.buttons.size(); ++i) {
            if (i > 0) {
                icons.skip(kGap);
                l.divider = icons.take(1, 14, iconsY);
                icons.skip(kGap);
            }
            const QRect r = icons.take(AppGridCellPainter::quickIconSize, AppGridCellPainter::quickIconSize, iconsY);
            l.buttons.append({cell.buttons[i], r});
        }
        break;
    }
    case AppGridCellLook::chip: {
        // A chip grows with its column up to a cap, but never below what its own text needs: a
        // long date (a Wednesday with a two-digit month and day) must not be cut by the cap.
        int chipWidth = std::min(content.width(), AppGridCellPainter::chipMaxWidth);
        if (content.width() > AppGridCellPainter::chipMaxWidth) // only then can the cap be what cuts
            chipWidth = std::min(content.width(), std::max(chipOwnWidth(cell, fm), AppGridCellPainter::chipMaxWidth));
        // Example: content 250 wide and a chip needing 210 gives 210; needing 120 gives the 180
        // cap; content 150 wide gives 150 either way.
        l.chip = lane.take(chipWidth, AppGridCellPainter::chipHeight, cy);
        // An inner lane inset by the chip padding, so the icon and text sit inside the tinted box.
        Lane inner(l.chip.adjusted(kChipPad, 0, -kChipPad, 0), rtl);
        if (hasIcon(cell)) {
            l.icon = inner.take(16, 16, cy);
            inner.skip(kGap);
        }
        l.text = inner.take(inner.remaining(), l.chip.height(), cy);
        break;
    }
    case AppGridCellLook::actions:
        for (const QString &name : cell.buttons)
            l.buttons.append({name, lane.take(AppGridCellPainter::actionSlot, content.height(), cy)});
        break;
    }
    return l;
}

void drawKitIcon(QPainter *p, const QString &name, const QRect &r, const QColor &tint)
{
    // Renders at the device's pixel ratio (1 without a device) so the SVG stays sharp on
    // high-density screens; a null render draws nothing.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(name), r.size(), tint, dpr);
    if (!pm.isNull())
        p->drawPixmap(r.topLeft(), pm);
}

void drawCheck(QPainter *p, const QRect &r, bool checked, const AppGridColors &colors)
{
    paintAppCheckBox(p, QRectF(r), checked, colors.primary, colors.placeholder);
}

// Absolute: the painter of a right-to-left view would mirror a plain Qt::AlignRight back to the left.
Qt::Alignment startAlign(bool rtl) { return Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft); }

} // namespace

bool AppGridCellPainter::isDangerButton(const QString &name)
{
    return name == QLatin1String("Delete") || name == QLatin1String("TrashBin");
}

QList<AppGridCellPart> AppGridCellPainter::parts(const AppGridCell &cell, const QRect &rect, bool rtl)
{
    // Hit targets come from the same layOut as painting, here with a default font.
    const CellLayout l = layOut(cell, rect, rtl, QFont());
    QList<AppGridCellPart> out;
    if (cell.look == AppGridCellLook::check) {
        // The check box answers clicks 6 px beyond its drawn edge on each side: 20 square becomes
        // 32.
        out.append({QStringLiteral("check"), l.check.adjusted(-6, -6, 6, 6)});
        if (!cell.iconName.isEmpty() && l.icon.width() > 0)
            out.append({cell.iconName, l.icon});
    }
    // Taken by value so widening a title icon's target leaves the layout untouched.
    for (AppGridCellPart b : l.buttons) {
        if (cell.look == AppGridCellLook::title)
            b.rect = b.rect.adjusted(-kQuickIconHit, -kQuickIconHit, kQuickIconHit, kQuickIconHit);
        out.append(b);
    }
    return out;
}

QString AppGridCellPainter::partAt(const AppGridCell &cell, const QRect &rect, bool rtl, const QPoint &pos)
{
    // The first containing part wins, in parts' order: check, mark, then buttons.
    for (const AppGridCellPart &p : parts(cell, rect, rtl))
        if (p.rect.contains(pos))
            return p.name;
    return {};
}

QRect AppGridCellPainter::textRect(const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font)
{
    return layOut(cell, rect, rtl, font).text;
}

bool AppGridCellPainter::textFits(const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font)
{
    const CellLayout l = layOut(cell, rect, rtl, font);
    // The check look's text is drawn in the smaller badge font, so it is measured in it.
    const QFont textFont = cell.look == AppGridCellLook::check ? badgeFont(font) : font;
    if (QFontMetrics(textFont).horizontalAdvance(cell.shownText()) > l.text.width())
        return false;
    // A label, when set, must also fit its own box for the whole cell to count as fitting.
    return cell.label.isEmpty() || QFontMetrics(labelFont(font)).horizontalAdvance(cell.label) <= l.label.width();
}

int AppGridCellPainter::neededWidth(const AppGridCell &cell, const QFont &font)
{
    const QFontMetrics fm(font);
    // Measured without a rect or direction: the width at which layOut would cut nothing.
    const int text = fm.horizontalAdvance(cell.shownText());
    int w = 0;
    switch (cell.look) {
    case AppGridCellLook::text:
        w = text + (hasIcon(cell) ? iconSize + kGap : 0);
        break;
    case AppGridCellLook::check:
        // Mirrors the check layout: box 20, spacer 8, badge at least 28, plus gap and 16 for a
        // mark.
        w = checkSize + 8 + std::max(28, QFontMetrics(badgeFont(font)).horizontalAdvance(cell.shownText()) + 2 * kBadgePad);
        if (!cell.iconName.isEmpty())
            w += kGap + 16;
        break;
    case AppGridCellLook::title:
        w = text + 4;
        if (!cell.label.isEmpty())
            w += kGap + kDot + 4 + std::min(QFontMetrics(labelFont(font)).horizontalAdvance(cell.label), labelMaxWidth);
        // Each quick icon counts its 16 plus two gaps and a 1 px divider, so three buttons need at
        // least 87.
        w = std::max<int>(w, int(cell.buttons.size()) * (quickIconSize + 2 * kGap + 1));
        break;
    case AppGridCellLook::chip:
        w = chipOwnWidth(cell, fm);
        break;
    case AppGridCellLook::actions:
        w = int(cell.buttons.size()) * actionSlot;
        break;
    }
    // Adds both paddings and one pixel: a 100 px text with no icon needs 113.
    return w + 2 * padding + 1;
}

void AppGridCellPainter::paint(QPainter *p, const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font,
                               const AppGridColors &colors, const QString &hoveredPart)
{
    const CellLayout l = layOut(cell, rect, rtl, font);
    // The caller's colour wins; otherwise the theme's text colour.
    const QColor textColor = cell.foreground.isValid() ? cell.foreground : colors.text;
    // Saved and restored around all drawing so font, pen, brush and antialiasing do not leak to
    // the caller.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setFont(font);
    // Every elided text goes through here: cut with an ellipsis at its box width and aligned to
    // the start edge.
    const auto drawText = [&](const QRect &r, const QString &text, const QFont &f, const QColor &c) {
        p->setFont(f);
        p->setPen(c);
        p->drawText(r, startAlign(rtl), QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
    };
    switch (cell.look) {
    case AppGridCellLook::text:
        // A QIcon takes precedence over a named kit icon.
        if (!cell.icon.isNull())
            cell.icon.paint(p, l.icon);
        else if (!cell.iconName.isEmpty())
            drawKitIcon(p, cell.iconName, l.icon, textColor);
        drawText(l.text, cell.shownText(), font, textColor);
        break;
    case AppGridCellLook::check: {
        drawCheck(p, l.check, cell.checked, colors);
        p->setPen(Qt::NoPen);
        p->setBrush(colors.surfaceVariant);
        p->drawRoundedRect(QRectF(l.badge), 8, 8);
        p->setFont(badgeFont(font));
        p->setPen(textColor);
        // The badge text is centred and not elided.
        p->drawText(l.badge, Qt::AlignCenter, cell.shownText());
        if (!cell.iconName.isEmpty() && l.icon.width() > 0)
            drawKitIcon(p, cell.iconName, l.icon, colors.primary);
        break;
    }
    case AppGridCellLook::title:
        drawText(l.text, cell.shownText(), font, textColor);
        if (!cell.label.isEmpty()) {
            p->setPen(Qt::NoPen);
            // The dot and the label share one colour, falling back to the placeholder colour.
            p->setBrush(cell.labelColor.isValid() ? cell.labelColor : colors.placeholder);
            p->drawEllipse(QRectF(l.dot));
            drawText(l.label, cell.label, labelFont(font), cell.labelColor.isValid() ? cell.labelColor : colors.placeholder);
        }
        // A divider exists only when the title has two or more buttons.
        if (!l.divider.isNull())
            p->fillRect(l.divider, colors.border);
        for (const AppGridCellPart &b : l.buttons)
            drawKitIcon(p, b.name, b.rect, colors.placeholder);
        break;
    case AppGridCellLook::chip: {
        // The chip's icon, text and fill all derive from the tint, falling back to the text
        // colour. The fill is the same hue at alpha 28.
        const QColor tint = cell.tint.isValid() ? cell.tint : textColor;
        QColor fill = tint;
        fill.setAlpha(28);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(l.chip), 8, 8);
        if (!cell.iconName.isEmpty())
            drawKitIcon(p, cell.iconName, l.icon, tint);
        drawText(l.text, cell.shownText(), font, tint);
        break;
    }
    case AppGridCellLook::actions:
        for (const AppGridCellPart &b : l.buttons) {
            if (b.name == hoveredPart) {
                p->setPen(QPen(colors.primary, 1.5));
                p->setBrush(Qt::NoBrush);
                const QPoint c = b.rect.center();
                // The hover ring is 27 px square with a 1.5 px pen, centred on the hovered slot.
                p->drawRoundedRect(QRectF(c.x() - 13.5, c.y() - 13.5, 27, 27), 8, 8);
            }
            // Danger buttons use the cell's tint when valid, else a fixed colour; every other
            // button uses the text colour.
            const QColor tint = isDangerButton(b.name) ? (cell.tint.isValid() ? cell.tint : QColor(0xF9, 0x21, 0x2E))
                                                        : textColor;
            // An 18 px icon centred in its slot, nudged one pixel right and down.
            const QRect icon(b.rect.center().x() - iconSize / 2 + 1, b.rect.center().y() - iconSize / 2 + 1, iconSize,
                             iconSize);
            drawKitIcon(p, b.name, icon, tint);
        }
        break;
    }
    p->restore();
}

} // namespace korvel
