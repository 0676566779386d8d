/*
 * Wraps a screen in a margin-free layout and creates one window-scoped, non-repeating shortcut for
 * each hot-key id the table resolves. The detector owns these shortcuts, so they go with it. An
 * activation is ignored while a popup, another modal window or a modal route is open; otherwise
 * the action runs and hotKeyTriggered reports its id.
 */
#include "_zv_shared/widgets/keyboard_event_detector.h"

#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>

#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/modal_route.h"

namespace korvel {

KeyboardEventDetector::KeyboardEventDetector(QWidget *child, HotKeys hotKeys, QWidget *parent)
    : QWidget(parent), _child(child), _hotKeys(std::move(hotKeys))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (child)
        l->addWidget(child);
    for (const auto &[id, action] : _hotKeys) {
        const auto combination = KitEnvironment::hotKey(id);
        if (!combination)
            continue;
        // Window scope: the key acts only while this detector is visible in the active window,
        // which a page covered in the stack is not.
        auto *shortcut = new QShortcut(QKeySequence(*combination), this);
        shortcut->setContext(Qt::WindowShortcut);
        // With auto-repeat off, holding the key runs the action once.
        shortcut->setAutoRepeat(false);
        const QString boundId = id;
        const auto run = action;
        connect(shortcut, &QShortcut::activated, this, [this, boundId, run] {
            if (isAnyDialogOpen() || !run)
                return;
            run();
            emit hotKeyTriggered(boundId);
        });
        _shortcuts.append({id, shortcut});
    }
}

QStringList KeyboardEventDetector::boundIds() const
{
    QStringList ids;
    for (const auto &[id, s] : _shortcuts)
        ids << id;
    return ids;
}

bool KeyboardEventDetector::isAnyDialogOpen() const
{
    if (QApplication::activePopupWidget())
        return true;
    // The detector's own window being modal does not count, so a screen inside a modal dialog
    // still gets its keys.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window())
        return true;
    return ModalRoute::isAnyOpen(this);
}

} // namespace korvel
