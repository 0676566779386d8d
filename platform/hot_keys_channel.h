#pragma once
// Keyboard shortcuts in application scope, bound to the main window: they fire while the main
// window (or a dialog over it) is active. One handler per key combination: registering a
// combination again replaces its handlers.
#include <QKeyCombination>
#include <functional>

namespace korvel::platform {

class HotKeysChannel {
public:
    virtual ~HotKeysChannel() = default;
    // The key-down handler runs once per press (auto-repeat is ignored) and the key is consumed;
    // the key-up handler may be empty.
    virtual void registerHotKey(QKeyCombination keys, std::function<void()> onKeyDown,
                                std::function<void()> onKeyUp = {}) = 0;
    virtual void unregisterHotKey(QKeyCombination keys) = 0;
    virtual void unregisterAll() = 0;
    virtual bool isRegistered(QKeyCombination keys) const = 0;
};

} // namespace korvel::platform
