// The realtime-safety run (scripts/sanitize.sh rtsan) trusts RealtimeSanitizer to stop a test when a
// SOLMERE_NONBLOCKING function, processBlock among them, allocates or locks. These tests show that it
// does, so a quiet run means something. In other builds the marker is empty and they are skipped.
#include "core/Realtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
  #define SOLMERE_REALTIME_CHECKED 1
 #endif
#endif

namespace
{
std::vector<float>* volatile sink = nullptr;
std::mutex lock;
int guarded = 0;

// noinline: the allocation and the lock must happen inside the marked function's own frame.
[[gnu::noinline]] void allocateWhileProcessing() SOLMERE_NONBLOCKING
{
    sink = new std::vector<float> (64);
}

[[gnu::noinline]] void lockWhileProcessing() SOLMERE_NONBLOCKING
{
    std::lock_guard<std::mutex> hold (lock);
    ++guarded;
}

[[gnu::noinline]] void allocateElsewhere()
{
    sink = new std::vector<float> (64);
}
} // namespace

TEST (RealtimeCheck, AllocationInsideMarkedFunctionStopsTheProgram)
{
#ifdef SOLMERE_REALTIME_CHECKED
    EXPECT_DEATH (allocateWhileProcessing(), "RealtimeSanitizer");
#else
    GTEST_SKIP() << "built without -fsanitize=realtime";
#endif
}

TEST (RealtimeCheck, LockInsideMarkedFunctionStopsTheProgram)
{
#ifdef SOLMERE_REALTIME_CHECKED
    EXPECT_DEATH (lockWhileProcessing(), "RealtimeSanitizer");
#else
    GTEST_SKIP() << "built without -fsanitize=realtime";
#endif
}

TEST (RealtimeCheck, AllocationOutsideIsAllowed)
{
    allocateElsewhere();
    std::unique_ptr<std::vector<float>> owned (sink);
    EXPECT_EQ (owned->size(), 64u);
}
