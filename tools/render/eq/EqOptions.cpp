/*
 * Parses the EQ renderer's command line into EqRenderOptions and builds its help text.
 * eqOptionRows is the one option table. parseEqArguments hands it to parseOptionTable, whose
 * handlers write into the options and request the rows were built over, and eqHelpText formats the
 * same rows, so help and parsing list the same options. After the table pass, checkEqOptions
 * checks combinations that no single option can see and fixes options.correction. Learn goals are
 * resolved through goalNames, which gives each goal index a display name and an id.
 */
#include "tools/render/eq/EqOptions.h"

#include "eq/ParameterTable.h"
#include "eq/LearnGoals.h"
#include "tools/render/Passage.h"

namespace solmere::render
{
using namespace solmere::eq;

namespace
{
    struct GoalNames
    {
        juce::String displayName, id;
    };

    // The two special indices autoSourceGoal and legacySourceGoal are checked first. Any other
    // index reads eqLearnProfiles directly, so it must be a valid row of that table; both callers
    // pass only 0 to numLearnGoals - 1.
    GoalNames goalNames (int goal)
    {
        if (goal == autoSourceGoal)
            return { juce::String::fromUTF8 (autoSourceGoalName), "auto-source" };
        if (goal == legacySourceGoal)
            return { juce::String::fromUTF8 (legacySourceGoalName), "legacy-source" };
        const auto& row = eqLearnProfiles[(size_t) goal];
        return { juce::String::fromUTF8 (row.profile.name), row.id };
    }

    juce::String parseGoal (const GivenOption& o, EqRenderOptions& options)
    {
        // An empty value gets its own message, saying what --goal expects instead of quoting an
        // empty name.
        if (o.value.isEmpty())
            return "--goal needs a learn goal's name or id (see --help)";
        // findLearnGoal accepts a display name or an id, ignoring case and surrounding spaces; on
        // no match the optional stays empty and the error below is returned.
        options.goal = findLearnGoal (o.value);
        if (! options.goal)
            return "'" + o.value + "' is not a learn goal (see --help for the names and ids)";
        return {};
    }

    juce::String parseDemoSource (const GivenOption& o, EqRenderOptions& options)
    {
        // Only these exact words are accepted; unlike --goal, case matters here.
        if (o.value == "bass")
            options.demoSource = DemoSourceKind::bass;
        else if (o.value == "vocals")
            options.demoSource = DemoSourceKind::vocals;
        else if (o.value == "both")
            options.demoSource = DemoSourceKind::both;
        else
            return "--demo-source takes bass, vocals or both";
        return {};
    }

    juce::String parsePassage (const GivenOption& o, EqRenderOptions& options)
    {
        // An empty result from parsePassageSeconds is the only failure signal; the message spells
        // out the START-END form it expects.
        options.passage = parsePassageSeconds (o.value);
        if (! options.passage)
            return "--passage needs START-END in seconds, with END after START (for example 10-18)";
        return {};
    }

    /** The goals as the help lists them: display name and id. */
    juce::String goalList()
    {
        juce::String text;
        for (int goal = 0; goal < numLearnGoals; ++goal)
        {
            const auto names = goalNames (goal);
            // Pads each id to 24 characters, with at least two spaces after it. For example,
            // "auto-source" (11 characters) gets 13 spaces, so its display name starts 26
            // characters into the line after the two-space indent. Ids of 22 characters or more
            // get just two spaces, which pushes their names further right.
            text << "  " << names.id << juce::String::repeatedString (" ", std::max (2, 24 - names.id.length())) << names.displayName << "\n";
        }
        return text;
    }

    /** The EQ's options, in the order the help lists them; the handlers write into options. */
    std::vector<OptionRow> eqOptionRows (EqRenderOptions& options, CorrectionRequest& request)
    {
        // Adapts a parse function that takes the options into an OptionHandler. The handler
        // captures options by reference, so the rows stay usable only while the options given to
        // eqOptionRows live, as they do in both callers.
        auto into = [&options] (juce::String (*parse) (const GivenOption&, EqRenderOptions&)) -> OptionHandler
        { return [&options, parse] (const GivenOption& o) { return parse (o, options); }; };

        // The order here is the order --help prints; the rows from outputRow, blockRow and the
        // other row helpers are shared with the common options.
        return {
            outputRow (options),
            { { "--demo" }, {}, "render the built-in single-source demo (48 kHz) instead of INPUT", switchOption (options.demo) },
            { { "--demo-source" }, "KIND",
              "what the demo plays: bass (a bass line), vocals (a sung line) or both\n"
              "(the bass line for the first half, the sung line for the second; default)",
              into (parseDemoSource) },
            { { "--demo-seconds" }, "S", "length of the demo in seconds (default 30)", demoSecondsOption (options.demoSeconds) },
            blockRow (options),
            bitsRow (options),
            { { "--goal" }, "NAME",
              "the learn goal, by display name or id (case does not matter; the list\n"
              "is below; default natural-balance). With auto-source the EQ detects the\n"
              "source, and the summary says what it detected and when",
              into (parseGoal) },
            { { "--set" }, "ID=VALUE",
              "set a host parameter by identifier, in plain units: numbers for\n"
              "continuous parameters (band amounts 0 to 1 with 0.5 flat, band\n"
              "frequencies and cuts 0 to 1, overallGain in dB), on/off for switches,\n"
              "an index or the choice text for choices; repeat for several",
              settingOption (options.settings) },
            { { "--auto" }, {},
              "automatic EQ (the default unless --set correct=off): a listening pass\n"
              "learns the loudest 8 s of the input (or --passage) as the editor's Learn\n"
              "does, then the whole file is rendered from its first sample with that\n"
              "learned EQ held",
              switchOption (request.autoRequested) },
            { { "--mode" }, "learn|follow", "learn: as above (default); follow: the correction adapts through the file",
              modeOption (request) },
            { { "--passage" }, "START-END", "the passage to learn from, in seconds (for example 10-18)", into (parsePassage) },
            saveStateRow (options.saveState),
            { { "--load-state" }, "FILE",
              "start from a saved state block (the plug-in's or the renderer's); without\n"
              "--auto or --mode the loaded EQ is rendered as it is, so one EQ can serve\n"
              "many files",
              fileOption (options.loadState) },
            { { "--picture" }, "FILE",
              "write a PNG of Solmere EQ's window (1150 x 750) as it looks at the end of\n"
              "the render, after watching its last seconds",
              fileOption (options.picture) },
            jsonRow (options),
            noProgressRow (options),
            helpRow (options),
        };
    }

