#pragma once

#include <atomic>

namespace solmere::hosttest
{
/** While one of these lives, assertions the host's framework raises count as expected: a test that
    hands the host damaged data on purpose makes the host's own parsers complain, which says nothing
    about the plug-in. */
struct ExpectedHostAssertions
{
    ExpectedHostAssertions() noexcept { depth().fetch_add (1); }
    ~ExpectedHostAssertions() { depth().fetch_sub (1); }
    ExpectedHostAssertions (const ExpectedHostAssertions&) = delete;
    ExpectedHostAssertions& operator= (const ExpectedHostAssertions&) = delete;

    static std::atomic<int>& depth() noexcept
    {
        static std::atomic<int> value { 0 };
        return value;
    }
};
} // namespace solmere::hosttest
