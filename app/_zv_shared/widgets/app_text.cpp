/*
 * Sizes and paints a themed text widget by laying its text out itself. layoutText is the one
 * engine behind all of it: it breaks the text into lines at a width, applies the line limit and
 * the ellipsis, and returns the lines, their total height and the widest line. sizeHint,
 * minimumSizeHint, heightForWidth, lineCount, isElided and paintEvent all call it, and every
 * caller except sizeHint first takes the currency suffix's width off the width. Setters and theme,
 * font or direction changes go through refresh, which requests new geometry and a repaint.
 */
#include "_zv_shared/widgets/app_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_environment.h"

namespace korvel {

namespace {

// The width the text takes on one line as the line layout shapes it. Joined scripts (Persian)
// can come out wider than the sum of the glyph advances, and a box sized by that sum would make
// the layout wrap or cut its last word.
qreal shapedWidth(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setTextDirection(direction);
    layout.setTextOption(opt);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A very large line width keeps the whole text on one line, so the widest line is the
        // text's natural width.
        line.setLineWidth(1e6);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
}

} // namespace

AppText::AppText(const QString &text, Options options, QWidget *parent)
    : QWidget(parent), _text(text), _options(std::move(options))
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width is enabled unless the limit is exactly one line; having no limit (0) also
    // enables it.
    sp.setHeightForWidth(_options.maxLines.value_or(0) != 1);
    setSizePolicy(sp);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, &AppText::refresh);
}

// Each named form forces its role and clears isCurrency, overriding whatever the options passed
// in.
#define KORVEL_NAMED_TEXT(NAME)                                                          \
    AppText *AppText::NAME(const QString &text, Options o, QWidget *parent)              \
    {                                                                                    \
        o.type = AppTextEnum::NAME;                                                      \
        o.isCurrency = false;                                                            \
        return new AppText(text, std::move(o), parent);                                  \
    }
KORVEL_NAMED_TEXT(titleMedium)
KORVEL_NAMED_TEXT(titleSmall)
KORVEL_NAMED_TEXT(bodyMedium)
KORVEL_NAMED_TEXT(bodySmall)
KORVEL_NAMED_TEXT(labelLarge)
KORVEL_NAMED_TEXT(labelMedium)
KORVEL_NAMED_TEXT(labelSmall)
KORVEL_NAMED_TEXT(headlineSmall)
#undef KORVEL_NAMED_TEXT

AppText *AppText::titleLarge(const QString &text, Options o, QWidget *parent)
{
    o.type = AppTextEnum::titleLarge;
    o.isCurrency = false;
    if (!o.textAlign)
        o.textAlign = Qt::AlignHCenter;
    return new AppText(text, std::move(o), parent);
}

void AppText::setText(const QString &text)
{
    // Unchanged text skips the relayout and repaint.
    if (text == _text)
        return;
    _text = text;
    refresh();
}

void AppText::setStyle(const TextStyle &style)
{
    _options.style = style;
    refresh();
}

void AppText::setType(AppTextEnum type)
{
    _options.type = type;
    refresh();
}

void AppText::setCurrency(bool isCurrency)
{
    _options.isCurrency = isCurrency;
    refresh();
}

void AppText::refresh()
{
    updateGeometry();
    update();
}

TextStyle AppText::resolvedStyle() const
{
    if (_options.style)
        return *_options.style;
    // With neither an explicit style nor a type, the style falls back to titleSmall.
    return appTheme().textStyle(_options.type.value_or(AppTextEnum::titleSmall));
}

Qt::Alignment AppText::alignment() const
{
    // AlignLeading becomes right in right to left through visualAlignment in paintEvent.
    return _options.textAlign.value_or(Qt::AlignLeading);
}

QFont AppText::textFont() const
{
    return resolvedStyle().font(appTheme().appFont());
}

QString AppText::currencySuffix() const
{
    if (!_options.isCurrency)
        return {};
    // The leading blank separates the amount from the currency name.
    return QStringLiteral(" ") + KitEnvironment::currencyName();
}

