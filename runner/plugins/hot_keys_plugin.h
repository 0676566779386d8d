#pragma once
// Hot keys bound to the main window: an application event filter sees the key before the focused
// control does, so a registered combination works whatever control has the focus.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "platform/hot_keys_channel.h"

namespace korvel::runner {

class HotKeysPlugin final : public QObject, public platform::HotKeysChannel {
    Q_OBJECT
public:
    explicit HotKeysPlugin(QWidget *window, QObject *parent = nullptr);
    ~HotKeysPlugin() override;

    void registerHotKey(QKeyCombination keys, std::function<void()> onKeyDown,
                        std::function<void()> onKeyUp = {}) override;
    void unregisterHotKey(QKeyCombination keys) override;
    void unregisterAll() override;
    bool isRegistered(QKeyCombination keys) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Handlers {
        std::function<void()> down;
        std::function<void()> up;
    };
    static QKeyCombination normalized(QKeyCombination keys);
    bool belongsToWindow(QObject *target) const;

    QPointer<QWidget> _window;
    QHash<int, Handlers> _handlers; // by QKeyCombination::toCombined()
    QSet<int> _pressedKeys;         // Qt::Key of combinations that went down and not yet up
};

} // namespace korvel::runner
