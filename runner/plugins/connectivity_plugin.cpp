/*
 * Turns the host's network interfaces into a set of connection kinds. connectionTypes copies each
 * interface's name, type and flags into InterfaceFacts and passes them to classify, which can also
 * be given made-up facts; the set is empty when no interface qualifies.
 */
#include "connectivity_plugin.h"

namespace korvel::runner {

using platform::ConnectionType;

QSet<ConnectionType> ConnectivityPlugin::classify(const QList<InterfaceFacts> &interfaces)
{
    QSet<ConnectionType> types;
    for (const auto &i : interfaces) {
        if (!i.up || !i.running || i.loopback || !i.hasAddress)
            continue;
        // Names say more than the reported type: bridges, modems and tunnels report "Ethernet"
        // or "Virtual" alike.
        const QString &n = i.name;
        // The order of the branches settles overlaps: "usb0" counts as Mobile even when reported
        // as Ethernet, a "ppp0" of type Ppp counts as Mobile while one of another type counts as
        // Vpn, and "bt" names are taken before the Wifi test.
        if (n.startsWith("wwan") || n.startsWith("rmnet") || n.startsWith("usb")
            || i.type == QNetworkInterface::Ieee80216 || i.type == QNetworkInterface::Phonet
            || i.type == QNetworkInterface::Ppp)
            types.insert(ConnectionType::Mobile);
        else if (n.startsWith("bnep") || n.startsWith("bt"))
            types.insert(ConnectionType::Bluetooth);
        else if (n.startsWith("tun") || n.startsWith("tap") || n.startsWith("wg")
                 || n.startsWith("ppp") || n.startsWith("ipsec"))
            types.insert(ConnectionType::Vpn);
        else if (i.type == QNetworkInterface::Wifi || n.startsWith("wl"))
            types.insert(ConnectionType::Wifi);
        else if (n.startsWith("docker") || n.startsWith("veth") || n.startsWith("virbr")
                 || n.startsWith("br-") || i.type == QNetworkInterface::Virtual)
            types.insert(ConnectionType::Other);
        else if (i.type == QNetworkInterface::Ethernet)
            types.insert(ConnectionType::Ethernet);
        else
            types.insert(ConnectionType::Other);
    }
    return types;
}

QSet<ConnectionType> ConnectivityPlugin::connectionTypes() const
{
    QList<InterfaceFacts> facts;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        InterfaceFacts f;
        f.name = i.name();
        f.type = i.type();
        f.up = i.flags().testFlag(QNetworkInterface::IsUp);
        f.running = i.flags().testFlag(QNetworkInterface::IsRunning);
        f.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        // Any address entry counts, whatever its family.
        f.hasAddress = !i.addressEntries().isEmpty();
        facts.append(f);
    }
    return classify(facts);
}

} // namespace korvel::runner