QString AppText::displayedText() const
{
    return _text + currencySuffix();
}

AppText::Laid AppText::layoutText(int width) const
{
    Laid out;
    const QFont f = textFont();
    const QFontMetricsF fm(f);
    const TextStyle style = resolvedStyle();
    // For example, a font height of 17 with a line height of 1.5 gives ceil(25.5) = 26 pixels per
    // line.
    const qreal lineH = style.lineHeight ? std::ceil(fm.height() * *style.lineHeight) : std::ceil(fm.height());
    const Overflow overflow = _options.overflow.value_or(style.ellipsis ? Overflow::ellipsis : Overflow::clip);
    const int maxLines = _options.maxLines.value_or(0);
    // Callers subtract the suffix width, so a width that ends up zero or negative is raised to 1
    // and the layout still runs.
    const qreal avail = std::max<qreal>(1, width);

    // Only _text is laid out; the suffix is drawn separately by paintEvent.
    QTextLayout layout(_text, f);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setTextDirection(layoutDirection());
    layout.setTextOption(opt);
    layout.beginLayout();
    int drawn = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(avail);
        // With maxLines 0 no line is ever the last, so every line is produced.
        const bool last = maxLines > 0 && drawn + 1 == maxLines;
        const int start = line.textStart();
        QString piece = _text.mid(start, line.textLength());
        // When text remains past the last allowed line, ellipsis mode elides all of the remaining
        // text, with whitespace collapsed, to one line. Clip mode keeps the line as it is. Either
        // way the result counts as elided.
        if (last && start + line.textLength() < _text.size()) {
            // More text than lines: the last line carries the rest, cut to fit.
            const QString rest = _text.mid(start).simplified();
            piece = overflow == Overflow::ellipsis ? fm.elidedText(rest, Qt::ElideRight, avail) : piece;
            out.elided = true;
        } else if (overflow == Overflow::ellipsis && line.naturalTextWidth() > avail + 0.5) {
            piece = fm.elidedText(piece, Qt::ElideRight, avail);
            out.elided = true;
        }
        // Trimming drops the whitespace left at wrap points.
        piece = piece.trimmed();
        out.lines << piece;
        // The widest line is capped at the available width.
        out.widest = std::max(out.widest, std::min<qreal>(fm.horizontalAdvance(piece), avail));
        ++drawn;
        if (last)
            break;
    }
    layout.endLayout();
    // Empty text still yields one empty line, so its height is one line.
    if (out.lines.isEmpty())
        out.lines << QString();
    // For example, three lines of 26 pixels give a height of 78.
    out.height = int(lineH * out.lines.size());
    return out;
}

int AppText::lineCountAt(int width) const
{
    return layoutText(width).lines.size();
}

int AppText::lineCount() const
{
    const QFontMetricsF fm(textFont());
    const int currW = int(std::ceil(fm.horizontalAdvance(currencySuffix())));
    return layoutText(width() - currW).lines.size();
}

bool AppText::isElided() const
{
    const QFontMetricsF fm(textFont());
    const int currW = int(std::ceil(fm.horizontalAdvance(currencySuffix())));
    return layoutText(width() - currW).elided;
}

QSize AppText::sizeHint() const
{
    const QFont f = textFont();
    const QFontMetricsF fm(f);
    // The larger of the advance sum and the shaped width, so joined scripts are not cut.
    const qreal textW = std::max(fm.horizontalAdvance(_text), shapedWidth(_text, f, layoutDirection()));
    const int w = int(std::ceil(textW + fm.horizontalAdvance(currencySuffix()))) + 1;
    // Once placed, the height is the one the text needs at the width it was given.
    return {w, heightForWidth(width() > 0 && hasHeightForWidth() ? std::min(width(), w) : w)};
}

