#pragma once

namespace solmere::test
{
/** Counts the heap allocations (operator new) made on the thread that opened it, while it is open.
    The counting operator new lives in AllocationCounter.cpp and serves the whole test program. */
class AllocationProbe
{
public:
    AllocationProbe();
    ~AllocationProbe();
    long count() const;

    AllocationProbe (const AllocationProbe&) = delete;
    AllocationProbe& operator= (const AllocationProbe&) = delete;
};
} // namespace solmere::test
