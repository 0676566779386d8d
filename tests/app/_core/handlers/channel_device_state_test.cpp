// The automatic sync's gates read the machine through the host's channels: a connection counts
// as Wi-Fi or ethernet only when one of those is up, and the battery reaches the gate field by
// field, or not at all on a machine without one. The HTTP client's connectivity test reads the
// same channel.
#include <gtest/gtest.h>

#include "_core/handlers/channel_device_state.h"

using namespace korvel;
using platform::ConnectionType;

namespace {

// Test double whose connection types are set directly by each case; connectionTypes returns them
// unchanged.
struct FixedConnectivity : platform::ConnectivityChannel {
    QSet<ConnectionType> types;
    QSet<ConnectionType> connectionTypes() const override { return types; }
};

// Battery test double; an empty optional stands for a machine with no battery.
struct FixedBattery : platform::BatteryChannel {
    std::optional<platform::BatteryState> battery;
    std::optional<platform::BatteryState> state() const override { return battery; }
};

TEST(ChannelDeviceStateTest, OnlyWifiOrEthernetCountsForTheWifiGate)
{
    // Each row pairs the active connection types with whether the Wi-Fi gate passes. A set passes
    // when it holds Wifi or Ethernet, whatever else it holds.
    const struct {
        QSet<ConnectionType> types;
        bool wifiOrEthernet;
    } cases[] = {
        {{}, false},
        {{ConnectionType::Mobile}, false},
        {{ConnectionType::Mobile, ConnectionType::Vpn, ConnectionType::Bluetooth, ConnectionType::Other}, false},
        {{ConnectionType::Wifi}, true},
        {{ConnectionType::Ethernet}, true},
        {{ConnectionType::Mobile, ConnectionType::Ethernet}, true},
    };
    FixedConnectivity connectivity;
    FixedBattery battery;
    ChannelDeviceState device(connectivity, battery);
    // One device object is reused while the types change under it, so each call must read the
    // channel again rather than keep an earlier answer.
    for (const auto &c : cases) {
        connectivity.types = c.types;
        EXPECT_EQ(device.connectionIncludesWifiOrEthernet(), c.wifiOrEthernet) << c.types.size() << " types";
    }
    // With these doubles the device reports that it cannot vibrate.
    EXPECT_FALSE(device.canVibrate());
}

TEST(ChannelDeviceStateTest, MobileWifiEthernetOrBluetoothReachTheInternet)
{
    // Vpn and Other alone, or together, do not reach the internet. Any one of Mobile, Wifi,
    // Ethernet or Bluetooth does, even when Vpn is also present.
    const struct {
        QSet<ConnectionType> types;
        bool online;
    } cases[] = {
        {{}, false},
        {{ConnectionType::Vpn}, false},
        {{ConnectionType::Other}, false},
        {{ConnectionType::Vpn, ConnectionType::Other}, false},
        {{ConnectionType::Mobile}, true},
        {{ConnectionType::Wifi}, true},
        {{ConnectionType::Ethernet}, true},
        {{ConnectionType::Bluetooth}, true},
        {{ConnectionType::Vpn, ConnectionType::Bluetooth}, true},
    };
    FixedConnectivity connectivity;
    FixedBattery battery;
    // const here shows that connectionReachesInternet can be called on a const device.
    const ChannelDeviceState device(connectivity, battery);
    for (const auto &c : cases) {
        connectivity.types = c.types;
        EXPECT_EQ(device.connectionReachesInternet(), c.online) << c.types.size() << " types";
    }
}

TEST(ChannelDeviceStateTest, BatteryIsReadFreshAndFieldByField)
{
    FixedConnectivity connectivity;
    FixedBattery battery;
    ChannelDeviceState device(connectivity, battery);
    EXPECT_FALSE(device.battery().has_value()) << "a machine on mains has no battery to gate on";

    // Fields in order are level, charging and full. A second state then replaces the first, and
    // the second read must return the new values.
    battery.battery = platform::BatteryState{17, true, false};
    std::optional<BatteryState> read = device.battery();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->level, 17);
    EXPECT_TRUE(read->charging);
    EXPECT_FALSE(read->full);

    battery.battery = platform::BatteryState{100, false, true};
    read = device.battery();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->level, 100);
    EXPECT_FALSE(read->charging);
    EXPECT_TRUE(read->full);
}

} // namespace
