#include "master/EditorCommands.h"

#include "master/PluginProcessor.h"

namespace solmere::master
{
// The order of the calls matters: each setter may clear the hold flag or the snapshot the next relies on.

void pressFollow (PellixAudioProcessor& processor)
{
    processor.setCorrectionHoldFromEditor (false);
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionModeFromEditor (1);
}

void pressLearn (PellixAudioProcessor& processor)
{
    processor.setCorrectionHoldFromEditor (false);
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionModeFromEditor (0);
    processor.beginLearnPassageFromEditor();
}

void pressHold (PellixAudioProcessor& processor)
{
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionHoldFromEditor (true);
    processor.setCorrectionModeFromEditor (1);
}

bool engageHoldIfAsked (PellixAudioProcessor& processor)
{
    if (! processor.consumeLearnAutoHoldRequestFromEditor())
        return false;
    pressHold (processor);
    return true;
}
} // namespace solmere::master