QSize AppText::minimumSizeHint() const
{
    const QFontMetricsF fm(textFont());
    const TextStyle style = resolvedStyle();
    // Clip and ellipsis can shrink down to just "…" plus the suffix; visible overflow needs the
    // full preferred width.
    const bool cuts = _options.overflow.value_or(style.ellipsis ? Overflow::ellipsis : Overflow::clip)
                      != Overflow::visible;
    const int w = cuts ? int(std::ceil(fm.horizontalAdvance(QStringLiteral("…"))
                                       + fm.horizontalAdvance(currencySuffix())))
                       : sizeHint().width();
    const qreal lineH = style.lineHeight ? fm.height() * *style.lineHeight : fm.height();
    // A text with a line limit never gets less room than its limit needs when it is that long.
    const int lines = _options.maxLines && width() > 0 ? std::min(*_options.maxLines, lineCount()) : 1;
    return {w, int(std::ceil(lineH)) * std::max(1, lines)};
}

int AppText::heightForWidth(int width) const
{
    // Layouts ask with their own width; a capped text never gets more than its cap.
    width = std::min(width, maximumWidth());
    const QFontMetricsF fm(textFont());
    const int currW = int(std::ceil(fm.horizontalAdvance(currencySuffix())));
    return layoutText(width - currW).height;
}

void AppText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont f = textFont();
    p.setFont(f);
    const QFontMetricsF fm(f);
    const TextStyle style = resolvedStyle();
    QColor color = style.color.isValid() ? style.color : palette().color(QPalette::WindowText);
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.5);
    p.setPen(color);

    const QString suffix = currencySuffix();
    const qreal currW = std::ceil(fm.horizontalAdvance(suffix));
    const Laid laid = layoutText(int(width() - currW));
    // The per-line height is recovered from the laid-out total.
    const qreal lineH = laid.lines.isEmpty() ? 0 : qreal(laid.height) / laid.lines.size();
    // With a suffix, the text block is only as wide as its widest line plus 1, so the name follows
    // the text. For example, widest 80.3, width 200 and suffix 40 give min(82, 160) = 82 and a row
    // of 122.
    const qreal blockW = suffix.isEmpty() ? width() : std::min(std::ceil(laid.widest) + 1, width() - currW);
    const qreal rowW = blockW + currW;
    const Qt::Alignment visual = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x0 = 0;
    // Right alignment then starts the row at 200 - 122 = 78; centring starts it at 39.
    if (visual & Qt::AlignRight)
        x0 = width() - rowW;
    else if (visual & Qt::AlignHCenter)
        x0 = (width() - rowW) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The block is centred vertically when the widget is taller than the text.
    const qreal top = std::max<qreal>(0, (height() - laid.height) / 2.0);
    // In right to left the suffix comes first on the left, and the text block starts after it.
    const QRectF block(rtl ? x0 + currW : x0, top, blockW, laid.height);
    // Each line is drawn on its own row with the row's horizontal alignment.
    const int lineFlags = int(Qt::TextSingleLine | Qt::AlignVCenter | (visual & Qt::AlignHorizontal_Mask));
    for (int i = 0; i < laid.lines.size(); ++i)
        p.drawText(QRectF(block.x(), block.y() + i * lineH, block.width(), lineH), lineFlags, laid.lines[i]);
    if (!suffix.isEmpty()) {
        const QRectF cur(rtl ? x0 : x0 + blockW, top, currW, lineH);
        // The leading blank stays: it is the gap between the amount and the name.
        p.drawText(cur, int(Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeading), suffix);
    }
}

void AppText::resizeEvent(QResizeEvent *)
{
    // A limited text's minimum height follows the lines it takes at its width.
    if (hasHeightForWidth()) {
        // Geometry is requested again only when the count changes, not on every resize.
        const int lines = lineCount();
        if (lines != _lastLines) {
            _lastLines = lines;
            updateGeometry();
        }
    }
}

void AppText::changeEvent(QEvent *e)
{
    // Font and direction both change the measured widths, so both trigger a relayout.
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange)
        refresh();
    QWidget::changeEvent(e);
}

} // namespace korvel
