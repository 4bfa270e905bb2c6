/*
 * Connects the EQ host parameters to the override rules through three callbacks. A 50 ms timer
 * pushes automatic values into the parameters, and the listener reports every other parameter
 * change as a manual edit. Null slots are skipped throughout.
 */
#include "core/EqParameterBridge.h"

namespace solmere
{
EqParameterBridge::EqParameterBridge (const Parameters& params,
                                      std::function<bool (int)> automatic,
                                      std::function<float (int)> value,
                                      std::function<void (int, float)> manualChange)
    : parameters (params),
      isAutomatic (std::move (automatic)),
      automaticValue (std::move (value)),
      onManualChange (std::move (manualChange))
{
    for (auto* p : parameters)
        if (p != nullptr)
            p->addListener (this);
    startTimer (50);
}

EqParameterBridge::~EqParameterBridge()
{
    // The timer is stopped first, so no publication pass runs while listeners are being removed.
    stopTimer();
    for (auto* p : parameters)
        if (p != nullptr)
            p->removeListener (this);
}

void EqParameterBridge::timerCallback()
{
    // Its own writes come back through the synchronous listener call on this thread and must not
    // count as manual; a change on any other thread meanwhile still does.
    const auto saved = publishingThread.exchange (std::this_thread::get_id());

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto* p = parameters[(size_t) slot];
        if (p == nullptr || ! isAutomatic (slot))
            continue;
        const float target = juce::jlimit (0.0f, 1.0f, automaticValue (slot));
        // isAutomatic is asked again just before writing, so a slot taken manually while its value
        // was being computed is not overwritten. Differences of 0.0001 or less are not published.
        if (std::abs (p->getValue() - target) > 0.0001f && isAutomatic (slot))
            p->setValueNotifyingHost (target);
    }

    publishingThread.store (saved);
}

void EqParameterBridge::parameterValueChanged (int parameterIndex, float newValue)
{
    // A change made by this thread's own publication is not a manual edit.
    if (publishingThread.load() == std::this_thread::get_id())
        return;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto* p = parameters[(size_t) slot];
        // Slots are matched by host parameter index, and the first match wins. The value is
        // clamped to 0..1 before onManualChange.
        if (p != nullptr && p->getParameterIndex() == parameterIndex)
        {
            onManualChange (slot, juce::jlimit (0.0f, 1.0f, newValue));
            return;
        }
    }
}
} // namespace solmere
