/*
 * Handles hot keys through an application-wide event filter on key events aimed at the bound
 * window or the windows it owns. Combinations are stored as their combined int after every
 * modifier other than Shift, Control, Alt and Meta is dropped. A press calls the down handler and
 * records the bare key, and the matching release calls an up handler found by that key alone.
 */
#include "hot_keys_plugin.h"

#include <QApplication>
#include <QKeyEvent>

namespace korvel::runner {

namespace {
constexpr Qt::KeyboardModifiers kRelevantModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

HotKeysPlugin::HotKeysPlugin(QWidget *window, QObject *parent) : QObject(parent), _window(window)
{
    qApp->installEventFilter(this);
}

HotKeysPlugin::~HotKeysPlugin()
{
    // qApp may already be gone when the plugin is destroyed after the application object.
    if (qApp)
        qApp->removeEventFilter(this);
}

QKeyCombination HotKeysPlugin::normalized(QKeyCombination keys)
{
    return QKeyCombination(keys.keyboardModifiers() & kRelevantModifiers, keys.key());
}

void HotKeysPlugin::registerHotKey(QKeyCombination keys, std::function<void()> onKeyDown,
                                   std::function<void()> onKeyUp)
{
    // Registering the same combination again replaces both of its handlers.
    _handlers.insert(normalized(keys).toCombined(), {std::move(onKeyDown), std::move(onKeyUp)});
}

void HotKeysPlugin::unregisterHotKey(QKeyCombination keys)
{
    _handlers.remove(normalized(keys).toCombined());
}

void HotKeysPlugin::unregisterAll()
{
    _handlers.clear();
    // Clearing the pressed keys means a key held down during this call is released without calling
    // any handler.
    _pressedKeys.clear();
}

bool HotKeysPlugin::isRegistered(QKeyCombination keys) const
{
    return _handlers.contains(normalized(keys).toCombined());
}

bool HotKeysPlugin::belongsToWindow(QObject *target) const
{
    if (!_window || !target->isWidgetType())
        return false;
    // The main window and the dialogs and popups it owns.
    for (QWidget *w = static_cast<QWidget *>(target)->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == _window)
            return true;
    }
    return false;
}

bool HotKeysPlugin::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        || _handlers.isEmpty() || !belongsToWindow(watched))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const auto combo = QKeyCombination(key->modifiers() & kRelevantModifiers, Qt::Key(key->key()));
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no widget shortcut takes it before the key press reaches us.
        if (_handlers.contains(combo.toCombined()))
            event->accept();
        // Returning false lets the override event go on; accepting it makes Qt deliver the key as
        // a plain press, which this filter then sees.
        return false;
    }
    if (type == QEvent::KeyPress) {
        const auto it = _handlers.constFind(combo.toCombined());
        if (it == _handlers.constEnd())
            return false;
        // Auto-repeat presses of a registered combination are swallowed without calling down
        // again.
        if (!key->isAutoRepeat()) {
            _pressedKeys.insert(key->key());
            if (const auto down = it->down)
                down();
        }
        return true;
    }
    // Key release: the modifiers may already be up, so match the key that went down.
    if (key->isAutoRepeat() || !_pressedKeys.remove(key->key()))
        return false;
    // Hash order is unspecified, so when several combinations share this key, the first one found
    // with an up handler runs. The release is consumed even when none of them has one.
    for (auto it = _handlers.constBegin(); it != _handlers.constEnd(); ++it) {
        if (QKeyCombination::fromCombined(it.key()).key() == key->key() && it->up) {
            const auto up = it->up;
            up();
            break;
        }
    }
    return true;
}

} // namespace korvel::runner
