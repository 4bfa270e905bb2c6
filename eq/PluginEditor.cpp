// Solmere EQ's window: construction, layout and the 30 Hz timer. The controls' set-up and the
// commands are in editor/EditorControls.cpp, the mouse in editor/EditorMouse.cpp, painting in
// editor/EditorPaint.cpp.
#include "eq/PluginEditor.h"

#include "eq/EditorCommands.h"
#include "eq/PluginProcessor.h"
#include "eq/editor/EqReadings.h"

using namespace solmere::eqeditor;

PellixAudioProcessorEditor::PellixAudioProcessorEditor (PellixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    using Components = std::initializer_list<juce::Component*>;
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

    detailLabel.setVisible (false);
    suggestionLabel.setVisible (false);
    updateCorrectionButtons();
    correctButton.setVisible (false);
    trimSlider.setVisible (false);

    display.seed (readEqReadings (processor));

    setResizable (true, true);
    setResizeLimits (1150, 750, 1840, 1200);
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (1.5333333333333334);
    setSize (1150, 750);
    startTimerHz (30);
}

PellixAudioProcessorEditor::~PellixAudioProcessorEditor()
{
    stopTimer();
    for (auto& s : bandSliders)
        s.setLookAndFeel (nullptr);
    using Components = std::initializer_list<juce::Component*>;
    for (auto* c : Components { &learnButton, &followButton, &holdButton, &cutSliders[0], &cutSliders[1], &learnProfileBox })
        c->setLookAndFeel (nullptr);
}

EqLayout PellixAudioProcessorEditor::layout() const { return { (float) getWidth(), (float) getHeight() }; }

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
    for (int i = 0; i < 14; ++i)
        bandSliders[(size_t) i].setBounds (l.utilityControlBounds (i).toNearestInt());
    cutSliders[0].setBounds (l.utilityControlBounds (lowCutControl).toNearestInt());
    cutSliders[1].setBounds (l.utilityControlBounds (highCutControl).toNearestInt());
    learnProfileBox.setBounds (l.learnProfileBoxBounds().toNearestInt());
    detailLabel.setBounds (0, 0, 1, 1);
    suggestionLabel.setBounds (0, 0, 1, 1);
    // Never shown, but placed: beside the Hold button and at the footer's right end.
    correctButton.setBounds (l.symbolButtonBounds (holdSymbol).translated (0.0f, l.modeSize + 30.0f).toNearestInt());
    trimSlider.setBounds (getWidth() - 100, 82, 72, juce::jmax (0, (int) l.flowerHeight));
}

void PellixAudioProcessorEditor::setClock (std::function<double()> secondsNow) { clock = std::move (secondsNow); }

double PellixAudioProcessorEditor::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes() * 0.001;
}

void PellixAudioProcessorEditor::prepareStandaloneWindow()
{
    if (windowPrepared || processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        window->setName ("Orivane EQ");
        window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
        // Centring needs a screen; without one (a headless run) the window stays where it is.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            window->centreWithSize (window->getWidth(), window->getHeight());
        windowPrepared = true;
    }
}

void PellixAudioProcessorEditor::timerCallback()
{
    const double t = now();
    display.advanceClock (t);
    prepareStandaloneWindow();

    if (! isSliderHeld (cutSliders[0]))
        cutSliders[0].setValue (processor.getLowCutNormalized(), juce::dontSendNotification);
    if (! isSliderHeld (cutSliders[1]))
        cutSliders[1].setValue (processor.getHighCutNormalized(), juce::dontSendNotification);

    if (solmere::engageHoldIfAsked (processor))
        updateCorrectionButtons();
    updateLearnProfileMenu();

    const auto readings = readEqReadings (processor);
    display.follow (readings);
    if (std::abs (trimSlider.getValue() - (double) processor.getOverallGainDb()) > 0.0001)
        trimSlider.setValue (processor.getOverallGainDb(), juce::dontSendNotification);
    motion.advance (readings, t);

    suggestionLabel.setText (processor.getCurrentSuggestionText(), juce::dontSendNotification);
    detailLabel.setText ({}, juce::dontSendNotification);
    updateCorrectionButtons();
    repaint();
}
