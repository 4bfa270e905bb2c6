/*
 * Hands the renderer either a progress bar that redraws itself in place on stderr or an empty
 * callback, depending on the request and on whether stderr is a terminal.
 */
#include "tools/render/Progress.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace solmere::render
{
namespace
{
    void drawProgress (double fraction)
    {
        constexpr int width = 40;
        // Rounds to the nearest of 40 cells, so a fraction of 0.5 fills 20 cells and shows 50%.
        const int filled = (int) (fraction * width + 0.5);
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), '.').c_str(), (int) (fraction * 100.0 + 0.5));
        if (fraction >= 1.0)
            std::fputc ('\n', stderr);
        std::fflush (stderr);
    }
} // namespace

ProgressCallback terminalProgress (bool wanted)
{
    if (wanted && isatty (fileno (stderr)))
        return drawProgress;
    return {};
}
} // namespace solmere::render
