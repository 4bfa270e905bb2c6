// Interposes the allocation and locking functions of the C library for the whole host program.
// Each wrapper calls the real function found with dlsym(RTLD_NEXT) and, when the calling thread is
// armed, counts the call: as the plug-in's when a frame of the call stack lies inside a plug-in
// bundle before any frame of this program, otherwise as the host's. The armed flag is an
// initial-exec thread-local of the executable itself, so reading it never allocates.
#include "RealtimeWatch.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
__thread bool armed = false;       // plain TLS of the executable: no constructor, no allocation
__thread bool attributing = false; // the attribution's own calls do not count
std::atomic<std::size_t> pluginHeap { 0 }, pluginLocks { 0 }, wrapperHeap { 0 }, wrapperLocks { 0 }, hostHeap { 0 }, hostLocks { 0 };

template <typename Fn>
Fn real (const char* name) noexcept
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

int anchor = 0; // an address inside this program

enum class Origin { plugin, wrapper, host };

// Where an armed call comes from. Frames inside a bundle belong to the plug-in: to our processor
// when one of them has a dynamic symbol (the framework is compiled with hidden visibility, our code
// is not), otherwise to the framework's wrapper around it. No bundle frame before this program's
// own frames: the host's code.
Origin origin() noexcept
{
    static const void* programBase = []
    {
        Dl_info self {};
        return dladdr (&anchor, &self) != 0 ? self.dli_fbase : nullptr;
    }();

    void* frames[24];
    const int depth = backtrace (frames, 24);
    bool inBundle = false;
    for (int i = 2; i < depth; ++i)
    {
        Dl_info info {};
        if (dladdr (frames[i], &info) == 0 || info.dli_fname == nullptr)
            continue;
        const bool bundleFrame = std::strstr (info.dli_fname, ".vst3/") != nullptr || std::strstr (info.dli_fname, ".lv2/") != nullptr;
        if (bundleFrame)
        {
            inBundle = true;
            if (info.dli_sname != nullptr)
                return Origin::plugin;
        }
        else if (info.dli_fbase == programBase)
            break;
    }
    return inBundle ? Origin::wrapper : Origin::host;
}

void count (std::atomic<std::size_t>& plugin, std::atomic<std::size_t>& wrapper, std::atomic<std::size_t>& host) noexcept
{
    if (! armed || attributing)
        return;
    attributing = true;
    const auto from = origin();
    (from == Origin::plugin ? plugin : from == Origin::wrapper ? wrapper : host).fetch_add (1, std::memory_order_relaxed);
    // SOLMERE_WATCH_TRACE=N prints the stacks of the first N calls inside a bundle, to find them.
    static const int traceLimit = [] { const char* v = getenv ("SOLMERE_WATCH_TRACE"); return v != nullptr ? atoi (v) : 0; }();
    static std::atomic<int> traced { 0 };
    if (from != Origin::host && traced.fetch_add (1) < traceLimit)
    {
        void* frames[16];
        const int depth = backtrace (frames, 16);
        static const char line[] = "---- call inside the bundle:\n";
        (void) ! write (2, line, sizeof (line) - 1);
        backtrace_symbols_fd (frames, depth, 2);
    }
    attributing = false;
}

void countHeap() noexcept { count (pluginHeap, wrapperHeap, hostHeap); }

// dlsym itself may call calloc before the real one is known; a small static arena serves it.
alignas (16) char bootstrap[4096];
std::size_t bootstrapUsed = 0;
bool inBootstrap (void* p) noexcept { return p >= bootstrap && p < bootstrap + sizeof (bootstrap); }
} // namespace

namespace solmere::host
{
RealtimeWatch::RealtimeWatch() noexcept
{
    // The first backtrace loads the unwinder; that must happen before anything is armed.
    static const bool unwinderLoaded = []
    {
        void* frames[4];
        return backtrace (frames, 4) > 0;
    }();
    (void) unwinderLoaded;
    armed = true;
}

RealtimeWatch::~RealtimeWatch() { armed = false; }
std::size_t RealtimeWatch::heapCalls() noexcept { return pluginHeap.load(); }
std::size_t RealtimeWatch::lockCalls() noexcept { return pluginLocks.load(); }
std::size_t RealtimeWatch::wrapperHeapCalls() noexcept { return wrapperHeap.load(); }
std::size_t RealtimeWatch::wrapperLockCalls() noexcept { return wrapperLocks.load(); }
std::size_t RealtimeWatch::hostHeapCalls() noexcept { return hostHeap.load(); }
std::size_t RealtimeWatch::hostLockCalls() noexcept { return hostLocks.load(); }

void RealtimeWatch::resetCounts() noexcept
{
    for (auto* c : { &pluginHeap, &pluginLocks, &wrapperHeap, &wrapperLocks, &hostHeap, &hostLocks })
        c->store (0);
}
} // namespace solmere::host

extern "C"
{
void* malloc (std::size_t size)
{
    static auto* fn = real<void* (*) (std::size_t)> ("malloc");
    countHeap();
    return fn (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    static void* (*fn) (std::size_t, std::size_t) = nullptr;
    static bool resolving = false;
    if (fn == nullptr)
    {
        if (resolving)
        {
            const std::size_t bytes = (n * size + 15) & ~std::size_t (15);
            void* p = bootstrap + bootstrapUsed;
            bootstrapUsed += bytes;
            return p;
        }
        resolving = true;
        fn = real<void* (*) (std::size_t, std::size_t)> ("calloc");
        resolving = false;
    }
    countHeap();
    return fn (n, size);
}

void* realloc (void* p, std::size_t size)
{
    static auto* fn = real<void* (*) (void*, std::size_t)> ("realloc");
    countHeap();
    return fn (p, size);
}

void free (void* p)
{
    static auto* fn = real<void (*) (void*)> ("free");
    if (p == nullptr || inBootstrap (p))
        return;
    countHeap();
    fn (p);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    static auto* fn = real<int (*) (void**, std::size_t, std::size_t)> ("posix_memalign");
    countHeap();
    return fn (out, alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    static auto* fn = real<void* (*) (std::size_t, std::size_t)> ("aligned_alloc");
    countHeap();
    return fn (alignment, size);
}

int pthread_mutex_lock (pthread_mutex_t* m)
{
    static auto* fn = real<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    count (pluginLocks, wrapperLocks, hostLocks);
    return fn (m);
}
}
