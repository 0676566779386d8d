/*
 * Holds two helpers. TapFieldFrame is the base of click-to-open fields: it paints a fixed-height
 * rounded box and turns a left click released inside it, or Return/Enter, into openFromTap.
 * Subclasses supply openFromTap and showsError. Focus changes trigger a repaint so the border
 * colour follows. RangeSheetBody is used in a fixed order: the constructor builds a scroll area
 * holding a titled column, the caller adds rows to `column`, and finish seals the column and
 * returns the scroll area.
 */
#include "_zv_shared/widgets/tap_field_frame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"

namespace korvel {

TapFieldFrame::TapFieldFrame(QWidget *parent) : QWidget(parent)
{
    // Taking focus by both Tab and click is what lets Enter reach keyPressEvent and lets the focus
    // border show.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QColor TapFieldFrame::restingBorderColor() const { return appTheme().colors().borderColor; }

void TapFieldFrame::paintEvent(QPaintEvent *)
{
    const AppTheme &t = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = restingBorderColor();
    // An error colour wins over the focus colour, and focus wins over the resting colour.
    if (showsError()) {
        const QColor custom = errorBorderColor();
        border = custom.isValid() ? custom : t.colors().errorColor;
    } else if (hasFocus()) {
        border = t.colors().primaryColor;
    }
    QPainterPath path;
    // The half-pixel inset centres the 1 px pen on whole pixels. The height is fieldHeight, not
    // the widget's height, so a taller widget still draws a 52 px box at its top.
    path.addRoundedRect(QRectF(0.5, 0.5, width() - 1, fieldHeight - 1), cornerRadius, cornerRadius);
    p.fillPath(path, t.inputFillColor());
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

void TapFieldFrame::mouseReleaseEvent(QMouseEvent *e)
{
    // Requiring the release inside the rect means a press dragged out of the field opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        openFromTap();
}

void TapFieldFrame::keyPressEvent(QKeyEvent *e)
{
    if (isEnterKey(e->key())) {
        openFromTap();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TapFieldFrame::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Repaint so the border switches between the focus colour and the other colours.
    update();
}

void TapFieldFrame::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

RangeSheetBody::RangeSheetBody(QWidget *parent, const QString &objectName, const QString &title)
{
    scroll = new AppScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    content = new QWidget(scroll);
    content->setObjectName(objectName);
    column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(AppText::titleLarge(title, {}, content));
}

QWidget *RangeSheetBody::finish()
{
    // The stretch goes last so the rows stay packed at the top; rows added after finish would sit
    // below the stretch.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

} // namespace korvel
