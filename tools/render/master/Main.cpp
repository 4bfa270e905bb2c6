// solmere-render: runs Solmere Master over a file (or the demo mix) without an audio device, and
// hands `solmere-render eq ...` to the EQ's renderer beside it (the two programs' processors
// share a class name, so they cannot live in one executable).
#include "tools/render/PendingFiles.h"
#include "tools/render/SiblingProgram.h"
#include "tools/render/master/Renderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <iostream>

int main (int argc, char* argv[])
{
    using namespace solmere::render;

    if (argc > 1 && std::strcmp (argv[1], "eq") == 0)
    {
        const auto problem = execSibling ("solmere-render-eq", argv); // returns only when it fails
        std::cerr << "solmere-render: " << problem << std::endl;
        return 1;
    }

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseArguments (args);
    if (! parsed.options)
    {
        std::cerr << "solmere-render: " << parsed.error << std::endl;
        return 2;
    }
    if (parsed.options->help)
    {
        std::cout << (parsed.options->program.isEmpty() ? overviewText() : helpText());
        return 0;
    }

    removePendingFilesOnSignals(); // a stopped render leaves no temporary file behind
    juce::ScopedJuceInitialiser_GUI juce; // parameters and the message manager expect it

    const auto& options = *parsed.options;
    const auto result = renderMaster (options, terminalProgress (options.progress));
    if (result.exitCode != 0)
    {
        std::cerr << "solmere-render: " << result.error << std::endl;
        return result.exitCode;
    }

    if (options.json)
        std::cout << formatJson (result.summary) << std::endl;
    else
        std::cout << formatSummary (result.summary);
    return 0;
}
