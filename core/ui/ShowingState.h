#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace solmere::ui
{
/** Whether a window's component is on screen, for a timer that asks on every tick.
    Component::isShowing asks the window system whether the window is minimised, on Linux a round
    trip to the X server each time. Here the visibility flags and the window are looked at on every
    tick, the minimised state only on the first tick the component is visible and then every
    `period` ticks: a minimised window stops painting within that many ticks. */
class ShowingState
{
public:
    explicit ShowingState (int ticksBetweenAsking = 15) noexcept : period (juce::jmax (1, ticksBetweenAsking)) {}

    /** One tick's answer for `component`. */
    bool update (const juce::Component& component)
    {
        const juce::Component* top = &component;
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (! c->isVisible())
                return hidden();
            top = c;
        }
        auto* peer = top->getPeer();
        if (peer == nullptr)
            return hidden();
        if (ticksToAsk <= 0)
        {
            minimised = peer->isMinimised();
            ticksToAsk = period;
        }
        --ticksToAsk;
        return ! minimised;
    }

private:
    bool hidden() noexcept
    {
        // Shown again, the window is asked at once.
        ticksToAsk = 0;
        return false;
    }

    int period;
    int ticksToAsk = 0;
    bool minimised = false;
};
} // namespace solmere::ui
