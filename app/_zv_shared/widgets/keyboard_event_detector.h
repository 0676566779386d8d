#pragma once
// Binds the application's hot keys to a screen's actions while that screen is the one in front.
// Each detector owns its own shortcuts, bound to its window (never system-wide): a screen that is
// hidden (covered in the page stack) does not react, a key does nothing while a sheet, dialog or
// popup menu is open over the screen, and removing one screen leaves the same key working on the
// screens that remain.
#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>

class QShortcut;

namespace korvel {

class KeyboardEventDetector : public QWidget {
    Q_OBJECT
public:
    using HotKeys = QList<QPair<QString, std::function<void()>>>;
    // hotKeys in order: hot-key id (as in the hot-key table) to action. Ids the table does not
    // hold bind nothing.
    KeyboardEventDetector(QWidget *child, HotKeys hotKeys, QWidget *parent = nullptr);

    // The ids that are bound now.
    QStringList boundIds() const;
    // Whether a sheet, dialog or popup menu is open over this screen.
    bool isAnyDialogOpen() const;
    QWidget *child() const { return _child; }

signals:
    // A bound key was pressed and its action ran.
    void hotKeyTriggered(const QString &id);

private:
    QWidget *_child;
    HotKeys _hotKeys;
    QList<QPair<QString, QShortcut *>> _shortcuts;
};

} // namespace korvel
