#pragma once

#include "core/ui/LearnableEqSlider.h"
#include "core/ui/ShowingState.h"
#include "master/editor/DisplayState.h"
#include "master/editor/Backdrop.h"
#include "master/editor/EditorLookAndFeel.h"
#include "master/editor/Painting.h"
#include "master/editor/SymbolPainting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class PellixAudioProcessor;

/** Solmere Master's window: the compass display with the correction buttons, the EQ, dynamics and
    output controls below it, the monitoring bar above, two comparison slots and a one-step undo.
    It changes the processor only through its editor operations and its saved state, and re-reads
    the processor on every tick of its 30 Hz timer.
    Its files: PluginEditor.cpp (construction); in editor/: EditorDisplay.cpp (painting and the
    timer, over DisplayState and Painting), EditorControls.cpp and EditorSliders.cpp (what
    each control is, says and does), EditorSync.cpp (the controls follow the processor),
    UndoAndComparison.cpp, EditorMenus.cpp (the two pop-up menus), EditorResize.cpp with
    EditorLayout (the canvas maths), ValueTexts (what the EQ controls read), SymbolButton.cpp. */
class PellixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Timer
{
public:
    /** A round or square button drawn with an icon instead of a text. */
    class SymbolButton : public juce::Button
    {
    public:
        enum Symbol
        {
            undoSymbol = 0,
            settingsSymbol = 1,
            learnSymbol = 2,
            followSymbol = 3,
            holdSymbol = 4,
            lockSymbol = 5
        };

        SymbolButton (const juce::String& name, int symbolToDraw);
        ~SymbolButton() override;

        void mouseDown (const juce::MouseEvent& event) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;
        void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

        int getSymbol() const noexcept { return symbol; }
        /** True while keyboard focus arrived by Tab or by code (a click shows no ring). */
        bool isShowingFocusRing() const noexcept { return showFocusRing; }

    private:
        int symbol;
        bool showFocusRing = false;
        /** Its painting kept as filled paths between looks. */
        solmere::master::SymbolButtonPicture picture;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SymbolButton)
    };

    explicit PellixAudioProcessorEditor (PellixAudioProcessor& owner);
    ~PellixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** One 30 Hz tick: moves the display towards the processor, publishes the score and its hint,
        syncs the controls (a finished Learn engages Hold there) and repaints. */
    void timerCallback() override;

    /** Where the ticks read the time, in seconds; tests and the offline renderer drive simulated
        time through it. An empty clock restores the high-resolution millisecond counter. */
    void setDisplayClock (solmere::DisplayClock clock);
    /** What painting reads, as the last tick left it. */
    const solmere::master::DisplayState& getDisplayState() const noexcept { return display; }

    /** Writes the processor's current values into the controls without running their handlers;
        a slider held with the mouse keeps its place. Engages Hold when a finished Learn asks for it. */
    void syncControlsFromProcessor();

    /** Stores the processor's full state as the one undo snapshot. */
    void captureUndoState();
    /** Swaps the processor's state with the undo snapshot, so a second undo returns; nothing without one. */
    void restoreUndoState();
    /** Makes comparison slot 0 (A) or 1 (B) current, storing the state being left in its slot. */
    void selectComparisonSlot (int slot);
    int getCurrentComparisonSlot() const noexcept { return currentComparisonSlot; }

    /** Opens the settings menu under the gear button; its choice arrives asynchronously. */
    void showSettingsMenu();
    /** Opens the translation check menu under CHECK; its choice arrives asynchronously. */
    void showTranslationMenu();
    /** The settings menu as it stands now (loudness, oversampling, limiting, reference, report). */
    juce::PopupMenu createSettingsMenu() const;
    /** The translation check menu: off, mono, small speaker, phone. */
    juce::PopupMenu createTranslationMenu() const;
    /** What a chosen settings item does; 0 (dismissed) does nothing. */
    void handleSettingsMenuResult (int itemId);
    /** What a chosen translation item does; 0 (dismissed) does nothing. */
    void handleTranslationMenuResult (int itemId);

    enum MenuItemId
    {
        loudnessTargetItem = 200, // + choice 0-3
        oversamplingItem = 300,   // + choice 0-3
        truePeakItem = 400,
        transientProtectionItem = 410,
        captureReferenceItem = 420,
        clearReferenceItem = 421,
        masterReportItem = 430,
        relearnItem = 431,
        resetLoudnessItem = 500,
        translationItem = 600 // + mode 0-3
    };

