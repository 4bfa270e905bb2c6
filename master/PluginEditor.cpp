#include "master/PluginEditor.h"

#include "core/ui/EditorPalette.h"
#include "master/PluginProcessor.h"
#include "master/editor/EditorLayout.h"
#include "core/ui/ScreenFit.h"

PellixAudioProcessorEditor::PellixAudioProcessorEditor (PellixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), audioProcessor (owner)
{
    setLookAndFeel (&lookAndFeel);

    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &comparisonAButton, &comparisonBButton, &undoButton, &settingsButton, &followButton, &learnButton,
             &holdButton, &gainMatchToggle, &bypassToggle, &eqToggle, &compressorToggle, &stereoToggle,
             &maximizerToggle, &checkButton, &profileBox, &balanceScoreLabel, &widthSlider, &liftSlider, &ceilingSlider })
        addAndMakeVisible (control);
    for (auto& lock : sectionLockButtons)
        addAndMakeVisible (lock);
    for (auto* group : { &bandGainSliders, &bandFrequencySliders })
        for (auto& slider : *group)
            addAndMakeVisible (slider);
    for (auto& slider : cutSliders)
        addAndMakeVisible (slider);
    for (auto& slider : compressorSliders)
        addAndMakeVisible (slider);

    // Kept in step with the processor like every other control, but never shown: the settings
    // menu reaches the same settings, and DELTA has no place in this layout.
    for (juce::Component* hidden : std::initializer_list<juce::Component*> {
             &deltaToggle, &loudnessTargetBox, &oversamplingBox, &truePeakToggle, &resetMeterButton })
        addChildComponent (hidden);

    // Each knob and fader keeps its picture and draws again only when it changed: a repaint of the
    // panel behind them copies the unchanged ones instead of drawing them. (The icon buttons layer
    // many faint strokes, which a transparent picture would round visibly: they draw straight.)
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Slider*> (child) != nullptr)
            child->setBufferedToImage (true);

    setOpaque (true);
    // Tab walks the window's own controls in their explicit order, also inside a host's window.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    configureControls();
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 650);
    seedDisplay();

    setResizable (true, true);
    setResizeLimits (1120, 630, 1920, 1080);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (16.0 / 9.0);
    setSize (1280, 720);

    // Both slots start as the state the window opened with.
    audioProcessor.getStateInformation (comparisonSlots[0]);
    comparisonSlots[1] = comparisonSlots[0];
    startTimerHz (30);
}

PellixAudioProcessorEditor::~PellixAudioProcessorEditor()
{
    // Before any child goes, so none of them draws with a look that is being destroyed.
    setLookAndFeel (nullptr);
}

void PellixAudioProcessorEditor::prepareStandaloneWindow()
{
    // Inside a plug-in host the window belongs to the host.
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        window->setName ("Orivane Master Processor");
        window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
        // At its largest the window (frame and shell bar included) must still fit the screen.
        solmere::ui::limitEditorToScreen (*this, *window, { 1120, 630 }, { 1920, 1080 }, 16.0 / 9.0);
        window->centreWithSize (window->getWidth(), window->getHeight());
        windowPrepared = true;
    }
}

juce::AudioProcessorParameter* PellixAudioProcessorEditor::bypassParameter() const
{
    // The LV2 wrapper takes no bypass parameter (it drives its own port), yet "bypass" works there
    // as an ordinary parameter: BYPASS must still switch it.
    if (auto* hostBypass = audioProcessor.getBypassParameter())
        return hostBypass;
    return audioProcessor.getParameterSet().bypass;
}
