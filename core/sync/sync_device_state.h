#pragma once
// What the automatic sync asks of the machine: whether the connection includes Wi-Fi or
// ethernet, the battery's state, and a vibration. The application installs the one backed by the
// host's connectivity and battery channels (ChannelDeviceState); until then no check can fail.
// The engine sees no platform channel itself.
#include <memory>
#include <optional>

namespace korvel {

// The battery as the automatic sync's gate reads it.
struct BatteryState {
    int level = 100;       // percent, 0..100
    bool charging = false;
    bool full = false;
};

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
};

} // namespace korvel