private:
    void configureControls();
    void configureTopBar();
    void configureCorrectionButtons();
    void configureSections();
    void configureEqSliders();
    void configureDynamicsSliders();
    void configureHiddenDuplicates();
    /** Lights exactly one of Follow, Learn and Hold (or none) and repaints. */
    void showCorrectionMode (bool followLit, bool learnLit, bool holdLit);
    /** The host bypass, or the processor's own "bypass" where the wrapper takes none. */
    juce::AudioProcessorParameter* bypassParameter() const;
    void prepareStandaloneWindow();
    /** The display's starting values, from the processor as the window opens. */
    void seedDisplay();
    /** What a tick reads: the processor's values, with the sliders the mouse holds and the profile box's text. */
    solmere::master::TickReadings readTickReadings() const;
    /** What painting reads: the processor's values, with the controls' values for the lower panel. */
    solmere::master::PaintReadings readPaintReadings() const;
    /** What each part of the window outside the always-moving stage showed on this tick. */
    solmere::master::RepaintRegions::Values readRegionValues() const;
    /** Repaints the moving stage, and any other part whose values changed since it was painted. */
    void repaintWhatMoved();

    PellixAudioProcessor& audioProcessor;

    solmere::master::EditorLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    /** Focus outlines only after the keyboard was used. */
    solmere::ui::FocusVisibility focusVisibility { *this };

    juce::TextButton comparisonAButton { "A" }, comparisonBButton { "B" };
    SymbolButton undoButton { "Undo", SymbolButton::undoSymbol };
    SymbolButton settingsButton { "Settings", SymbolButton::settingsSymbol };
    SymbolButton followButton { "Follow", SymbolButton::followSymbol };
    SymbolButton learnButton { "Learn", SymbolButton::learnSymbol };
    SymbolButton holdButton { "Hold", SymbolButton::holdSymbol };
    /** EQ, compressor, stereo, maximizer. */
    std::array<SymbolButton, 4> sectionLockButtons {
        SymbolButton { "EQ Lock", SymbolButton::lockSymbol },
        SymbolButton { "Compressor Lock", SymbolButton::lockSymbol },
        SymbolButton { "Stereo Lock", SymbolButton::lockSymbol },
        SymbolButton { "Maximizer Lock", SymbolButton::lockSymbol },
    };
    juce::ToggleButton gainMatchToggle { "GAIN MATCH" }, deltaToggle { "DELTA" }, bypassToggle { "BYPASS" };
    juce::ToggleButton eqToggle { "EQ" }, compressorToggle { "COMP" }, stereoToggle { "STEREO" }, maximizerToggle { "MAX" };
    juce::TextButton checkButton { "CHECK" };
    juce::ComboBox profileBox { "Dynamic Profile" }, loudnessTargetBox { "Loudness Target" }, oversamplingBox { "Oversampling" };
    juce::Label balanceScoreLabel { "Tonal balance score" };
    juce::ToggleButton truePeakToggle { "TRUE PEAK" };
    juce::TextButton resetMeterButton { "RESET METER" };
    /** By band index. */
    std::array<solmere::LearnableEqSlider, 7> bandGainSliders;
    /** By band index, normalised. */
    std::array<solmere::LearnableEqSlider, 7> bandFrequencySliders;
    /** Low cut, high cut, normalised. */
    std::array<solmere::LearnableEqSlider, 2> cutSliders;
    /** Glue, speed, mix. Like the EQ controls, each can be given back to the correction. */
    std::array<solmere::LearnableEqSlider, 3> compressorSliders;
    solmere::LearnableEqSlider widthSlider, liftSlider, ceilingSlider;

    /** A, B: full processor states. */
    std::array<juce::MemoryBlock, 2> comparisonSlots;
    juce::MemoryBlock undoState;
    int currentComparisonSlot = 0;
    /** Set while syncControlsFromProcessor writes values, so that no handler acts on them. */
    bool syncingControls = false;
    /** Set between a dynamics knob's drag start and end (its snapshot is taken at the start). */
    bool knobDragInProgress = false;

    /** The standalone shell's window has its title, buttons and place. */
    bool windowPrepared = false;

    /** The display painting reads, moved only by the tick (editor/EditorDisplay.cpp). */
    solmere::master::DisplayState display;
    solmere::DisplayClock displayClock = solmere::systemDisplayClock();
    /** What does not move, drawn once per size. */
    solmere::master::Backdrop backdrop;
    solmere::master::RepaintRegions regions;
    solmere::master::PaintCaches caches;
    /** Whether the window is on screen, without asking the window system on every tick. */
    solmere::ui::ShowingState showing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessorEditor)
};
