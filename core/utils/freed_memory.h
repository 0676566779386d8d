#pragma once
// Memory the allocator keeps after it was freed. The C library returns freed memory to the system
// only from the top of its heaps; what the start freed below live blocks (page builds, parsed
// answers, the splash's pictures) would stay resident for the whole run.

namespace korvel {

class FreedMemory {
public:
    // Hands every whole free page of the allocator's heaps back to the system; the memory stays
    // reserved, so a later allocation takes it again without a system call. Costs a walk of the
    // free lists (well under a millisecond for the heaps of a start). False where the allocator
    // has nothing to give back or cannot.
    static bool returnToSystem();
};

} // namespace korvel
