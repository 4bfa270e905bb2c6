// The controls follow the processor: after construction, undo and comparison, and on every tick.
#include "master/PluginEditor.h"

#include "core/BandModel.h"
#include "master/EditorCommands.h"
#include "master/PluginProcessor.h"

namespace
{
/** A slider the user is dragging stays under the user's hand. */
bool isHeldWithMouse (const juce::Slider& slider)
{
    return slider.getThumbBeingDragged() >= 0 || slider.isMouseButtonDown();
}

void followUnlessHeld (juce::Slider& slider, double value)
{
    if (! isHeldWithMouse (slider))
        slider.setValue (value, juce::dontSendNotification);
}

void setLit (juce::Button& button, bool lit)
{
    button.setToggleState (lit, juce::dontSendNotification);
}

float dimmedUnless (bool sectionOn) { return sectionOn ? 1.0f : 0.35f; }
} // namespace

void PellixAudioProcessorEditor::syncControlsFromProcessor()
{
    const juce::ScopedValueSetter<bool> syncing (syncingControls, true);
    auto& p = audioProcessor;

    for (int b = 0; b < solmere::numBands; ++b)
    {
        followUnlessHeld (bandGainSliders[(size_t) b], ((double) p.getSmoothedBandAmount (b) - 0.5) * 18.0);
        followUnlessHeld (bandFrequencySliders[(size_t) b], p.getDimensionFrequencyNorm (b));
    }
    followUnlessHeld (compressorSliders[0], p.getCompressorGlue());
    followUnlessHeld (compressorSliders[1], p.getCompressorSpeed());
    followUnlessHeld (compressorSliders[2], p.getCompressorMix());
    followUnlessHeld (widthSlider, p.getStereoWidth());
    followUnlessHeld (liftSlider, p.getLimiterDriveDb());
    followUnlessHeld (ceilingSlider, p.getLimiterCeilingDb());
    followUnlessHeld (cutSliders[0], p.getLowCutNormalized());
    followUnlessHeld (cutSliders[1], p.getHighCutNormalized());

    setLit (gainMatchToggle, p.isGainMatchEnabled());
    setLit (deltaToggle, p.isDeltaEnabled());
    setLit (eqToggle, p.isEqSectionEnabled());
    setLit (compressorToggle, p.isCompressorSectionEnabled());
    setLit (stereoToggle, p.isStereoSectionEnabled());
    setLit (maximizerToggle, p.isMaximizerSectionEnabled());
    setLit (sectionLockButtons[0], p.isEqSectionLocked());
    setLit (sectionLockButtons[1], p.isCompressorSectionLocked());
    setLit (sectionLockButtons[2], p.isStereoSectionLocked());
    setLit (sectionLockButtons[3], p.isMaximizerSectionLocked());

    // A switched-off section's controls stay usable but read as inactive.
    const float eqAlpha = dimmedUnless (p.isEqSectionEnabled());
    for (auto* group : { &bandGainSliders, &bandFrequencySliders })
        for (auto& slider : *group)
            slider.setAlpha (eqAlpha);
    for (auto& slider : cutSliders)
        slider.setAlpha (eqAlpha);
    for (auto& slider : compressorSliders)
        slider.setAlpha (dimmedUnless (p.isCompressorSectionEnabled()));
    widthSlider.setAlpha (dimmedUnless (p.isStereoSectionEnabled()));
    liftSlider.setAlpha (dimmedUnless (p.isMaximizerSectionEnabled()));
    ceilingSlider.setAlpha (dimmedUnless (p.isMaximizerSectionEnabled()));

    static const char* const checkTexts[] { "CHECK", "MONO", "SMALL", "PHONE" };
    const int translationMode = juce::jlimit (0, 3, p.getTranslationMode());
    checkButton.setButtonText (checkTexts[translationMode]);
    // Lit while a check changes what is heard, so an active check never looks idle.
    setLit (checkButton, translationMode != 0);

    profileBox.setSelectedItemIndex (p.getSourceContext(), juce::dontSendNotification);
    loudnessTargetBox.setSelectedItemIndex (p.getLoudnessTargetChoice(), juce::dontSendNotification);
    oversamplingBox.setSelectedItemIndex (p.getOversamplingChoice(), juce::dontSendNotification);
    setLit (truePeakToggle, p.isTruePeakEnabled());
    if (auto* bypass = bypassParameter())
        setLit (bypassToggle, bypass->getValue() > 0.5f);

    // A finished Learn passage asks for Hold; the request is taken once, so it is honoured here
    // and not stored as an undo step.
    solmere::master::engageHoldIfAsked (p);

    const bool following = p.isCorrectEnabled() && p.getCorrectionMode() == 1;
    const bool held = following && p.isCorrectionHeld();
    setLit (followButton, following && ! held);
    setLit (learnButton, p.getLearnCaptureState() == 1);
    setLit (holdButton, held);

    setLit (comparisonAButton, currentComparisonSlot == 0);
    setLit (comparisonBButton, currentComparisonSlot == 1);
}
