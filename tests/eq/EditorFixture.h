/*
 * A gtest fixture that prepares a processor harness, builds the processor's real editor and points
 * the editor's display clock at a simulated time, so a test drives the editor's timer by hand
 * instead of waiting for it. tick moves the clock forward 1/30 s and then runs one timer callback.
 * play feeds that many 1/30 s chunks of noise through the harness, normally ticking once after
 * each chunk. child, parameterIndex and mouse look up the editor's components and parameters and
 * build events for them. The editor is built in the constructor after the harness is prepared, and
 * released in the destructor.
 */
#pragma once

#include "GestureCounter.h"
#include "ProcessorHarness.h"
#include "eq/PluginEditor.h"

#include <map>

namespace solmere::eq::test
{
using solmere::test::GestureCounter;

/** A prepared processor with its real editor, whose timer is ticked by hand on a simulated clock. */
struct EditorFixture : testing::Test
{
    EditorFixture()
    {
        harness.prepare();
        // The unique_ptr takes ownership of the editor that createEditor returns.
        editor.reset (dynamic_cast<PellixAudioProcessorEditor*> (harness.processor->createEditor()));
        // The lambda reads clockSeconds through this, so the editor's time moves only when a test
        // calls tick.
        editor->setDisplayClock ([this] { return clockSeconds; });
    }

    ~EditorFixture() override { editor.reset(); }

    PellixAudioProcessor& processor() { return *harness.processor; }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the callback, so each callback sees a gap of exactly 1/30 s
            // since the previous one.
            clockSeconds += 1.0 / 30.0;
            editor->timerCallback();
        }
    }

    /** Plays seconds of steady noise (usable by the analysis), ticking the editor every 1/30 s. */
    void play (double seconds, float amplitude = 0.3f, bool withTicks = true)
    {
        // The number of samples in one 1/30 s tick, truncated; at 48000 Hz that is 1600.
        const int chunk = (int) (harness.rate / 30.0);
        // Rounding up means a part of a tick still plays a whole chunk: 8.5 s gives 255 chunks and
        // 2.0 s gives 60.
        const int chunks = (int) std::ceil (seconds * 30.0);
        for (int i = 0; i < chunks; ++i)
        {
            // Each chunk gets its own seed, 17 + i, so the chunks differ from each other but
            // repeat from run to run.
            const auto n = noise (chunk, amplitude, (unsigned) (17 + i));
            // The same buffer goes to both channels.
            harness.run ({ n, n });
            if (withTicks)
                tick();
        }
    }

    template <typename ComponentType>
    ComponentType& child (const juce::String& name)
    {
        // Returns the first direct child that has the name and is of the requested type; a child
        // with the right name but another type is skipped.
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (c))
                    return *typed;
        // The failure is recorded first; the throw is still needed because the function must
        // return a reference.
        ADD_FAILURE() << "no child named " << name;
        throw std::runtime_error ("missing child");
    }

    int parameterIndex (const juce::String& id)
    {
        auto* p = harness.parameter (id);
        // Gives -1 when the harness has no parameter with that id.
        return p != nullptr ? p->getParameterIndex() : -1;
    }

    /** A left-button mouse event on a component, as the framework delivers it. */
    static juce::MouseEvent mouse (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                   bool dragged = false)
    {
        // The event time and the mouse-down time are the same moment, with a click count of 1.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now, 1, dragged };
    }

    Harness harness;
    // The simulated time in seconds that tick advances and the editor's display clock returns.
    double clockSeconds = 1000.0;
    std::unique_ptr<PellixAudioProcessorEditor> editor;
};
} // namespace solmere::eq::test
