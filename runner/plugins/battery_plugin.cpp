/*
 * Reports one battery's charge level and status by reading text files under a power-supply root.
 * Entries are scanned in name order, so BAT0 is checked before BAT1, and the first entry that
 * passes every check wins.
 */
#include "battery_plugin.h"

#include <QDir>
#include <QFile>

namespace korvel::runner {

namespace {

// A missing or unreadable file gives an empty string, so an absent "scope" or "present" file never
// excludes an entry.
QString readValue(const QDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

BatteryPlugin::BatteryPlugin(QString powerSupplyRoot, QObject *parent)
    : QObject(parent), _root(std::move(powerSupplyRoot))
{
}

std::optional<platform::BatteryState> BatteryPlugin::state() const
{
    const QDir root(_root);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                               QDir::Name);
    for (const QString &entry : entries) {
        const QDir dir(root.filePath(entry));
        if (readValue(dir, "type") != "Battery")
            continue;
        // Peripherals report their own batteries with the scope "Device".
        if (readValue(dir, "scope") == "Device")
            continue;
        if (readValue(dir, "present") == "0")
            continue;
        bool ok = false;
        // A capacity that does not parse skips the entry; a parsed value is clamped, so 104
        // reports 100.
        int level = readValue(dir, "capacity").toInt(&ok);
        if (!ok)
            continue;
        const QString status = readValue(dir, "status");
        platform::BatteryState state;
        state.level = std::clamp(level, 0, 100);
        // Any other status, such as "Discharging", leaves both charging and full false.
        state.charging = status == "Charging";
        state.full = status == "Full";
        return state;
    }
    return std::nullopt;
}

} // namespace korvel::runner
