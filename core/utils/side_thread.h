#pragma once
// One long-lived helper thread for work the window's thread splits in two: a long list's raas
// figures, half here and half there. It is one thread for the whole process, made on first use, so
// what its work keeps per thread (calendar lookups, number buffers) stays warm from one call to the
// next, as it does on the window's thread.
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

namespace korvel {

// Runs `beside` on the helper thread while `here` runs on the calling thread, and returns when both
// are done. When the helper is taken (a call from another thread) or there is one processor only,
// `beside` runs here after `here`. An exception from either is thrown here once both are done (the
// one from `here` when both throw).
void runSideBySide(const std::function<void()> &beside, const std::function<void()> &here);

// Appends make(item) for every item to `out`, in order. From `splitAt` items on, the second half is
// made on the helper thread while this one makes the first. Each part runs within a PerThread made
// on its own thread (e.g. LocalCalendarScope); `make` must be safe to run on two threads at once.
template <typename PerThread, typename Out, typename Items, typename Make>
void appendMappedSideBySide(std::vector<Out> &out, const Items &items, Make make, std::size_t splitAt = 2048)
{
    const std::size_t n = std::size(items);
    out.reserve(out.size() + n);
    const auto part = [&](std::vector<Out> &to, std::size_t from, std::size_t until) {
        const PerThread perThread;
        auto it = std::begin(items);
        std::advance(it, from);
        for (std::size_t i = from; i < until; ++i, ++it)
            to.push_back(make(*it));
    };
    if (n < splitAt) {
        part(out, 0, n);
        return;
    }
    const std::size_t half = n / 2;
    std::vector<Out> second;
    runSideBySide(
        [&] {
            second.reserve(n - half);
            part(second, half, n);
        },
        [&] { part(out, 0, half); });
    out.insert(out.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
}

} // namespace korvel
