#pragma once
// A hand-driven clock and flush timer for the operation log writer.
#include "database/operation_log_writer.h"

#include <optional>

namespace korvel::test {

class FakeOperationLogTiming final : public OperationLogTiming {
public:
    qint64 wallMs = 1'700'000'000'000;
    qint64 monoUs = 0;
    std::optional<qint64> deadlineUs;
    std::function<void()> fire;
    std::vector<std::function<void()>> posted;

    qint64 nowMs() override { return wallMs; }
    qint64 monotonicUs() override { return monoUs; }
    void arm(qint64 delayUs, std::function<void()> f) override
    {
        deadlineUs = monoUs + delayUs;
        fire = std::move(f);
    }
    void disarm() override
    {
        deadlineUs.reset();
        fire = nullptr;
    }
    void post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }

    // Moves both clocks on and fires the timer when its time has come.
    void advanceMs(qint64 ms)
    {
        monoUs += ms * 1000;
        wallMs += ms;
        if (deadlineUs && monoUs >= *deadlineUs) {
            deadlineUs.reset();
            auto f = std::move(fire);
            fire = nullptr;
            if (f)
                f();
        }
    }
    void runPosted()
    {
        auto work = std::move(posted);
        posted.clear();
        for (auto &fn : work)
            fn();
    }
};

} // namespace korvel::test
