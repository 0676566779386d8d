/*
 * Answers the sync's questions about the machine from the host's connectivity and battery
 * channels, held by reference, by checking the current set of connection types. It also converts
 * the host's battery state into the sync's own type.
 */
#include "_core/handlers/channel_device_state.h"

namespace korvel {

bool ChannelDeviceState::connectionIncludesWifiOrEthernet()
{
    const auto types = _connectivity.connectionTypes();
    // Mobile or Bluetooth alone answer false here, unlike connectionReachesInternet.
    return types.contains(platform::ConnectionType::Wifi) || types.contains(platform::ConnectionType::Ethernet);
}

bool ChannelDeviceState::connectionReachesInternet() const
{
    const auto types = _connectivity.connectionTypes();
    using platform::ConnectionType;
    return types.contains(ConnectionType::Mobile) || types.contains(ConnectionType::Wifi)
           || types.contains(ConnectionType::Ethernet) || types.contains(ConnectionType::Bluetooth);
}

std::optional<BatteryState> ChannelDeviceState::battery()
{
    const std::optional<platform::BatteryState> state = _battery.state();
    // No state from the host channel means no battery information at all.
    if (!state)
        return std::nullopt;
    return BatteryState{state->level, state->charging, state->full};
}

} // namespace korvel
