#pragma once
// Connection kinds from the network interfaces that are up.
#include <QList>
#include <QNetworkInterface>
#include <QObject>

#include "platform/connectivity_channel.h"

namespace korvel::runner {

class ConnectivityPlugin final : public QObject, public platform::ConnectivityChannel {
    Q_OBJECT
public:
    struct InterfaceFacts {
        QString name;
        QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false;
    };

    explicit ConnectivityPlugin(QObject *parent = nullptr) : QObject(parent) {}

    QSet<platform::ConnectionType> connectionTypes() const override;

    // The kinds among the given interfaces; an interface counts when it is up, running, not
    // loopback and has an address.
    static QSet<platform::ConnectionType> classify(const QList<InterfaceFacts> &interfaces);
};

} // namespace korvel::runner
