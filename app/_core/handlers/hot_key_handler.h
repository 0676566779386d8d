#pragma once
// The keyboard shortcuts of the desktop screens, by name, from the asset table
// "assets/json/hot_keys.json": {"<name>": {"key": "<key name>", "modifier": "control"|"alt"|"shift"|null}}.
// Loaded once at start-up; screens look their names up and bind the keys while they are in front.
#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QUuid>
#include <optional>

#include "shared/failure_model.h"

namespace korvel {

struct HotKey {
    QUuid identifier;                       // new for every load
    Qt::Key key = Qt::Key_unknown;          // the physical key
    std::optional<Qt::KeyboardModifier> modifier;
    // Always the application's own scope: the key acts only while the window has the focus.
    bool applicationScope = true;

    QKeySequence toKeySequence() const
    {
        return QKeySequence(modifier ? QKeyCombination(*modifier, key) : QKeyCombination(key));
    }
};

class HotKeyHandler {
public:
    static HotKeyHandler &instance();

    // Reads the table. Any failure stops the loading silently at that member; members read
    // before it stay. An empty path reads the shipped asset.
    void readHotKeyJson(const QString &path = QString());

    std::optional<HotKey> hotKey(const QString &name) const;
    const QHash<QString, HotKey> &hotKeys() const { return _keys; }

    // "F1".."F12", "A".."Z" and nine named keys, without regard to case.
    static Result<Qt::Key> _getKeyboardKeyFromString(const QString &name);
    // "control", "alt" or "shift", without regard to case.
    static Result<Qt::KeyboardModifier> _getKeyModifierFromString(const QString &name);

    // The shipped table: assets/json/hot_keys.json in the data folder beside the app module.
    static QString defaultTablePath();

private:
    QHash<QString, HotKey> _keys;
};

} // namespace korvel
