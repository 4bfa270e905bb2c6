#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace solmere
{
/** Seconds from a monotonic clock; both windows' ticks read it, tests and the offline renderer
    drive it with simulated time. */
using DisplayClock = std::function<double()>;

/** The high-resolution millisecond counter, in seconds. */
inline DisplayClock systemDisplayClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes() * 0.001; };
}
} // namespace solmere
