#pragma once

#include <atomic>
#include <cstddef>

namespace solmere::host
{
/** Counts heap calls and mutex locks made by the calling thread while it is armed. The program
    interposes malloc, calloc, realloc, free, posix_memalign, aligned_alloc (operator new and delete
    end in these) and pthread_mutex_lock, so every call on an armed thread is seen, and attributes
    each to the plug-in's processor (our code), to the framework's wrapper compiled into the bundle
    around it, or to the host's own code around the call. */
struct RealtimeWatch
{
    /** Arms the calling thread until the watch goes out of scope. */
    RealtimeWatch() noexcept;
    ~RealtimeWatch();

    static std::size_t heapCalls() noexcept; ///< made by the plug-in's processor
    static std::size_t lockCalls() noexcept;
    static std::size_t wrapperHeapCalls() noexcept; ///< made by the framework's wrapper in the bundle
    static std::size_t wrapperLockCalls() noexcept;
    static std::size_t hostHeapCalls() noexcept; ///< made by the host's own code
    static std::size_t hostLockCalls() noexcept;
    static void resetCounts() noexcept;
};
} // namespace solmere::host