    juce::String checkEqOptions (EqRenderOptions& options, const CorrectionRequest& request)
    {
        // --goal and --set learnProfile would both set the same goal, and configure applies the
        // goal before the settings, so the --set would quietly win; naming both is refused
        // instead.
        for (const auto& setting : options.settings)
            if (setting.first == parameterRow (&Parameters::learnProfile).info.id && options.goal)
                return "use either --goal or --set learnProfile, not both";

        // Automatic EQ unless a setting turns "correct" off; a loaded state decides unless asked otherwise.
        const bool correctOff = setsCorrectOff (options.settings);
        // Only an explicit --auto or --mode conflicts with correct=off; without them the default
        // of automatic EQ gives way to the setting.
        if (correctOff && (request.autoRequested || request.modeGiven))
            return "--auto or --mode and --set correct=off contradict each other";
        // decideCorrection weighs the request, the correct=off setting and whether a state file is
        // loaded.
        options.correction = decideCorrection (request, correctOff, options.loadState != juce::File());
        // --passage only affects learnThenHold, the one run that listens to a passage, so with any
        // other run it is refused rather than ignored.
        if (options.passage && options.correction != CorrectionRun::learnThenHold)
            return "--passage is the passage Learn listens to: it needs the default --mode learn";
        // Writing the state over the input or the output would destroy audio the render reads or
        // writes, so an extra file must differ from both.
        if (options.saveState != juce::File() && (options.saveState == options.output || options.saveState == options.input))
            return "--save-state needs a file of its own, not the input or output";
        if (options.picture != juce::File()
            && (options.picture == options.output || options.picture == options.input || options.picture == options.saveState))
            return "--picture needs a file of its own, not the input, output or state file";
        // The input and output themselves are checked last, by the shared check.
        return checkInputAndOutput (options);
    }
} // namespace

// Goals are tried in index order against both the display name and the id, so the first match
// wins; for example, " VOCAL-AIRY " finds the goal whose id is "vocal-airy".
std::optional<int> findLearnGoal (const juce::String& nameOrId)
{
    const auto wanted = nameOrId.trim();
    for (int goal = 0; goal < numLearnGoals; ++goal)
    {
        const auto names = goalNames (goal);
        if (wanted.equalsIgnoreCase (names.displayName) || wanted.equalsIgnoreCase (names.id))
            return goal;
    }
    return std::nullopt;
}

juce::String eqHelpText()
{
    // This options and request exist only so that eqOptionRows can build its rows; the help
    // formats the rows' names and text and never runs a handler.
    EqRenderOptions options;
    CorrectionRequest request;
    return juce::String ("Usage: solmere-render eq [INPUT] -o OUTPUT [options]\n"
                         "\n"
                         "Runs Solmere EQ over an audio file (WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo) at the\n"
                         "file's own sample rate and writes a WAV file of the same length. By default the EQ learns\n"
                         "the file as a user would (Learn, then Hold) and renders it from its first sample with the\n"
                         "learned EQ; the EQ starts already settled, as in a host that has been playing.\n"
                         "\n"
                         "Options:\n")
           + formatOptionTable (eqOptionRows (options, request))
           + "\n"
             "Learn goals (id, then display name):\n"
           + goalList()
           + "\n"
             "Exit status: 0 on success; 2 when the render cannot start: bad input (unknown option or\n"
             "parameter, unreadable file, unsupported channel count) or an output that cannot be created\n"
             "(output equal to input, unknown extension, missing or read-only folder); 1 when writing\n"
             "fails once the render has started (disk full); 128 + N when stopped by signal N, leaving\n"
             "no file behind.\n";
}

EqParseResult parseEqArguments (const juce::StringArray& args)
{
    EqRenderOptions options;
    // Every failure returns no options and a one-line message.
    auto fail = [] (const juce::String& message) { return EqParseResult { std::nullopt, message }; };

    // args[0] must be the "eq" subcommand, so the option table is parsed from index 1.
    if (args.isEmpty() || args[0] != "eq")
        return fail ("this program renders Solmere EQ: 'solmere-render eq ...'");
    options.program = args[0];

    CorrectionRequest request;
    // inputArgument takes the positional INPUT, and each matching row's handler fills options or
    // request.
    if (auto problem = parseOptionTable (args, 1, eqOptionRows (options, request), inputArgument (options.input)); problem.isNotEmpty())
        return fail (problem);
    // --help skips the combination checks, so help prints even for an incomplete or contradictory
    // command line.
    if (options.help)
        return { options, {} };
    if (auto problem = checkEqOptions (options, request); problem.isNotEmpty())
        return fail (problem);
    return { options, {} };
}
} // namespace solmere::render
