#pragma once
// Typed facade over the process-wide preferences store. It holds no state: every instance reads
// and writes the one store that initSP() opened, so a fresh instance is as good as any other.
// Keys are used exactly as given; forming them (development prefix, workspace scope) is the
// accessor set's job (Korveltems).
#include <QString>
#include <QStringList>

#include "preferences/shared_preferences_store.h"
#include "shared/failure_model.h"

namespace korvel {

class KorvelPreference {
public:
    // Opens the store once at start-up. An unreadable file, or one over the size and nesting
    // caps, is set aside (see SharedPreferencesStore::openShared) and the settings start from
    // their defaults.
    static Result<void> initSP();

    static SharedPreferencesStore &store() { return SharedPreferencesStore::shared(); }

    // Text; stores defValue first when the key is absent or holds the empty text.
    QString getPref(const QString &key, const QString &defValue = QString()) const;
    bool savePref(const QString &key, const QString &value) const;

    // Boolean, integer and list getters store the default first when the key is absent.
    bool getPrefBool(const QString &key, bool defValue) const;
    bool savePrefBool(const QString &key, bool value) const;
    qint64 getPrefInt(const QString &key, qint64 defValue) const;
    bool savePrefInt(const QString &key, qint64 value) const;
    // The only double setting is the default interest, so the double default is fixed at 4.0.
    double getPrefDouble(const QString &key) const;
    bool savePrefDouble(const QString &key, double value) const;
    QStringList getPrefListString(const QString &key, const QStringList &defValue) const;
    bool savePrefStringList(const QString &key, const QStringList &value) const;

    // Removes a key given in its unformed name: the development prefix rule is applied here.
    bool remove(const QString &unformedKey) const;

    // A key holding another type counts as absent: the getter warns once, stores its default in
    // place of the wrong value and returns it, so a damaged entry never stops the program and no
    // other key is touched. Setters return whether the file was written.
};

} // namespace korvel
