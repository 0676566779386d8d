#pragma once
// Registers the builders of the workspace's sync services (WorkspaceServices::serviceFactories):
// the sync runs for the team of the workspace it was built for, with the account's token sent
// only to the backend that issued it, and a run that starts after the workspace changed is
// dropped.
#include <QString>
#include <QUrl>

namespace korvel {

class SyncServices {
public:
    // Installs every builder that is not set yet (tests may set their own first).
    static void install();
    // Whether the two addresses share scheme, host and port.
    static bool sameOrigin(const QUrl &a, const QUrl &b);
};

} // namespace korvel
