#pragma once

#include "core/ui/ChangeTracker.h"
#include "core/ui/DisplayClock.h"
#include "core/ui/LearnableEqSlider.h"
#include "core/ui/ShowingState.h"
#include "eq/editor/Backdrop.h"
#include "eq/editor/DisplayState.h"
#include "eq/editor/Layout.h"
#include "eq/editor/Motion.h"
#include "eq/editor/EditorLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <functional>

class PellixAudioProcessor;

/** Solmere EQ's window: the learn-goal box, the Follow, Learn and Hold buttons, fourteen band knobs
    and the two cuts around the flower display, laid out in real pixels (23:15, 1150 x 750 at start).
    The buttons and knobs are transparent hit areas whose look comes from paint(); a 30 Hz timer keeps
    the display and the controls in step with the processor. Its files: PluginEditor.cpp (construction,
    layout, the timer), editor/EditorControls.cpp (control set-up and commands), editor/EditorMouse.cpp
    (the editor's own hit testing and drags), editor/EditorPaint.cpp (paint). */
class PellixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Timer
{
public:
    using FlowerNode = solmere::eq::FlowerNode;

    explicit PellixAudioProcessorEditor (PellixAudioProcessor&);
    ~PellixAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** One 30 Hz tick: follows the processor, animates, repaints. */
    void timerCallback() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    //============================================================================== geometry
    juce::Point<float> getFlowerCentre() const;
    float getFlowerRadius() const;
    /** 0 Learn, 1 Follow, 2 Hold. */
    juce::Rectangle<float> getSymbolButtonBounds (int index) const;
    juce::Rectangle<float> getUtilityControlBounds (int index) const;
    int getUtilityControlAt (juce::Point<float> point) const;

    //============================================================================== utility controls
    float getUtilityControlNormalizedValue (int index) const;
    void setUtilityControlNormalizedValue (int index, float value);

    //============================================================================== commands
    void runLearnCommand();
    void runFollowCommand();
    void runHoldCommand();
    void updateLearnProfileMenu();
    void updateCorrectionButtons();

    /** Where the animation takes its wall-clock seconds from; tests and the offline renderer drive
        simulated time through it. An empty clock restores the high-resolution millisecond counter. */
    void setDisplayClock (solmere::DisplayClock clock);

    const solmere::eq::DisplayState& getDisplayState() const noexcept { return display; }
    const solmere::eq::Motion& getMotion() const noexcept { return motion; }
    /** The flower's still parts as the last paint left them. */
    const solmere::visuals::CompassStillParts& getStillParts() const noexcept { return still; }

private:
    void configureModeButtons();
    void configureBandSliders();
    void configureLearnProfileBox();
    void configureTrimSlider();
    void configureCutSliders();
    void prepareStandaloneWindow();
    bool isSliderHeld (const juce::Slider&) const;
    solmere::eq::Layout layout() const;
    double now() const;
    /** The mode button under the pointer (0 Learn, 1 Follow, 2 Hold), -1 none. */
    int hoveredSymbol() const;
    /** Repaints the flower's card when what it draws changed, and any other part whose values
        changed since it was painted. */
    void repaintWhatMoved (const solmere::eq::Readings& readings);

    PellixAudioProcessor& processor;

    juce::TextButton correctButton { "correct" }, learnButton { "learn" }, followButton { "follow" }, holdButton { "hold" };
    solmere::eq::EditorLookAndFeel lookAndFeel;
    juce::ComboBox learnProfileBox;
    juce::Slider trimSlider;
    std::array<solmere::LearnableEqSlider, 2> cutSliders;
    std::array<solmere::LearnableEqSlider, 14> bandSliders;
    juce::Label detailLabel, suggestionLabel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    /** Focus outlines only after the keyboard was used. */
    solmere::ui::FocusVisibility focusVisibility { *this };

    int dragControl = -1;
    juce::Point<float> dragStartPosition;
    float dragStartValue = 0.0f;
    int shownProfileIndex = -1, shownSourceContext = -1;

    // The display state the timer writes and painting reads.
    solmere::eq::DisplayState display;
    solmere::eq::Motion motion;
    bool windowPrepared = false;
    solmere::DisplayClock displayClock = solmere::systemDisplayClock();
    solmere::eq::Backdrop backdrop;
    /** The flower's parts that stand still while no music plays, kept as images. */
    solmere::visuals::CompassStillParts still;
    solmere::ui::ChangeTracker changes;
    /** Whether the window is on screen, without asking the window system on every tick. */
    solmere::ui::ShowingState showing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessorEditor)
};
