// Every control's place: its design-canvas rectangle scaled to the window.
#include "master/PluginEditor.h"

#include "core/BandModel.h"
#include "master/editor/EditorLayout.h"

void PellixAudioProcessorEditor::resized()
{
    namespace design = solmere::master::design;
    const int width = getWidth(), height = getHeight();
    const auto place = [width, height] (juce::Component& control, juce::Rectangle<float> designRect) {
        control.setBounds (solmere::master::scaleToWindow (designRect, width, height));
    };

    place (comparisonAButton, design::comparisonA);
    place (comparisonBButton, design::comparisonB);
    place (undoButton, design::undo);
    place (gainMatchToggle, design::gainMatch);
    deltaToggle.setBounds ({});
    place (checkButton, design::check);
    place (bypassToggle, design::bypass);
    place (settingsButton, design::settings);
    place (profileBox, design::profileBox);
    place (balanceScoreLabel, design::balanceScore);
    place (followButton, design::follow);
    place (learnButton, design::learn);
    place (holdButton, design::hold);

    juce::ToggleButton* switches[] { &eqToggle, &compressorToggle, &stereoToggle, &maximizerToggle };
    for (size_t i = 0; i < std::size (switches); ++i)
    {
        place (*switches[i], design::sectionSwitches[i]);
        sectionLockButtons[i].setBounds (solmere::master::lockBoundsForText (switches[i]->getBounds(), switches[i]->getButtonText()));
    }

    for (int p = 0; p < solmere::numBands; ++p)
    {
        const auto band = (size_t) solmere::bandsInFrequencyOrder[(size_t) p];
        place (bandGainSliders[band], design::bandGain (p));
        place (bandFrequencySliders[band], design::bandFrequency (p));
    }
    for (size_t i = 0; i < compressorSliders.size(); ++i)
        place (compressorSliders[i], design::compressorKnobs[i]);
    place (widthSlider, design::width);
    place (liftSlider, design::lift);
    place (ceilingSlider, design::ceiling);
    place (cutSliders[0], design::lowCut);
    place (cutSliders[1], design::highCut);

    juce::Component* hidden[] { &loudnessTargetBox, &oversamplingBox, &truePeakToggle, &resetMeterButton };
    for (size_t i = 0; i < std::size (hidden); ++i)
        place (*hidden[i], design::hiddenSettings[i]);
}
