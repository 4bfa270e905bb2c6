#pragma once

class PellixAudioProcessor;

namespace solmere::master
{
/** The editor's correction buttons as the processor sees them: each is the same ordered sequence of
    calls wherever it is pressed (the editor, the offline renderer), so they all behave alike.
    Message thread only. */

/** Follow: the correction adapts slowly as the song changes (Hold off, correct on, Follow mode). */
void pressFollow (PellixAudioProcessor& processor);

/** Learn: Hold off, correct on, Learn mode, and a new passage begins. */
void pressLearn (PellixAudioProcessor& processor);

/** Hold: freezes the settled master; Hold is Follow mode with the hold flag set. */
void pressHold (PellixAudioProcessor& processor);

/** Engages Hold when the processor has finished a Learn passage and asks for it (the editor checks
    on every timer tick). Returns true when it did. */
bool engageHoldIfAsked (PellixAudioProcessor& processor);
} // namespace solmere::master
