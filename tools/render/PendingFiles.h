#pragma once

namespace solmere::render
{
/** Files a render is still writing (the temporary files beside its outputs): an interrupted render
    removes them before it ends, so a stopped render leaves nothing behind. */

/** On SIGINT, SIGTERM and SIGHUP: remove every pending file, then end with the signal as if it had
    not been caught (the shell sees 128 + the signal's number). Call once, at start. */
void removePendingFilesOnSignals();

/** Adds a path to the pending files; returns a slot to pass to forgetPendingFile, or -1 when the
    table is full or the path too long (the file is then only removed by its owner). */
int rememberPendingFile (const char* path) noexcept;

/** Takes a file off the pending list (it was committed or deleted by its owner). */
void forgetPendingFile (int slot) noexcept;
} // namespace solmere::render
