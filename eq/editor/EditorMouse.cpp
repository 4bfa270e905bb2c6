// The editor's own mouse handling (presses no child control takes): the mode slots run their
// commands, and the area around each knob and cut slider drags that control.
#include "eq/PluginEditor.h"

#include "eq/PluginProcessor.h"

using namespace solmere::eq;

// The cut controls read the processor's cut values directly. Other indices go through
// bandOfUtilityControl, and an index with no band reads as 0.
float PellixAudioProcessorEditor::getUtilityControlNormalizedValue (int index) const
{
    if (index == lowCutControl)
        return processor.getLowCutNormalized();
    if (index == highCutControl)
        return processor.getHighCutNormalized();
    const int band = bandOfUtilityControl (index);
    if (band < 0)
        return 0.0f;
    return isFrequencyControl (index) ? processor.getDimensionFrequencyNorm (band) : processor.getAppliedBandAmount (band);
}

void PellixAudioProcessorEditor::setUtilityControlNormalizedValue (int index, float value)
{
    // Clamping here stops a drag that runs past either end at 0 or 1, whatever the starting value.
    const float v = juce::jlimit (0.0f, 1.0f, value);
    if (index == lowCutControl)
    {
        processor.setLowCutNormalizedFromEditor (v);
        return;
    }
    if (index == highCutControl)
    {
        processor.setHighCutNormalizedFromEditor (v);
        return;
    }
    const int band = bandOfUtilityControl (index);
    if (band < 0)
        return;
    // Each branch sets one dimension and keeps the band's other current value, so the flower
    // target moves along one axis only.
    if (isFrequencyControl (index))
    {
        processor.setDimensionFrequencyFromEditor (band, v);
        display.setFlowerTarget (band, amountToShownDb (processor.getAppliedBandAmount (band)), v);
    }
    else
    {
        processor.setDimensionAmountFromEditor (band, v);
        display.setFlowerTarget (band, amountToShownDb (v), processor.getDimensionFrequencyNorm (band));
    }
}

namespace
{
// Returns the first of Learn, Follow and Hold whose button bounds hold the point, or -1.
int symbolAt (const Layout& l, juce::Point<float> p)
{
    for (int symbol : { learnSymbol, followSymbol, holdSymbol })
        if (l.symbolButtonBounds (symbol).contains (p))
            return symbol;
    return -1;
}
} // namespace

void PellixAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto l = layout();
    const bool overControl = l.utilityControlAt (e.position) >= 0 || symbolAt (l, e.position) >= 0;
    setMouseCursor (overControl ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void PellixAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

// The mode slots take precedence over the controls. A drag records its start position and value,
// and the immediate mouseDrag call with zero movement writes the start value back clamped.
void PellixAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto l = layout();
    switch (symbolAt (l, e.position))
    {
        case learnSymbol: runLearnCommand(); return;
        case followSymbol: runFollowCommand(); return;
        case holdSymbol: runHoldCommand(); return;
        default: break;
    }

    dragControl = l.utilityControlAt (e.position);
    if (dragControl < 0)
        return;
    dragStartPosition = e.position;
    dragStartValue = getUtilityControlNormalizedValue (dragControl);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    mouseDrag (e);
    repaint();
}

void PellixAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragControl < 0)
        return;
    const auto delta = e.position - dragStartPosition;
    // Right and up both raise the value; 160 px span the whole range.
    setUtilityControlNormalizedValue (dragControl, dragStartValue + (delta.x - delta.y) / 160.0f);
    repaint();
}

void PellixAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    // Clearing dragControl makes any further mouseDrag a no-op until the next press on a control.
    dragControl = -1;
    repaint();
}
