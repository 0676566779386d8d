#pragma once
// The automatic sync's view of the machine, read from the host's connectivity and battery
// channels, and the connectivity test the HTTP client makes before every request. The channels
// belong to the host, which outlives the application module.
#include "platform/battery_channel.h"
#include "platform/connectivity_channel.h"
#include "sync/sync_device_state.h"

namespace korvel {

class ChannelDeviceState final : public SyncDeviceState {
public:
    ChannelDeviceState(const platform::ConnectivityChannel &connectivity, const platform::BatteryChannel &battery)
        : _connectivity(connectivity), _battery(battery)
    {
    }

    bool connectionIncludesWifiOrEthernet() override;
    // The HTTP client's test: a mobile, Wi-Fi, Ethernet or Bluetooth connection is up (a VPN or
    // another kind alone does not count).
    bool connectionReachesInternet() const;
    std::optional<BatteryState> battery() override;
    // A desktop has no vibration.
    bool canVibrate() override { return false; }
    void vibrate() override {}

private:
    const platform::ConnectivityChannel &_connectivity;
    const platform::BatteryChannel &_battery;
};

} // namespace korvel
