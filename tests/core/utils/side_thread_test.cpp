// A long list's figures made in two halves side by side: every item's result in the list's order,
// each half inside its own per-thread scope on its own thread, the helper thread the same from one
// call to the next, and a failure on either side thrown to the caller once both are done.
#include "utils/side_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

namespace korvel {
namespace {

// Counts the scopes open on each thread, as LocalCalendarScope keeps its state per thread.
thread_local int openScopes = 0;
struct CountingScope {
    CountingScope() { ++openScopes; }
    ~CountingScope() { --openScopes; }
};

struct Made {
    int value;
    std::thread::id thread;
    int scopes;
};

TEST(SideThread, AListIsMadeInOrderInTwoHalvesEachInItsOwnScope)
{
    std::vector<int> items(5001);
    std::iota(items.begin(), items.end(), 0);
    std::set<std::thread::id> helpers;
    for (int round = 0; round < 3; ++round) {
        std::vector<Made> out{{-1, {}, 0}}; // appended after what is there
        appendMappedSideBySide<CountingScope>(out, items, [](int v) {
            return Made{v * 3, std::this_thread::get_id(), openScopes};
        });
        ASSERT_EQ(out.size(), items.size() + 1);
        for (std::size_t i = 1; i < out.size(); ++i) {
            ASSERT_EQ(out[i].value, int(i - 1) * 3) << i;
            EXPECT_EQ(out[i].scopes, 1) << i;
        }
        const std::thread::id here = std::this_thread::get_id();
        EXPECT_EQ(out[1].thread, here);
        if (std::thread::hardware_concurrency() >= 2) {
            EXPECT_NE(out.back().thread, here);
            helpers.insert(out.back().thread);
        }
    }
    EXPECT_LE(helpers.size(), 1u); // one helper, whose per-thread state lives on

    // A short list is made here only.
    std::vector<Made> shortList;
    appendMappedSideBySide<CountingScope>(shortList, std::vector<int>{1, 2, 3},
                                          [](int v) { return Made{v, std::this_thread::get_id(), openScopes}; });
    ASSERT_EQ(shortList.size(), 3u);
    EXPECT_EQ(shortList[2].thread, std::this_thread::get_id());
    EXPECT_EQ(openScopes, 0);
}

TEST(SideThread, AFailureOnEitherSideReachesTheCallerOnceBothAreDone)
{
    bool hereDone = false, besideDone = false;
    EXPECT_THROW(runSideBySide([&] { throw std::runtime_error("beside"); }, [&] { hereDone = true; }), std::runtime_error);
    EXPECT_TRUE(hereDone);
    try {
        runSideBySide([&] { besideDone = true; }, [] { throw std::logic_error("here"); });
        FAIL() << "no exception";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "here");
    }
    EXPECT_TRUE(besideDone);
    // The helper serves again afterwards, and from another thread while this one holds it.
    // Both sides may run at once here (the inner call runs its side in its own thread while the
    // helper is busy): the count is atomic.
    std::atomic<int> beside = 0;
    runSideBySide([&] { ++beside; }, [&] {
        std::thread other([&] { runSideBySide([&] { ++beside; }, [] {}); });
        other.join();
    });
    EXPECT_EQ(beside, 2);
}

} // namespace
} // namespace korvel
