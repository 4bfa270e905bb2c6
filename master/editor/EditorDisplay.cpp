// The editor's painting and its 30 Hz tick: both read the processor and the controls into plain
// records and hand them to the display state and the window painting (DisplayState, Painting).
#include "master/PluginEditor.h"

#include "master/PluginProcessor.h"
#include "master/editor/Painting.h"
#include "master/editor/ProcessorReadings.h"
#include "master/editor/EditorLayout.h"

#include <cmath>

namespace
{
bool isHeldWithMouse (const juce::Slider& slider)
{
    return slider.getThumbBeingDragged() >= 0 || slider.isMouseButtonDown();
}
} // namespace

void PellixAudioProcessorEditor::setDisplayClock (solmere::DisplayClock clock)
{
    displayClock = clock ? std::move (clock) : solmere::systemDisplayClock();
}

void PellixAudioProcessorEditor::seedDisplay()
{
    display.seed (audioProcessor.getLimiterDriveDb(), audioProcessor.getLimiterCeilingDb(), audioProcessor.getBalanceScore());
}

solmere::master::TickReadings PellixAudioProcessorEditor::readTickReadings() const
{
    auto readings = solmere::master::readTickReadings (audioProcessor);
    readings.profileName = profileBox.getText();
    for (size_t b = 0; b < readings.bands.size(); ++b)
        readings.bands[b].heldByMouse = isHeldWithMouse (bandGainSliders[b]) || isHeldWithMouse (bandFrequencySliders[b]);
    if (auto* bypass = bypassParameter())
        readings.bypassValue = bypass->getValue();
    return readings;
}

solmere::master::PaintReadings PellixAudioProcessorEditor::readPaintReadings() const
{
    // The lower panel reads the controls, which follow the processor except under the mouse.
    auto readings = solmere::master::readPaintReadings (audioProcessor);
    for (size_t b = 0; b < readings.gainDb.size(); ++b)
    {
        readings.gainDb[b] = (float) bandGainSliders[b].getValue();
        readings.frequencyNorm[b] = (float) bandFrequencySliders[b].getValue();
    }
    readings.glue = (float) compressorSliders[0].getValue();
    readings.speed = (float) compressorSliders[1].getValue();
    readings.mix = (float) compressorSliders[2].getValue();
    readings.width = (float) widthSlider.getValue();
    return readings;
}

void PellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto readings = readPaintReadings();
    caches.underlayInBackdrop = backdrop.drawWithUnderlay (g, getWidth(), getHeight(), display, readings, caches, true);
    solmere::master::paintLayer (g, getWidth(), getHeight(), display, readings, solmere::master::Layer::live, &caches);
}

void PellixAudioProcessorEditor::timerCallback()
{
    display.stepClock (displayClock());

    if (! windowPrepared)
        prepareStandaloneWindow();

    display.advance (readTickReadings());

    // The score label carries the score and the hint for tooltips and screen readers; both are
    // published only when they change.
    const auto labelText = display.scoreLabelText();
    if (balanceScoreLabel.getText() != labelText)
        balanceScoreLabel.setText (labelText, juce::dontSendNotification);
    if (display.hintChanged())
    {
        balanceScoreLabel.setTooltip (display.balanceHint);
        balanceScoreLabel.setDescription (display.balanceHint);
        balanceScoreLabel.setHelpText (display.balanceHint);
    }

    // Every control follows the processor; a finished Learn turns on Hold here.
    syncControlsFromProcessor();
    display.refreshRoundedReadouts (liftSlider.getValue(), ceilingSlider.getValue());
    repaintWhatMoved();
}

solmere::master::RepaintRegions::Values PellixAudioProcessorEditor::readRegionValues() const
{
    const auto paint = readPaintReadings();
    solmere::master::RepaintRegions::Values v;
    v.header = { paint.scoreAvailable ? 1.0f : 0.0f, (float) display.scorePercent };
    // The ring's colour follows the dominant band and the score, like the strands.
    const bool learning = paint.learnCaptureState == 1;
    v.learnRing = { (float) paint.learnCaptureState, learning ? paint.learnProgress : 0.0f,
                    learning ? (float) display.dominantBand : 0.0f, learning ? display.scoreFast : 0.0f };
    v.compassOuter = solmere::master::compassOuterKey (display, paint);
    v.response = solmere::master::responseKey (display, paint);
    v.strands = solmere::master::learnStrandsKey (display, paint);
    v.meters = { display.inputPeak[0], display.inputPeak[1], display.outputPeak[0], display.outputPeak[1],
                 display.shownLoudness, display.shownOutputPeak };
    auto& panel = v.panel;
    panel.clear();
    for (size_t b = 0; b < paint.gainDb.size(); ++b)
    {
        panel.add (paint.gainDb[b]);
        panel.add (paint.frequencyNorm[b]);
    }
    for (float x : { paint.glue, paint.speed, paint.mix, paint.width, std::round (100.0f * paint.correlation),
                     display.compressorReduction, display.limiterReduction, display.shownLift, display.shownCeiling,
                     paint.lowCutHz, paint.highCutHz, std::max (display.outputPeak[0], display.outputPeak[1]) })
        panel.add (x);
    for (bool on : { paint.eqOn, paint.compressorOn, paint.stereoOn, paint.maximizerOn })
        panel.add (on ? 1.0f : 0.0f);
    for (bool manual : paint.bandManual)
        panel.add (manual ? 1.0f : 0.0f);
    for (bool manual : paint.controlManual)
        panel.add (manual ? 1.0f : 0.0f);
    return v;
}

void PellixAudioProcessorEditor::repaintWhatMoved()
{
    // A window that is not on screen (minimised, hidden, its host's view closed) costs nothing.
    if (! showing.update (*this))
    {
        regions.invalidate();
        return;
    }
    for (const auto& area : regions.update (readRegionValues()))
        repaint (solmere::master::scaleToWindow (area, getWidth(), getHeight()).expanded (2));
}
