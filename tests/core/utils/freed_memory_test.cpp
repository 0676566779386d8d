// Freed memory below a live block stays resident until it is handed back: 16 MiB of small blocks
// written and freed while the last one lives leave the process about that much larger, and the
// release gives nearly all of it back.
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

#include "utils/freed_memory.h"

namespace korvel {
namespace {

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}

TEST(FreedMemoryTest, FreedPagesBelowALiveBlockGoBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks in its quarantine, out of the C library's reach";
#elif defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's allocator serves every block, out of the C library's reach";
#endif
    constexpr std::size_t blockSize = 8 * 1024; // well under the allocator's own mapping threshold
    constexpr int blockCount = 2048;             // 16 MiB
    std::vector<char *> blocks;
    for (int i = 0; i < blockCount; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(blockSize)));
        std::memset(blocks.back(), 1 + i % 100, blockSize);
    }
    char *last = blocks.back(); // keeps the heap's top in use, so free() alone cannot shrink it
    blocks.pop_back();
    for (char *block : blocks)
        std::free(block);
    const long before = residentBytes();
    ASSERT_GT(before, 0);

    EXPECT_TRUE(FreedMemory::returnToSystem());
    const long after = residentBytes();
    EXPECT_LT(after, before - 12L * 1024 * 1024) << "before " << before << " after " << after;
    EXPECT_EQ(last[blockSize - 1], char(1 + (blockCount - 1) % 100)) << "the live block is untouched";
    std::free(last);
}

} // namespace
} // namespace korvel
