/*
 * A detached thread holds its own shared_ptr to State, so the state lives until both the thread
 * and the FontWarmUp are done. The owner sends it one message.
 */
#include "font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>
#include <condition_variable>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <thread>

namespace korvel::runner {

struct FontWarmUp::State {
    enum class Next { Wait, List, Stop };
    std::mutex mutex;
    std::condition_variable changed;
    Next next = Next::Wait;

    // Only the first message counts: a Stop after List (the destructor after applicationReady)
    // leaves List in place, so the listing still runs.
    void tell(Next what)
    {
        {
            std::lock_guard lock(mutex);
            if (next == Next::Wait)
                next = what;
        }
        changed.notify_all();
    }
};

FontWarmUp::FontWarmUp() : _state(std::make_shared<State>())
{
    std::thread([state = _state] {
        FcInit();
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->next != State::Next::Wait; });
        if (state->next != State::Next::List)
            return;
        // Unlocked before listing, so a later tell from the destructor does not block on the mutex
        // for the whole listing.
        lock.unlock();
        (void)QFontDatabase::families();
    }).detach();
}

FontWarmUp::~FontWarmUp()
{
    _state->tell(State::Next::Stop);
}

void FontWarmUp::applicationReady()
{
    _state->tell(State::Next::List);
}

} // namespace korvel::runner
