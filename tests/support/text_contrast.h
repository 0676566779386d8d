#pragma once
// Whether the texts of a rendered window can be read: each text on show is measured against the
// pixels actually painted behind it (the commonest colour in its box, which is the background a
// few glyphs stand on), with the WCAG ratio: 4.5:1 for body text, 3:1 for large text (24 px, or
// 19 px bold). Only for the app module's tests (widgets).
#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <cmath>

#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "support/visible_text.h"

namespace korvel::test {

inline double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The colour of ink over a background, its alpha applied.
inline QColor over(const QColor &ink, const QColor &background)
{
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + background.redF() * (1 - a)),
                            float(ink.greenF() * a + background.greenF() * (1 - a)),
                            float(ink.blueF() * a + background.blueF() * (1 - a)));
}

// The commonest colour of the pixels of image inside rect.
inline QColor commonestColour(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    const QRect r = rect & image.rect();
    QRgb best = 0;
    int bestCount = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb px = image.pixel(x, y) | 0xFF000000u;
            const int n = ++counts[px];
            if (n > bestCount) {
                bestCount = n;
                best = px;
            }
        }
    return QColor::fromRgb(best);
}

struct TextOnShow {
    QString text;
    QColor ink;
    int pixelSize = 14;
    int weight = 400;
};

// The ink and size a text widget draws its text with; none for a widget that shows no text.
inline std::optional<TextOnShow> textOf(const QWidget *w)
{
    if (!w->isEnabled())
        return std::nullopt; // disabled controls are exempt
    TextOnShow t;
    const QFont font = w->font();
    t.pixelSize = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 4 / 3);
    t.weight = font.weight();
    if (auto *a = qobject_cast<const AppText *>(w)) {
        t.text = a->displayedText();
        const TextStyle s = a->resolvedStyle();
        t.ink = s.color.isValid() ? s.color : w->palette().color(QPalette::WindowText);
        if (s.pixelSize)
            t.pixelSize = *s.pixelSize;
        if (s.weight)
            t.weight = *s.weight;
    } else if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (!l->pixmap().isNull())
            return std::nullopt;
        t.text = l->text();
        t.ink = l->palette().color(l->foregroundRole());
    } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        t.text = e->text();
        t.ink = e->palette().color(QPalette::Text);
    } else if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        t.text = b->text();
        t.ink = b->palette().color(QPalette::ButtonText);
    } else {
        return std::nullopt;
    }
    if (t.text.trimmed().isEmpty())
        return std::nullopt;
    return t;
}

// The texts on show under root (rendered as `shot`, root's own grab) whose contrast with what is
// painted behind them is below the WCAG minimum, each with its figures.
inline QStringList lowContrastTexts(const QWidget *root, const QImage &shot)
{
    QStringList out;
    const double scale = shot.devicePixelRatio();
    // What an open sheet or dialog covers is not on show; its own texts are.
    const QList<ModalRoute *> routes = ModalRoute::openRoutes(root);
    const ModalRoute *top = routes.isEmpty() ? nullptr : routes.last();
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!isOnShow(w, root) || (top && !top->isAncestorOf(w)))
            continue;
        // A button that draws its label with a kit text is measured through that text.
        if (qobject_cast<const QAbstractButton *>(w) && w->findChild<AppText *>())
            continue;
        const std::optional<TextOnShow> t = textOf(w);
        if (!t)
            continue;
        const QRect shown = shownPart(w, root).translated(w->mapTo(root, QPoint(0, 0)));
        const QRect px(QPoint(int(shown.left() * scale), int(shown.top() * scale)),
                       QSize(int(shown.width() * scale), int(shown.height() * scale)));
        if (px.isEmpty())
            continue;
        const QColor background = commonestColour(shot, px);
        const QColor ink = over(t->ink, background);
        const bool large = t->pixelSize >= 24 || (t->pixelSize >= 19 && t->weight >= 700);
        const double needed = large ? 3.0 : 4.5;
        const double ratio = contrastRatio(ink, background);
        if (ratio + 1e-6 < needed)
            out << QStringLiteral("\"%1\" (%2): %3:1 < %4:1, ink %5 on %6")
                       .arg(t->text.left(40), QString::fromLatin1(w->metaObject()->className()))
                       .arg(ratio, 0, 'f', 2)
                       .arg(needed, 0, 'f', 1)
                       .arg(ink.name(), background.name());
    }
    return out;
}

} // namespace korvel::test
