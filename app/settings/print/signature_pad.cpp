/*
 * Draws the user's strokes into an offscreen transparent image at device-pixel resolution and
 * paints that image over a dashed frame. Press, move and release each add a segment through
 * strokeTo. resizeEvent grows the image and then draws any picture waiting in _initial, which is
 * held until the pad has a size. image() cuts the drawing to the bounds of its ink for saving.
 */
#include "settings/print/signature_pad.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

SignaturePad::SignaturePad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signaturePad"));
    setFixedHeight(padHeight);
    setMinimumWidth(200);
    setCursor(Qt::CrossCursor);
    // With static contents, a resize only repaints the newly shown area.
    setAttribute(Qt::WA_StaticContents);
}

void SignaturePad::ensureCanvas()
{
    const qreal dpr = devicePixelRatioF();
    // The canvas is sized in device pixels; for example, a 400×350 pad at ratio 2 wants 800×700.
    const QSize wanted = (QSizeF(size()) * dpr).toSize();
    if (_canvas.size() == wanted || wanted.isEmpty())
        return;
    // Growing keeps what was drawn; the pad never shrinks its picture below the drawing.
    QImage grown(wanted.expandedTo(_canvas.size()), QImage::Format_ARGB32_Premultiplied);
    grown.setDevicePixelRatio(dpr);
    grown.fill(Qt::transparent);
    if (!_canvas.isNull()) {
        QPainter p(&grown);
        p.drawImage(QPoint(0, 0), _canvas);
    }
    _canvas = grown;
}

void SignaturePad::resizeEvent(QResizeEvent *)
{
    ensureCanvas();
    drawInitial();
}

void SignaturePad::setInitialImage(const QImage &image)
{
    // clear() marks the pad modified and emits changed. The flag is then reset so a loaded picture
    // does not count as an edit, and a non-null picture counts as ink.
    clear();
    _modified = false;
    _initial = image;
    _empty = image.isNull();
    // Drawing is put off until the pad is visible and has a size; resizeEvent does it then.
    if (!size().isEmpty() && testAttribute(Qt::WA_WState_Visible))
        drawInitial();
}

void SignaturePad::drawInitial()
{
    if (_initial.isNull() || size().isEmpty())
        return;
    ensureCanvas();
    // The picture is only scaled down, keeping its ratio, to fit 90% of each side, and then
    // centred. For example, 1000×200 in a 500×350 pad is fitted to 450×315 and drawn at 450×90;
    // smaller pictures keep their size.
    const QSizeF area = QSizeF(size()) * 0.9;
    QSizeF drawn = QSizeF(_initial.size());
    if (drawn.width() > area.width() || drawn.height() > area.height())
        drawn.scale(area, Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    QPainter p(&_canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, _initial);
    // Cleared after drawing so that later resizes do not paint it again over the user's strokes.
    _initial = QImage();
    update();
}

void SignaturePad::clear()
{
    _canvas.fill(Qt::transparent);
    _initial = QImage();
    _empty = true;
    _drawing = false;
    _modified = true;
    update();
    emit changed();
}

void SignaturePad::strokeTo(const QPointF &point)
{
    ensureCanvas();
    QPainter p(&_canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(penColor(), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (point == _last)
        p.drawPoint(point); // a tap leaves a dot
    else
        p.drawLine(_last, point);
    _last = point;
    _modified = true;
    // changed fires only on the first ink after the pad was empty, not on every stroke.
    if (_empty) {
        _empty = false;
        emit changed();
    }
    update();
}

void SignaturePad::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    _drawing = true;
    // _last is set to the press point, so the first call in strokeTo draws a dot.
    _last = e->position();
    strokeTo(e->position());
}

void SignaturePad::mouseMoveEvent(QMouseEvent *e)
{
    if (_drawing && (e->buttons() & Qt::LeftButton))
        strokeTo(e->position());
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && _drawing) {
        strokeTo(e->position());
        _drawing = false;
    }
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The page's own background shows through; a dashed frame marks where to sign.
    QPen frame(appTheme().dividerColor(), 1.5, Qt::DashLine);
    p.setPen(frame);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    if (!_canvas.isNull())
        p.drawImage(QPoint(0, 0), _canvas);
}

QImage SignaturePad::image() const
{
    if (_empty || _canvas.isNull())
        return {};
    // The ink's bounds, found by alpha.
    int left = _canvas.width(), top = _canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < _canvas.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(_canvas.constScanLine(y));
        for (int x = 0; x < _canvas.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    const int margin = 8;
    // Adds 8 device pixels of margin on each side, clipped to the canvas, so ink starting at x=3
    // gives a cut starting at 0 rather than -5.
    QRect ink = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin);
    QImage out = _canvas.copy(ink.intersected(_canvas.rect())).convertToFormat(QImage::Format_ARGB32);
    // A ratio of 1 makes the saved picture's size equal to its pixel size.
    out.setDevicePixelRatio(1);
    return out;
}

} // namespace korvel
