// solmere-render-eq: runs Solmere EQ over a file (or its demo) without an audio device. Reached as
// `solmere-render eq ...`, which hands its arguments over unchanged.
#include "tools/render/PendingFiles.h"
#include "tools/render/eq/EqRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    using namespace solmere::render;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseEqArguments (args);
    if (! parsed.options)
    {
        std::cerr << "solmere-render: " << parsed.error << std::endl;
        return 2;
    }
    if (parsed.options->help)
    {
        std::cout << eqHelpText();
        return 0;
    }

    removePendingFilesOnSignals(); // a stopped render leaves no temporary file behind
    juce::ScopedJuceInitialiser_GUI juce; // parameters and the message manager expect it

    const auto& options = *parsed.options;
    const auto result = renderEq (options, terminalProgress (options.progress));
    if (result.exitCode != 0)
    {
        std::cerr << "solmere-render: " << result.error << std::endl;
        return result.exitCode;
    }

    if (options.json)
        std::cout << formatEqJson (result.summary) << std::endl;
    else
        std::cout << formatEqSummary (result.summary);
    return 0;
}
