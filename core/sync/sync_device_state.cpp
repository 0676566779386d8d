#include "sync/sync_device_state.h"

#include <stdexcept>

namespace korvel {

namespace {

class UnknownDeviceState final : public SyncDeviceState {
public:
    bool connectionIncludesWifiOrEthernet() override { throw std::runtime_error("no connectivity information"); }
    std::optional<BatteryState> battery() override { return std::nullopt; }
    bool canVibrate() override { return false; }
    void vibrate() override {}
};

class ChannelDeviceState final : public SyncDeviceState {
public:
    ChannelDeviceState(const platform::ConnectivityChannel &c, const platform::BatteryChannel &b) : _c(c), _b(b) {}
    bool connectionIncludesWifiOrEthernet() override
    {
        const auto types = _c.connectionTypes();
        return types.contains(platform::ConnectionType::Wifi) || types.contains(platform::ConnectionType::Ethernet);
    }
    std::optional<BatteryState> battery() override { return _b.state(); }
    bool canVibrate() override { return false; }
    void vibrate() override {}

private:
    const platform::ConnectivityChannel &_c;
    const platform::BatteryChannel &_b;
};

std::shared_ptr<SyncDeviceState> &installed()
{
    static std::shared_ptr<SyncDeviceState> state = std::make_shared<UnknownDeviceState>();
    return state;
}

} // namespace

SyncDeviceState &SyncDeviceState::system() { return *installed(); }

void SyncDeviceState::install(std::shared_ptr<SyncDeviceState> state)
{
    installed() = state ? std::move(state) : std::make_shared<UnknownDeviceState>();
}

std::shared_ptr<SyncDeviceState> SyncDeviceState::fromChannels(const platform::ConnectivityChannel &connectivity,
                                                               const platform::BatteryChannel &battery)
{
    return std::make_shared<ChannelDeviceState>(connectivity, battery);
}

} // namespace korvel
