// libFuzzer entry, differential: a sync answer read in one pass and read in pieces on worker
// threads must give the same tables, rows and shapes, or the same refusal.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "datastore/datastore_models.h"
#include "support/sync_response_text.h"

namespace {

std::string readingOf(const char *begin, const char *end, int pieces)
{
    try {
        const korvel::SyncResponse response = pieces == 0 ? korvel::SyncResponse::parse(begin, end)
                                                          : korvel::SyncResponse::parse(begin, end, {0, pieces});
        return korvel::test::describeSyncResponse(response);
    } catch (const std::exception &e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks how many pieces the second reading takes.
    const int pieces = 2 + data[0] % 7;
    const char *begin = reinterpret_cast<const char *>(data) + 1;
    const char *end = reinterpret_cast<const char *>(data) + size;
    const std::string onePass = readingOf(begin, end, 0);
    const std::string inPieces = readingOf(begin, end, pieces);
    if (onePass != inPieces) {
        std::fprintf(stderr, "one pass:\n%s\n\nin %d pieces:\n%s\n", onePass.c_str(), pieces, inPieces.c_str());
        std::abort();
    }
    return 0;
}
