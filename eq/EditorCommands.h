#pragma once

class PellixAudioProcessor;

namespace solmere::eq
{
/** Solmere EQ's Learn, Follow and Hold buttons as the processor sees them: the same ordered calls
    wherever they are pressed (the editor, the offline renderer). Message thread only. */

/** Learn: Learn mode, correct on, Hold off, and a new passage begins. */
void pressLearn (PellixAudioProcessor& processor);

/** Follow: Follow mode, correct on, Hold off; pressed while already following, it turns the correction off. */
void pressFollow (PellixAudioProcessor& processor);

/** Hold: Follow mode with the correction held (not a toggle). */
void pressHold (PellixAudioProcessor& processor);

/** Turns a finished Learn passage into a Hold when the processor asks for it (the editor checks on
    every timer tick). Returns true when it did. */
bool engageHoldIfAsked (PellixAudioProcessor& processor);
} // namespace solmere::eq
