// solmere-render: runs Solmere Master over a file (or the demo mix) without an audio device.
#include "tools/render/Renderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
// Redraws one line on stderr, returning with \r. At 0.5 this prints 20 '#', 20 '.' and " 50%".
void drawProgress (double fraction)
{
    constexpr int width = 40;
    const int filled = (int) (fraction * width + 0.5);
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), '.').c_str(), (int) (fraction * 100.0 + 0.5));
    // The bar ends its line once it is complete.
    if (fraction >= 1.0)
        std::fputc ('\n', stderr);
    std::fflush (stderr);
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace solmere::render;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseArguments (args);
    if (! parsed.options)
    {
        std::cerr << "solmere-render: " << parsed.error << std::endl;
        // Exit code 2 signals a command-line error. The help check happens before JUCE is
        // initialised.
        return 2;
    }
    if (parsed.options->help)
    {
        std::cout << helpText();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce; // parameters and the message manager expect it

    const auto& options = *parsed.options;
    ProgressCallback progress;
    // The bar is drawn only when --no-progress was not given and stderr is a terminal.
    if (options.progress && isatty (fileno (stderr)))
        progress = drawProgress;

    const auto result = renderMaster (options, progress);
    if (result.exitCode != 0)
    {
        std::cerr << "solmere-render: " << result.error << std::endl;
        // The renderer's own non-zero exit code is passed through unchanged.
        return result.exitCode;
    }

    // Only the final summary goes to stdout, either as JSON or as text.
    if (options.json)
        std::cout << formatJson (result.summary) << std::endl;
    else
        std::cout << formatSummary (result.summary);
    return 0;
}
