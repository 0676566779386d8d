#pragma once
// Battery state from the kernel's power-supply class.
#include <QObject>

#include "platform/battery_channel.h"

namespace korvel::runner {

class BatteryPlugin final : public QObject, public platform::BatteryChannel {
    Q_OBJECT
public:
    explicit BatteryPlugin(QString powerSupplyRoot = "/sys/class/power_supply",
                           QObject *parent = nullptr);
    // The first system battery (not a mouse's or a pen's), or none.
    std::optional<platform::BatteryState> state() const override;

private:
    QString _root;
};

} // namespace korvel::runner
