#pragma once
// The kinds of network connection that are up right now.
#include <QSet>

namespace korvel::platform {

enum class ConnectionType { Mobile, Wifi, Ethernet, Bluetooth, Vpn, Other };

class ConnectivityChannel {
public:
    virtual ~ConnectivityChannel() = default;
    // Empty when no interface besides loopback is up.
    virtual QSet<ConnectionType> connectionTypes() const = 0;
};

} // namespace korvel::platform
