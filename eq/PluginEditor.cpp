// Solmere EQ's window: construction, layout and the 30 Hz timer. The controls' set-up and the
// commands are in editor/EditorControls.cpp, the mouse in editor/EditorMouse.cpp, painting in
// editor/EditorPaint.cpp.
#include "eq/PluginEditor.h"

#include "eq/EditorCommands.h"
#include "eq/PluginProcessor.h"
#include "eq/editor/Painting.h"
#include "eq/editor/Readings.h"
#include "core/ui/ScreenFit.h"

using namespace solmere::eq;

PellixAudioProcessorEditor::PellixAudioProcessorEditor (PellixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    using Components = std::initializer_list<juce::Component*>;
    // These controls are transparent hit areas; paint() draws how they look.
    for (auto* c : Components { &correctButton, &learnButton, &followButton, &holdButton, &learnProfileBox, &trimSlider })
        addAndMakeVisible (c);
    for (auto& s : cutSliders)
        addAndMakeVisible (s);
    for (auto& s : bandSliders)
        addAndMakeVisible (s);
    addAndMakeVisible (detailLabel);
    addAndMakeVisible (suggestionLabel);

    configureModeButtons();
    configureBandSliders();
    configureLearnProfileBox();
    configureTrimSlider();
    configureCutSliders();

    // The two labels, the Correct button and the trim slider are added but kept hidden. The timer
    // still sets their text and values, and resized still places them.
    detailLabel.setVisible (false);
    suggestionLabel.setVisible (false);
    updateCorrectionButtons();
    correctButton.setVisible (false);
    trimSlider.setVisible (false);

    // Gives the display the processor's current readings before the first timer tick, so the first
    // paint already reflects them.
    display.seed (readReadings (processor));

    // Tab walks the window's own controls and wraps round, also inside a host's window.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    // The backdrop fills every pixel: nothing behind the editor (a host's or the standalone
    // shell's window) needs painting first.
    setOpaque (true);
    // The controls explain themselves after the same pause as in the master window, in this look.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 650);
    // The tooltip window borrows the editor's lookAndFeel member; the destructor detaches it
    // again.
    tooltipWindow->setLookAndFeel (&lookAndFeel);

    setResizable (true, true);
    // Both limits keep the 23:15 ratio that the constrainer fixes: 1150/750 and 1840/1200 are both
    // 1.5333.
    setResizeLimits (1150, 750, 1840, 1200);
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (1.5333333333333334);
    setSize (1150, 750);
    startTimerHz (30);
}

PellixAudioProcessorEditor::~PellixAudioProcessorEditor()
{
    // Stopping the timer first means no tick runs during teardown. The look-and-feel pointers are
    // then cleared so no component keeps the lookAndFeel member.
    stopTimer();
    tooltipWindow->setLookAndFeel (nullptr);
    for (auto& s : bandSliders)
        s.setLookAndFeel (nullptr);
    using Components = std::initializer_list<juce::Component*>;
    for (auto* c : Components { &learnButton, &followButton, &holdButton, &cutSliders[0], &cutSliders[1], &learnProfileBox })
        c->setLookAndFeel (nullptr);
}

// Built fresh from the current size on every call, so painting, hit testing and the getters below
// always agree with the window's present bounds.
Layout PellixAudioProcessorEditor::layout() const { return { (float) getWidth(), (float) getHeight() }; }

juce::Point<float> PellixAudioProcessorEditor::getFlowerCentre() const { return layout().flowerCentre(); }
float PellixAudioProcessorEditor::getFlowerRadius() const { return layout().flowerRadius(); }
juce::Rectangle<float> PellixAudioProcessorEditor::getSymbolButtonBounds (int index) const { return layout().symbolButtonBounds (index); }
juce::Rectangle<float> PellixAudioProcessorEditor::getUtilityControlBounds (int index) const { return layout().utilityControlBounds (index); }
int PellixAudioProcessorEditor::getUtilityControlAt (juce::Point<float> point) const { return layout().utilityControlAt (point); }

void PellixAudioProcessorEditor::resized()
{
    const auto l = layout();
    learnButton.setBounds (l.symbolButtonBounds (learnSymbol).toNearestInt());
    followButton.setBounds (l.symbolButtonBounds (followSymbol).toNearestInt());
    holdButton.setBounds (l.symbolButtonBounds (holdSymbol).toNearestInt());
    // Band sliders take utility control indices 0..13; the cuts take the lowCutControl and
    // highCutControl positions.
    for (int i = 0; i < 14; ++i)
        bandSliders[(size_t) i].setBounds (l.utilityControlBounds (i).toNearestInt());
    cutSliders[0].setBounds (l.utilityControlBounds (lowCutControl).toNearestInt());
    cutSliders[1].setBounds (l.utilityControlBounds (highCutControl).toNearestInt());
    learnProfileBox.setBounds (l.learnProfileBoxBounds().toNearestInt());
    // The hidden labels get a 1 x 1 box at the origin.
    detailLabel.setBounds (0, 0, 1, 1);
    suggestionLabel.setBounds (0, 0, 1, 1);
    // Never shown, but placed: beside the Hold button and at the footer's right end.
    correctButton.setBounds (l.symbolButtonBounds (holdSymbol).translated (0.0f, l.modeSize + 30.0f).toNearestInt());
    // 100 px in from the right edge, 82 px down, 72 px wide, with the flower's height clamped to
    // at least 0.
    trimSlider.setBounds (getWidth() - 100, 82, 72, juce::jmax (0, (int) l.flowerHeight));
}

