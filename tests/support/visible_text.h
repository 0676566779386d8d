#pragma once
// What a user sees of a window, for the tests that render screens: the texts on show, the ones
// the window cuts (a text needing more room than its widget or its ancestors give it) and where
// widgets sit along the reading direction. Only for the app module's tests (widgets).
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "_zv_shared/widgets/app_text.h"

namespace korvel::test {

// The part of w's rectangle (in w's own coordinates) that its ancestors up to root leave on show.
inline QRect shownPart(const QWidget *w, const QWidget *root)
{
    QRect shown = w->rect();
    QPoint offset(0, 0); // w's origin in the current ancestor's coordinates
    for (const QWidget *p = w; p && p != root; p = p->parentWidget()) {
        offset += p->pos();
        const QWidget *parent = p->parentWidget();
        if (!parent)
            break;
        shown &= parent->rect().translated(-offset);
    }
    return shown;
}

// Whether `parent` is the viewport of a scroll area: what it clips is scrolled, not cut.
inline bool isScrollViewport(const QWidget *parent)
{
    const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// Like shownPart, but only up to the first scroll area's viewport: the part of w that scrolling
// could bring on show.
inline QRect reachablePart(const QWidget *w, const QWidget *root)
{
    QRect shown = w->rect();
    QPoint offset(0, 0);
    for (const QWidget *p = w; p && p != root; p = p->parentWidget()) {
        offset += p->pos();
        const QWidget *parent = p->parentWidget();
        if (!parent)
            break;
        if (isScrollViewport(parent))
            break; // scrolling brings any part of the content into the viewport
        shown &= parent->rect().translated(-offset);
    }
    return shown;
}

// Whether w is on show inside root: visible, with room, and not wholly scrolled or pushed out of
// its ancestors up to root.
inline bool isOnShow(const QWidget *w, const QWidget *root)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0 && !shownPart(w, root).isEmpty();
}

// Every text on show under root, in widget order: texts, labels, buttons, field contents and hints.
inline QStringList shownTexts(const QWidget *root)
{
    QStringList out;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!isOnShow(w, root))
            continue;
        if (auto *t = qobject_cast<const AppText *>(w))
            out << t->displayedText();
        else if (auto *l = qobject_cast<const QLabel *>(w))
            out << l->text();
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            out << b->text();
        else if (auto *e = qobject_cast<const QLineEdit *>(w))
            out << e->text() << e->placeholderText();
    }
    out.removeAll(QString());
    return out;
}

// The texts of `expected` that no text on show under root contains.
inline QStringList missingTexts(const QWidget *root, const QStringList &expected)
{
    const QStringList shown = shownTexts(root);
    QStringList missing;
    for (const QString &text : expected) {
        const bool found = std::any_of(shown.begin(), shown.end(), [&](const QString &s) { return s.contains(text); });
        if (!found)
            missing << text;
    }
    return missing;
}

// The texts on show under root that do not fit: cut by their own widget (an ellipsis, a missing
// line) or by an ancestor. `mayCut` lists the widgets meant to cut their text.
inline QStringList cutTexts(const QWidget *root, const QSet<const QWidget *> &mayCut = {})
{
    QStringList out;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (mayCut.contains(w) || !isOnShow(w, root))
            continue;
        QString text;
        QSize needed;
        if (auto *t = qobject_cast<const AppText *>(w)) {
            text = t->displayedText();
            if (text.isEmpty())
                continue;
            if (t->isElided()) {
                out << QStringLiteral("%1: ends in an ellipsis at width %2").arg(text).arg(w->width());
                continue;
            }
            needed = QSize(0, t->heightForWidth(w->width()));
        } else if (auto *l = qobject_cast<const QLabel *>(w)) {
            text = l->text();
            if (text.isEmpty() || !l->pixmap().isNull())
                continue;
            needed = l->wordWrap() ? QSize(0, l->heightForWidth(w->width())) : l->minimumSizeHint();
        } else {
            continue;
        }
        if (needed.width() > w->width() || needed.height() > w->height()) {
            out << QStringLiteral("%1: needs %2x%3, has %4x%5")
                       .arg(text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(w->width())
                       .arg(w->height());
            continue;
        }
        // Its own box fits; the ancestors must show all of it (a text pushed past the window's
        // edge or out of a too small row is cut as well). A text half scrolled out of a scroll
        // area is not cut: scrolling shows the rest.
        if (reachablePart(w, root) != w->rect())
            out << QStringLiteral("%1: cut by its container").arg(text);
    }
    return out;
}

// x of a widget's centre in root's coordinates.
inline int centreXIn(const QWidget *w, const QWidget *root)
{
    return w->mapTo(root, w->rect().center()).x();
}

} // namespace korvel::test
