#pragma once
// Lets go of a large value on a worker thread. A reload replaces a list of thousands of groups, and
// freeing the old one (every string and row it holds) is work the window does not need to wait
// for. Only for values whose members are safe to release on another thread (Qt's implicitly shared
// strings and lists, plain numbers) and that nothing else points into.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace korvel {

namespace background_disposal_detail {
// Runs the release on the disposal thread; releases inline when no thread can be had.
void post(std::function<void()> release);
// Blocks until everything posted so far is released (tests, and before the process ends).
void waitForIdle();
} // namespace background_disposal_detail

template <typename T>
void releaseInBackground(T &&value)
{
    auto *held = new std::decay_t<T>(std::move(value));
    background_disposal_detail::post([held] { delete held; });
}

// Containers smaller than `threshold` elements are released here and now: a thread hop costs more.
template <typename Container>
void disposeInBackground(Container &&value, std::size_t threshold = 512)
{
    if (std::size_t(std::size(value)) < threshold) {
        Container dropped(std::move(value));
        return;
    }
    releaseInBackground(std::move(value));
}

inline void waitForBackgroundDisposal() { background_disposal_detail::waitForIdle(); }

} // namespace korvel
