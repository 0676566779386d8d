/*
 * Paints the two kinds of selectable button used on the settings sheets, each holding a selected
 * flag that only setSelected changes and that triggers a repaint. A click never toggles the flag
 * by itself: it only runs the optional tap callback, so the caller has to move the highlight. Both
 * buttons measure and draw their text in the theme's titleSmall font built by choiceFont, and both
 * mirror their layout when the widget's direction is right-to-left.
 */
#include "settings/sheets/option_card.h"

#include <QPainter>
#include <QPainterPath>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

namespace {

// Starts from the widget's own font and overrides only the size and family that the theme's
// titleSmall style sets. The weight always comes from the caller, for example 600 for a selected
// card and 500 otherwise.
QFont choiceFont(const QWidget *w, int weight)
{
    QFont f = w->font();
    const TextStyle st = appTheme().textStyle(AppTextEnum::titleSmall);
    if (st.pixelSize)
        f.setPixelSize(*st.pixelSize);
    if (st.fontFamily)
        f.setFamily(*st.fontFamily);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Draws a tick as two strokes through three points given as fractions of the box, so it scales
// with the box. For the 18×18 box that CheckChoice passes, the corner point lands about 7.6 px
// across and 13.7 px down from the box's top-left.
void drawCheck(QPainter &p, QRectF box, QColor color)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.76);
    path.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.28);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

OptionCard::OptionCard(const QString &label, std::function<void()> onTap, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With an empty onTap, clicked stays unconnected.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void OptionCard::setSelected(bool selected)
{
    _selected = selected;
    update();
}

QSize OptionCard::sizeHint() const
{
    // Measured at the unselected weight 500. The 64 px added to the text width holds the radio dot
    // and the margins; the height is always 52.
    const QFontMetrics fm(choiceFont(this, 500));
    return {fm.horizontalAdvance(text()) + 64, 52};
}

QSize OptionCard::minimumSizeHint() const
{
    return {120, 52};
}

void OptionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BaseTheme b = baseTheme();
    // The 2 px pen is centred on the outline, so insetting by 1 px keeps the outer half of the
    // border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor tint = b.primaryColor;
    // The tint is stronger on dark looks (alpha 0.18) than on light ones (0.08).
    tint.setAlphaF(b.isLight ? 0.08 : 0.18);
    p.setPen(QPen(_selected ? b.primaryColor : appTheme().outlinedSideColor(), 2));
    p.setBrush(_selected ? tint : QColor(Qt::transparent));
    p.drawRoundedRect(r, 12, 12);
    // radio dot at the start side
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The dot's centre sits 24 px in from the start edge: the left edge in left-to-right, the
    // right edge in right-to-left.
    const qreal cx = rtl ? r.right() - 24 : r.left() + 24;
    const QPointF c(cx, r.center().y());
    p.setPen(QPen(_selected ? b.primaryColor : b.greySwatch[400], 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 8, 8);
    if (_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(b.primaryColor);
        p.drawEllipse(c, 4, 4);
    }
    p.setFont(choiceFont(this, _selected ? 600 : 500));
    p.setPen(b.textPrimaryColor);
    // The text box is 56 px narrower than the card. In left-to-right it starts 44 px in, past the
    // dot's ring, which ends at 32. In right-to-left it starts 12 px in, so it ends 44 px before
    // the right edge. For a 200 px card the box is 142 px wide, and longer text is elided to fit.
    const QRectF textBox = rtl ? QRectF(r.left() + 12, r.top(), r.width() - 56, r.height())
                               : QRectF(r.left() + 44, r.top(), r.width() - 56, r.height());
    // Absolute: the box is already placed on the reading side.
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

CheckChoice::CheckChoice(const QString &label, std::function<void()> onTap, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void CheckChoice::setSelected(bool selected)
{
    _selected = selected;
    update();
}

QSize CheckChoice::sizeHint() const
{
    const QFontMetrics fm(choiceFont(this, 600));
    return {fm.horizontalAdvance(text()) + 60, 48};
}

void CheckChoice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BaseTheme b = baseTheme();
    // Inset by 2 px on each side so the selected tint stays clear of the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (_selected) {
        QColor tint = b.primaryColor;
        tint.setAlphaF(b.isLight ? 0.12 : 0.22);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(r, 10, 10);
    }
    p.setFont(choiceFont(this, 600));
    const QFontMetrics fm = p.fontMetrics();
    const int textW = fm.horizontalAdvance(text());
    // The 18 px check plus an 8 px gap add 26 px, and the whole group is centred. For example, 100
    // px of selected text gives a total of 126, starting 63 px left of the centre.
    const int total = textW + (_selected ? 26 : 0);
    const qreal x0 = r.center().x() - total / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal textX = x0;
    if (_selected) {
        // In right-to-left the check follows the text at x0 + textW + 8 and the text stays at x0.
        // In left-to-right the check takes x0 and the text moves 26 px right.
        const QRectF check(rtl ? x0 + textW + 8 : x0, r.center().y() - 9, 18, 18);
        drawCheck(p, check, b.primaryColor);
        if (!rtl)
            textX = x0 + 26;
    }
    p.setPen(_selected ? b.primaryColor : b.textPrimaryColor);
    // The box is already placed for the reading direction, so absolute left alignment keeps Qt
    // from mirroring the text inside it.
    p.drawText(QRectF(textX, r.top(), textW + 2, r.height()), Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft,
               text());
}

} // namespace korvel