void PellixAudioProcessorEditor::setDisplayClock (solmere::DisplayClock clock)
{
    // An empty clock falls back to the system display clock, so now() always has something to
    // call.
    displayClock = clock ? std::move (clock) : solmere::systemDisplayClock();
}

double PellixAudioProcessorEditor::now() const
{
    return displayClock();
}

void PellixAudioProcessorEditor::prepareStandaloneWindow()
{
    // Only the standalone wrapper is handled. windowPrepared is set only once a DocumentWindow
    // parent is found, so earlier ticks retry until the window exists.
    if (windowPrepared || processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        window->setName ("Orivane EQ");
        window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
        // At its largest the window (frame and shell bar included) must still fit the screen.
        solmere::ui::limitEditorToScreen (*this, *window, { 1150, 750 }, { 1840, 1200 }, 1.5333333333333334);
        // Centring needs a screen; without one (a headless run) the window stays where it is.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            window->centreWithSize (window->getWidth(), window->getHeight());
        windowPrepared = true;
    }
}

void PellixAudioProcessorEditor::timerCallback()
{
    // One time value is taken per tick and shared by the clock, the motion and the repaint key, so
    // they animate in step.
    const double t = now();
    display.advanceClock (t);
    display.stepShownRings (layout().flowerRadius());
    prepareStandaloneWindow();

    // While the user holds a cut slider, the processor's value is not written back, so it does not
    // fight the drag. dontSendNotification keeps these updates from reaching the processor.
    if (! isSliderHeld (cutSliders[0]))
        cutSliders[0].setValue (processor.getLowCutNormalized(), juce::dontSendNotification);
    if (! isSliderHeld (cutSliders[1]))
        cutSliders[1].setValue (processor.getHighCutNormalized(), juce::dontSendNotification);

    // When a completed passage asked for hold, the buttons are refreshed at once.
    if (solmere::eq::engageHoldIfAsked (processor))
        updateCorrectionButtons();
    updateLearnProfileMenu();

    const auto readings = readReadings (processor);
    display.follow (readings);
    // A tolerance of 0.0001 dB skips setting the trim slider when the gain has not moved.
    if (std::abs (trimSlider.getValue() - (double) processor.getOverallGainDb()) > 0.0001)
        trimSlider.setValue (processor.getOverallGainDb(), juce::dontSendNotification);
    // Motion advances after display.follow, with the same readings and tick time.
    motion.advance (readings, t);

    suggestionLabel.setText (processor.getCurrentSuggestionText(), juce::dontSendNotification);
    // The detail label is emptied on every tick.
    detailLabel.setText ({}, juce::dontSendNotification);
    updateCorrectionButtons();
    repaintWhatMoved (readings);
}

void PellixAudioProcessorEditor::repaintWhatMoved (const solmere::eq::Readings& readings)
{
    // A window that is not on screen (minimised, hidden, its host's view closed) costs nothing.
    if (! showing.update (*this))
    {
        // While the window is not showing, the tracked values are invalidated and nothing is
        // repainted.
        changes.invalidate();
        return;
    }
    const auto l = layout();
    // Rounds each area outward and adds 2 px, covering drawing that spills just past the float
    // rectangle.
    const auto area = [this] (juce::Rectangle<float> r) { repaint (r.getSmallestIntegerContainer().expanded (2)); };

    // The flower's card (with the mode buttons on it) when anything it draws moved.
    const PaintFrame frame { l, display, motion, readings, now(), learnProfileBox.getBounds().toFloat(), hoveredSymbol() };
    const auto flower = flowerKey (frame);
    // Tracker slots: 0 meters, 1 header, 2 cut and band panel, 3 flower. Each group repaints only
    // its own area.
    if (changes.changed (3, juce::Array<float> (flower.data(), (int) flower.size())))
        area (l.flowerArea());

    const auto& d = display;
    if (changes.changed (0, { d.inputPeak[0], d.inputPeak[1], d.outputPeak[0], d.outputPeak[1] }))
    {
        area (l.inputMeterBounds());
        area (l.outputMeterBounds());
    }
    // The signal fade counts only as on or off around 0.04. Confidence is rounded to whole percent
    // (0.734 becomes 73), so changes below a percent do not repaint the 72 px header.
    juce::Array<float> header { (float) d.scorePercent, d.shownScore, d.signalFade < 0.04f ? 0.0f : 1.0f,
                                readings.held ? 1.0f : 0.0f, readings.follow ? 1.0f : 0.0f, (float) readings.detectedSource,
                                std::round (100.0f * readings.sourceConfidence), display.scoreMeasured ? 1.0f : 0.0f };
    if (changes.changed (1, header))
        area ({ 0.0f, 0.0f, l.width, 72.0f });
    // Four cut values, then amount, frequency and manual flag for each band, in that order.
    juce::Array<float> panel { readings.lowCutHz, readings.highCutHz, readings.lowCutManual ? 1.0f : 0.0f,
                               readings.highCutManual ? 1.0f : 0.0f };
    for (size_t b = 0; b < readings.amount.size(); ++b)
    {
        panel.add (readings.amount[b]);
        panel.add (readings.frequency[b]);
        panel.add (readings.bandManual[b] ? 1.0f : 0.0f);
    }
    if (changes.changed (2, panel))
        area ({ 0.0f, l.rowTop - 4.0f, l.width, l.height - l.rowTop + 4.0f });
}
