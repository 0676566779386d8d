/*
 * Implements the typed preference facade. Each getter asks the shared store for the key and, when
 * it is missing, writes the default back before returning it, so the next read finds the value
 * already on disk. initSP opens the shared store and then lets the installed listener reload its
 * live copies. The setters pass straight to the store and return its result.
 */
#include "preferences/korvel_preference.h"

#include "preferences/korveltems.h"
#include "preferences/preference_listeners.h"
#include "logger/zv_logger.h"

namespace korvel {

PreferenceListeners &PreferenceListeners::installed()
{
    // A function-local static, so the listener table is built on first use and no other file's
    // static initialisation order matters.
    static PreferenceListeners listeners;
    return listeners;
}

Result<void> KorvelPreference::initSP()
{
    Result<void> opened = SharedPreferencesStore::openShared();
    // Live copies loaded from an earlier store follow the one just opened.
    if (const auto &reloaded = PreferenceListeners::installed().storeReloaded)
        reloaded();
    if (opened.isOk() && !store().setAsideFile().isEmpty())
        ZvLogger::log(QStringLiteral("[WARN][App] preferences file was unreadable; kept aside, starting from defaults"),
                      {{QStringLiteral("keptAs"), store().setAsideFile()}});
    return opened;
}

QString KorvelPreference::getPref(const QString &key, const QString &defValue) const
{
    const std::optional<QString> v = store().getString(key);
    if (v && !v->isEmpty())
        return *v;
    // Stored empty text is overwritten as if absent. For example, getPref("k", "a") over a stored
    // "" writes "a" and returns it.
    store().setString(key, defValue);
    return defValue;
}

bool KorvelPreference::savePref(const QString &key, const QString &value) const { return store().setString(key, value); }

bool KorvelPreference::getPrefBool(const QString &key, bool defValue) const
{
    if (const auto v = store().getBool(key))
        return *v;
    store().setBool(key, defValue);
    return defValue;
}

bool KorvelPreference::savePrefBool(const QString &key, bool value) const { return store().setBool(key, value); }

qint64 KorvelPreference::getPrefInt(const QString &key, qint64 defValue) const
{
    if (const auto v = store().getInt(key))
        return *v;
    store().setInt(key, defValue);
    return defValue;
}

bool KorvelPreference::savePrefInt(const QString &key, qint64 value) const { return store().setInt(key, value); }

double KorvelPreference::getPrefDouble(const QString &key) const
{
    if (const auto v = store().getDouble(key))
        return *v;
    // Fixed fallback: a missing key is written as 4.0 and 4.0 is returned.
    store().setDouble(key, 4.0);
    return 4.0;
}

bool KorvelPreference::savePrefDouble(const QString &key, double value) const { return store().setDouble(key, value); }

QStringList KorvelPreference::getPrefListString(const QString &key, const QStringList &defValue) const
{
    if (const auto v = store().getStringList(key))
        return *v;
    store().setStringList(key, defValue);
    return defValue;
}

bool KorvelPreference::savePrefStringList(const QString &key, const QStringList &value) const
{
    return store().setStringList(key, value);
}

// Unlike every other method here, this one forms the key itself. For example, "x" is removed as
// "dev_x" while the development backend is selected, and as "x" otherwise.
bool KorvelPreference::remove(const QString &unformedKey) const { return store().remove(Korveltems::_getFieldName(unformedKey)); }

} // namespace korvel
