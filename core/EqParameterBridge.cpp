#include "core/EqParameterBridge.h"

namespace solmere
{
namespace
{
    // The bridge publishing on this thread, if any: its own writes come back through the
    // synchronous listener call and must not count as manual.
    thread_local const EqParameterBridge* publishingBridge = nullptr;
} // namespace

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
    stopTimer();
    for (auto* p : parameters)
        if (p != nullptr)
            p->removeListener (this);
}

void EqParameterBridge::timerCallback()
{
    const auto* saved = publishingBridge;
    publishingBridge = this;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto* p = parameters[(size_t) slot];
        if (p == nullptr || ! isAutomatic (slot))
            continue;
        const float target = juce::jlimit (0.0f, 1.0f, automaticValue (slot));
        if (std::abs (p->getValue() - target) > 0.0001f && isAutomatic (slot))
            p->setValueNotifyingHost (target);
    }

    publishingBridge = saved;
}

void EqParameterBridge::parameterValueChanged (int parameterIndex, float newValue)
{
    if (publishingBridge == this)
        return;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto* p = parameters[(size_t) slot];
        if (p != nullptr && p->getParameterIndex() == parameterIndex)
        {
            onManualChange (slot, juce::jlimit (0.0f, 1.0f, newValue));
            return;
        }
    }
}
} // namespace solmere
