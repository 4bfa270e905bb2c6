/*
 * Applies the Learn, Follow and Hold presses as fixed sequences of the processor's editor setters,
 * and turns a pending auto-hold request from learning into a Hold.
 */
#include "eq/EditorCommands.h"

#include "eq/PluginProcessor.h"

namespace solmere::eq
{
// The order of the calls matters: each setter may clear the hold flag or the passage the next relies on.
void pressLearn (PellixAudioProcessor& processor)
{
    processor.setCorrectionModeFromEditor (0);
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionHoldFromEditor (false);
    processor.beginLearnPassageFromEditor();
}

void pressFollow (PellixAudioProcessor& processor)
{
    // Switching correction off also clears Hold and resets the learn passage.
    if (processor.isCorrectEnabled() && processor.getCorrectionMode() == 1 && ! processor.isCorrectionHeld())
    {
        processor.setCorrectEnabledFromEditor (false);
        return;
    }
    processor.setCorrectionModeFromEditor (1);
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionHoldFromEditor (false);
}

void pressHold (PellixAudioProcessor& processor)
{
    // The mode is not rewritten when Follow is already held, because that setter invalidates the
    // captured hold.
    if (! (processor.isCorrectEnabled() && processor.getCorrectionMode() == 1 && processor.isCorrectionHeld()))
    {
        processor.setCorrectionModeFromEditor (1);
        processor.setCorrectEnabledFromEditor (true);
    }
    processor.setCorrectionHoldFromEditor (true);
}

bool engageHoldIfAsked (PellixAudioProcessor& processor)
{
    // The request is consumed before acting, so each request engages Hold only once.
    if (! processor.consumeLearnAutoHoldRequestFromEditor())
        return false;
    processor.completeLearnPassageAsHoldFromEditor();
    return true;
}
} // namespace solmere::eq
