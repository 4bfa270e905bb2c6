#include "tools/render/PendingFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace solmere::render
{
namespace
{
    // A fixed table the signal handler can read without locks or allocation: a slot's path is
    // written before the slot is marked in use, and cleared only after it is marked free.
    constexpr int numSlots = 16;
    constexpr size_t maxPath = 4096;
    char paths[numSlots][maxPath];
    std::atomic<bool> inUse[numSlots];   // the handler removes this slot's file
    std::atomic<bool> claimed[numSlots]; // an owner holds the slot

    extern "C" void removeAndReraise (int signalNumber)
    {
        for (int i = 0; i < numSlots; ++i)
            if (inUse[i].load())
                ::unlink (paths[i]); // async-signal-safe
        std::signal (signalNumber, SIG_DFL);
        ::raise (signalNumber);
    }
} // namespace

void removePendingFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removeAndReraise;
    sigemptyset (&action.sa_mask);
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&action.sa_mask, s); // one cleanup at a time
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction (s, &action, nullptr);
}

int rememberPendingFile (const char* path) noexcept
{
    const size_t length = std::strlen (path);
    if (length >= maxPath)
        return -1;
    for (int i = 0; i < numSlots; ++i)
    {
        bool expected = false;
        if (claimed[i].compare_exchange_strong (expected, true))
        {
            std::memcpy (paths[i], path, length + 1);
            inUse[i].store (true);
            return i;
        }
    }
    return -1;
}

void forgetPendingFile (int slot) noexcept
{
    if (slot < 0 || slot >= numSlots)
        return;
    inUse[slot].store (false);
    claimed[slot].store (false); // claimable again only now that the handler no longer reads it
}
} // namespace solmere::render
