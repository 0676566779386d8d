#pragma once
// Battery state, for the automatic-sync gate.
#include <optional>

namespace korvel::platform {

struct BatteryState {
    int level = 100;       // percent, 0..100
    bool charging = false;
    bool full = false;
};

class BatteryChannel {
public:
    virtual ~BatteryChannel() = default;
    // The system battery, or none on a machine without one (mains only: never low).
    virtual std::optional<BatteryState> state() const = 0;
};

} // namespace korvel::platform
