#pragma once
// What the automatic sync asks of the machine: whether the connection includes Wi-Fi or
// ethernet, the battery's state, and a vibration. The application installs the one backed by the
// host's connectivity and battery channels; until then no check can fail.
#include <memory>

#include "platform/battery_channel.h"
#include "platform/connectivity_channel.h"

namespace korvel {

using BatteryState = platform::BatteryState;

class SyncDeviceState {
public:
    virtual ~SyncDeviceState() = default;
    // Each may throw; the caller decides what a failed check means.
    virtual bool connectionIncludesWifiOrEthernet() = 0;
    // None on a machine without a battery.
    virtual std::optional<BatteryState> battery() = 0;
    virtual bool canVibrate() = 0;
    virtual void vibrate() = 0;

    // The installed state (a permissive one until the application installs its own).
    static SyncDeviceState &system();
    static void install(std::shared_ptr<SyncDeviceState> state);
    // Backed by the host's channels; a desktop has no vibration.
    static std::shared_ptr<SyncDeviceState> fromChannels(const platform::ConnectivityChannel &connectivity,
                                                         const platform::BatteryChannel &battery);
};

} // namespace korvel
