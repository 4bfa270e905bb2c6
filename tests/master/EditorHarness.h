#pragma once

#include "ProcessorHarness.h"

#include "master/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace solmere::test
{
/** A prepared processor with its window open, as a standalone shell shows it. */
class EditorTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        harness.prepare();
        editor = std::make_unique<PellixAudioProcessorEditor> (processor());
    }

    void TearDown() override { editor.reset(); }

    /** Closes the window and starts again with a fresh processor. */
    void reopen()
    {
        editor.reset();
        harness = solmere::test::Harness (48000.0, 512);
        SetUp();
    }

    PellixAudioProcessor& processor() { return *harness.processor; }

    /** The window's child of the given type and component name; the test fails without one. */
    template <typename Control>
    Control& control (const juce::String& name)
    {
        for (auto* child : editor->getChildren())
            if (auto* typed = dynamic_cast<Control*> (child); typed != nullptr && child->getName() == name)
                return *typed;
        ADD_FAILURE() << "no control named " << name;
        throw std::runtime_error ("missing control");
    }

    juce::Button& button (const juce::String& name) { return control<juce::Button> (name); }
    juce::Slider& slider (const juce::String& name) { return control<juce::Slider> (name); }

    /** Clicks a button the way the framework does (the click arrives as a message) and lets it arrive. */
    void click (juce::Button& target)
    {
        target.triggerClick();
        pumpMessages();
    }

    static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }

    /** Plays a stretch of steady noise through the processor (what the audio thread would do). */
    void play (double seconds, float level = 0.3f)
    {
        const int length = (int) (seconds * harness.rate);
        const auto source = noise (length, level, 11);
        harness.run ({ source, source });
    }

    /** A left-button mouse event on a control at a position, as the framework delivers it. */
    static juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1,
                                 position != downPosition);
    }

    solmere::test::Harness harness { 48000.0, 512 };
    std::unique_ptr<PellixAudioProcessorEditor> editor;
};
} // namespace solmere::test
