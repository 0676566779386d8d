/*
 * Keeps one process-wide SyncDeviceState, starting with a fallback that reports no battery, cannot
 * vibrate and throws on connectivity. install replaces it, and system returns the one installed
 * now.
 */
#include "sync/sync_device_state.h"

#include <stdexcept>

namespace korvel {

namespace {

class UnknownDeviceState final : public SyncDeviceState {
public:
    // Throwing lets the caller choose; the status service's gate treats a failed connectivity
    // check as passing.
    bool connectionIncludesWifiOrEthernet() override { throw std::runtime_error("no connectivity information"); }
    // No battery means the battery gate never blocks.
    std::optional<BatteryState> battery() override { return std::nullopt; }
    bool canVibrate() override { return false; }
    void vibrate() override {}
};

std::shared_ptr<SyncDeviceState> &installed()
{
    // Built on first use, as a function-local static.
    static std::shared_ptr<SyncDeviceState> state = std::make_shared<UnknownDeviceState>();
    return state;
}

} // namespace

// The reference is to the object held now; a later install replaces it.
SyncDeviceState &SyncDeviceState::system() { return *installed(); }

void SyncDeviceState::install(std::shared_ptr<SyncDeviceState> state)
{
    // A null state puts the fallback back, so system() always has an object.
    installed() = state ? std::move(state) : std::make_shared<UnknownDeviceState>();
}

} // namespace korvel
