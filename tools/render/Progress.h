#pragma once

#include <functional>

namespace solmere::render
{
/** Called now and then with the fraction done, 0..1. */
using ProgressCallback = std::function<void (double)>;

/** A progress bar on stderr when it is wanted and stderr is a terminal; otherwise nothing, so that
    logs and pipes stay clean. */
ProgressCallback terminalProgress (bool wanted);
} // namespace solmere::render
