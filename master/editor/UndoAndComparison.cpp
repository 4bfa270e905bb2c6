// One undo step that swaps, and two comparison slots. Both hold the processor's full saved state
// and live only as long as the window.
#include "master/PluginEditor.h"

#include "master/PluginProcessor.h"

namespace
{
juce::MemoryBlock stateOf (PellixAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void restore (PellixAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace

void PellixAudioProcessorEditor::captureUndoState()
{
    undoState = stateOf (audioProcessor);
}

void PellixAudioProcessorEditor::restoreUndoState()
{
    if (undoState.isEmpty())
        return;
    auto current = stateOf (audioProcessor);
    restore (audioProcessor, undoState);
    undoState = std::move (current); // undo again swaps back
    syncControlsFromProcessor();
}

void PellixAudioProcessorEditor::selectComparisonSlot (int slot)
{
    const int target = slot > 0 ? 1 : 0;
    if (target == currentComparisonSlot)
        return;

    comparisonSlots[(size_t) currentComparisonSlot] = stateOf (audioProcessor);
    undoState = comparisonSlots[(size_t) currentComparisonSlot];

    // Locks protect work in progress; they belong to the session, not to a comparison state.
    auto& p = audioProcessor;
    const bool locks[] { p.isEqSectionLocked(), p.isCompressorSectionLocked(), p.isStereoSectionLocked(), p.isMaximizerSectionLocked() };

    if (! comparisonSlots[(size_t) target].isEmpty())
        restore (p, comparisonSlots[(size_t) target]);

    p.setEqSectionLockedFromEditor (locks[0]);
    p.setCompressorSectionLockedFromEditor (locks[1]);
    p.setStereoSectionLockedFromEditor (locks[2]);
    p.setMaximizerSectionLockedFromEditor (locks[3]);

    currentComparisonSlot = target;
    syncControlsFromProcessor();
}
