/*
 * Asks glibc's malloc_trim to release free heap pages; elsewhere reports false.
 */
#include "utils/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvel {

bool FreedMemory::returnToSystem()
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

} // namespace korvel
