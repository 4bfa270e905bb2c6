#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace solmere
{
/** Publishes the automatic EQ values to the sixteen EQ host parameters (seven band amounts,
    seven band frequencies, low cut, high cut) every 50 ms, and reports every change of those
    parameters that it did not make itself as a manual edit. It marks the thread it is publishing
    on, so its own publications are told apart without a gesture or a lock. The mark is a plain
    atomic, not a thread-local: a plug-in's thread-local storage is set up, with a heap allocation,
    the first time a host thread touches it, and the listener runs on the host's audio thread. */
class EqParameterBridge : public juce::Timer,
                          public juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int numSlots = 16;
    static constexpr int lowCutSlot = 14;
    static constexpr int highCutSlot = 15;

    using Parameters = std::array<juce::AudioProcessorParameter*, numSlots>;

    /** Listens to the parameters (slot order: amounts, frequencies, low cut, high cut) and starts the 50 ms timer. */
    EqParameterBridge (const Parameters& parameters,
                       std::function<bool (int slot)> isAutomatic,
                       std::function<float (int slot)> automaticValue,
                       std::function<void (int slot, float value)> onManualChange);

    /** Stops the timer and stops listening. */
    ~EqParameterBridge() override;

    /** One publication pass; the timer calls it, tools without a message loop may call it directly. */
    void timerCallback() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    Parameters parameters;
    std::function<bool (int)> isAutomatic;
    std::function<float (int)> automaticValue;
    std::function<void (int, float)> onManualChange;
    std::atomic<std::thread::id> publishingThread {};

    JUCE_DECLARE_NON_COPYABLE (EqParameterBridge)
};
} // namespace solmere
