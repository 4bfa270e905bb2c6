/*
 * Parses the master program's command line into a RenderOptions and checks how the options fit
 * together, and builds the help texts from the same option table. parseArguments takes the program
 * name from the first argument, then runs the table from masterOptionRows over the rest: its
 * handlers write into a local RenderOptions and CorrectionRequest. Only after every option is
 * parsed does checkMasterOptions test the rules between options and decide the correction run.
 * helpText builds the same table on throwaway objects, so the help always lists the options the
 * parser accepts, in the same order.
 */
#include "tools/render/master/RenderOptions.h"

#include "master/ParameterTable.h"

#include "tools/render/OptionTable.h"
#include "tools/render/Passage.h"

#include <cmath>
#include <cstdlib>

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    juce::String parsePassage (const GivenOption& o, RenderOptions& options)
    {
        // The parsed range is stored even when parsing fails. In that case it is empty, so a bad
        // value leaves no passage behind once the error returns.
        options.passage = parsePassageSeconds (o.value);
        if (! options.passage)
            return "--passage needs START-END in seconds, with END after START (for example 30-38)";
        return {};
    }

    juce::String parseProfile (const GivenOption& o, RenderOptions& options)
    {
        // Only emptiness is checked here; the name is stored as given.
        if (o.value.isEmpty())
            return "--profile needs a profile name";
        options.profile = o.value;
        return {};
    }

    juce::String parseTarget (const GivenOption& o, RenderOptions& options)
    {
        // The value is compared against each allowed target with a tiny tolerance, so "-10",
        // "-10.0" and "-10 LUFS" all pick -10. "-11" or unparseable text leaves choice at -1, and
        // the option is refused.
        const auto lufs = parseLufs (o.value);
        int choice = -1;
        for (int target : { -14, -12, -10, -9 })
            if (lufs && std::abs (*lufs - target) < 1.0e-9)
                choice = target;
        if (choice == -1)
            return "--target takes -14, -12, -10 or -9 (LUFS); to deliver a file at another integrated "
                   "loudness use --integrated";
        // Stored as the choice text, for example "-12 LUFS", not as a number.
        options.target = juce::String (choice) + " LUFS";
        return {};
    }

    juce::String parseIntegrated (const GivenOption& o, RenderOptions& options)
    {
        const auto lufs = parseLufs (o.value);
        // The range is inclusive: -3 and -40 are accepted, while -2.5 or -41 are refused. The
        // message casts the bounds to int for display.
        if (! lufs || *lufs < lowestDeliveryLufs || *lufs > highestDeliveryLufs)
            return "--integrated needs an integrated loudness in LUFS from " + juce::String ((int) lowestDeliveryLufs)
                   + " to " + juce::String ((int) highestDeliveryLufs) + " (for example -14)";
        options.integrated = *lufs;
        return {};
    }

    // Shared by --codec and --codec-safe; safe marks the entry for the ceiling-lowering loop.
    juce::String parseCodecOption (const GivenOption& o, RenderOptions& options, bool safe)
    {
        auto codec = parseCodec (o.value);
        const juce::String option = safe ? "--codec-safe" : "--codec";
        if (! codec)
            return option + " takes mp3, aac or opus, with an optional bit rate in kbit/s from 16 to 512 (for example aac:128)";
        codec->safe = safe;
        // A repeated codec with the same name and bit rate is merged rather than added twice. The
        // flags are ORed, so "--codec aac:128 --codec-safe aac:128" in either order gives one safe
        // entry.
        for (auto& given : options.codecs)
            if (given.name == codec->name && given.kbps == codec->kbps)
            {
                given.safe = given.safe || safe;
                return {};
            }
        options.codecs.push_back (*codec);
        return {};
    }
    juce::String parseCodecCheck (const GivenOption& o, RenderOptions& options) { return parseCodecOption (o, options, false); }
    juce::String parseCodecSafe (const GivenOption& o, RenderOptions& options) { return parseCodecOption (o, options, true); }

    /** The master program's options, in the order the help lists them; the handlers write into
        options and request. */
    std::vector<OptionRow> masterOptionRows (RenderOptions& options, CorrectionRequest& request)
    {
        // Wraps a plain parse function into an OptionHandler that captures options by reference,
        // so the rows must not outlive the RenderOptions they were built on.
        auto into = [&options] (juce::String (*parse) (const GivenOption&, RenderOptions&)) -> OptionHandler
        { return [&options, parse] (const GivenOption& o) { return parse (o, options); }; };

        return {
            outputRow (options),
            { { "--demo" }, {}, "render the built-in stereo demo mix (48 kHz) instead of INPUT", switchOption (options.demo) },
            { { "--demo-seconds" }, "S", "length of the demo mix in seconds (default 30)", demoSecondsOption (options.demoSeconds) },
            blockRow (options),
            bitsRow (options),
            { { "--set" }, "ID=VALUE",
              "set a host parameter by identifier, in plain units: numbers for\n"
              "continuous parameters (dB for gains), on/off for switches, an index\n"
              "or the choice text for choices; repeat for several. A control the\n"
              "automatic mastering drives (bands, cuts, glue, speed, mix, width,\n"
              "limiterDrive, limiterCeiling) becomes yours, as one touched in the\n"
              "editor: the correction leaves it where you set it",
              settingOption (options.settings) },
            { { "--auto" }, {},
              "automatic mastering (the default unless --set correct=off): a listening\n"
              "pass learns the loudest 8 s of the input (or --passage), then the whole\n"
              "file is rendered from its first sample with that settled master held",
              switchOption (request.autoRequested) },
            { { "--mode" }, "learn|follow", "learn: as above (default); follow: the correction adapts through the song",
              modeOption (request) },
            { { "--passage" }, "START-END", "the passage to learn from, in seconds (for example 30-38)", into (parsePassage) },
            { { "--profile" }, "NAME", "dynamic profile: Balanced, Loud, Open, Punch, Warm, Clear, Dense, Natural", into (parseProfile) },
            { { "--target" }, "LUFS",
              "the automatic lift's loudness target: -14, -12, -10 or -9 (default -10).\n"
              "The lift aims at it on the short-term loudness of the learned passage\n"
              "(the loudest), so a whole file usually reads below it; the summary says\n"
              "by how much",
              into (parseTarget) },
            { { "--integrated" }, "LUFS",
              "deliver the file at this integrated loudness (-40 to -3, for example -14),\n"
              "within 0.1 LU: renders, measures the file and sets the lift (past its\n"
              "9 dB maximum, or for quieter requests, also the overall gain) again, in\n"
              "at most four passes; the ceiling holds. When the ceiling or the ranges\n"
              "cannot get there, the summary says how close the file is and why",
              into (parseIntegrated) },
            { { "--codec" }, "CODEC[:KBPS]",
              "after the render, encode the master with ffmpeg (mp3, aac or opus; default\n"
              "128, 128 and 96 kbit/s), decode it and report the decoded file's true\n"
              "peak against the ceiling; repeat for several codecs",
              into (parseCodecCheck) },
            { { "--codec-safe" }, "CODEC[:KBPS]",
              "as --codec, and lower the ceiling (in 0.1 dB steps, rendering again) until\n"
              "the decoded file's true peak is at or under the ceiling asked for, the\n"
              "lift keeping the loudness (or a quieter master where the encoder's own\n"
              "overshoot does not fall); the summary gives both ceilings and the cost",
              into (parseCodecSafe) },
            { { "--reference" }, "FILE",
              "capture a reference track's tonal balance (8 s of its loudest passage)\n"
              "and master towards it instead of the profile",
              fileOption (options.reference) },
            { { "--report" }, "FILE", "write the master report (plain text) after the render", fileOption (options.report) },
            { { "--picture" }, "FILE",
              "draw Solmere Master's window as it looks at the end of the render, with\n"
              "the settled master, meters and display (1280 x 720 PNG)",
              fileOption (options.picture) },
            saveStateRow (options.saveState),
            { { "--load-state" }, "FILE",
              "start from a saved state block; without --auto or --mode the loaded\n"
              "settings are rendered as they are, so one master can serve many files",
              fileOption (options.loadState) },
            jsonRow (options),
            noProgressRow (options),
            helpRow (options),
        };
    }

    /** What holds between the options, and the correction they ask for. */
    juce::String checkMasterOptions (RenderOptions& options, const CorrectionRequest& request)
    {
        // Automatic mastering unless a setting turns "correct" off.
        const bool correctOff = setsCorrectOff (options.settings);
        // Only an explicit --auto conflicts; without it, correct=off simply turns automatic
        // mastering off through decideCorrection.
        if (correctOff && request.autoRequested)
            return "--auto and --set correct=off contradict each other";
        // Whether a state file was given is passed on, since a loaded state changes which
        // correction run is chosen.
        options.correction = decideCorrection (request, correctOff, options.loadState != juce::File());

        // With --integrated the delivery search sets the lift itself and needs the maximizer. So a
        // --set of limiterDrive, a maximizer switched off, or bypass switched on are all refused
        // here, before any file is opened.
        if (options.integrated)
        {
            for (const auto& [id, value] : options.settings)
            {
                // Values are lowercased first, so "OFF", "False" and "off" all match the switch
                // texts.
                const auto lower = value.toLowerCase();
                if (id == parameterRow (&Parameters::limiterDrive).info.id)
                    return "--integrated sets the lift itself; leave out --set limiterDrive";
                if ((id == parameterRow (&Parameters::maximizerEnabled).info.id && juce::StringArray { "off", "false", "0" }.contains (lower))
                    || (id == parameterRow (&Parameters::bypass).info.id && juce::StringArray { "on", "true", "1" }.contains (lower)))
                    return "--integrated needs the maximizer: it reaches the loudness with the lift, under the ceiling";
            }
        }

        if (options.reference != juce::File() && options.loadState != juce::File())
            return "use either --reference or --load-state: a saved state carries its own reference";

        // Empty files mean "not asked for" and are skipped. Otherwise the report or state file may
        // not overwrite the input or the output.
        for (const auto* extra : { &options.report, &options.saveState })
            if (*extra != juce::File() && (*extra == options.output || *extra == options.input))
                return "--report and --save-state need files of their own, not the input or output";
        if (options.picture != juce::File()
            && (options.picture == options.output || options.picture == options.input || options.picture == options.report
                || options.picture == options.saveState))
            return "--picture needs a file of its own, not the input, output, report or state";
        // The input and output checks shared with other programs come last, after the
        // master-specific rules have passed.
        return checkInputAndOutput (options);
    }
} // namespace

// The text is trimmed and one trailing "LUFS" (in any case) is removed. Only signs, digits and
// dots are allowed, which also refuses exponents, "inf" and "nan" before strtod runs.
std::optional<double> parseLufs (const juce::String& text)
{
    auto t = text.trim();
    if (t.endsWithIgnoreCase ("LUFS"))
        t = t.dropLastCharacters (4).trim();
    if (t.isEmpty() || ! t.containsOnly ("+-0123456789."))
        return std::nullopt;
    const auto* start = t.toRawUTF8();
    char* end = nullptr;
    const double value = std::strtod (start, &end);
    // strtod must consume the whole remaining text. "1.2.3" stops at the second dot and "+-"
    // consumes nothing, so both give no value.
    if (end == start || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String helpText()
{
    // These throwaway objects exist only so that masterOptionRows can build the table for
    // formatting; their handlers never run.
    RenderOptions options;
    CorrectionRequest request;
    return juce::String ("Usage: solmere-render master [INPUT] -o OUTPUT [options]\n"
                         "\n"
                         "Runs Solmere Master over an audio file (WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo)\n"
                         "at the file's own sample rate and writes a WAV file of the same length: the processor's\n"
                         "latency is removed, so output sample n corresponds to input sample n.\n"
                         "\n"
                         "Options:\n")
           + formatOptionTable (masterOptionRows (options, request))
           + "\n"
             "Exit status: 0 on success; 2 when the render cannot start: bad input (unknown option or\n"
             "parameter, unreadable file, unsupported channel count) or an output that cannot be created\n"
             "(output equal to input, unknown extension, missing or read-only folder); 1 when writing\n"
             "fails once the render has started (disk full); 128 + N when stopped by signal N, leaving\n"
             "no file behind.\n";
}

juce::String overviewText()
{
    return "Usage: solmere-render master [INPUT] -o OUTPUT [options]   render Solmere Master\n"
           "       solmere-render eq [INPUT] -o OUTPUT [options]       render Solmere EQ\n"
           "\n"
           "Runs a Solmere program over an audio file (or its built-in demo) without an audio device and\n"
           "writes a WAV file of the same length. 'solmere-render PROGRAM --help' lists a program's options.\n";
}

// Only the first argument is taken as the program name.
ParseResult parseArguments (const juce::StringArray& args)
{
    RenderOptions options;
    auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };

    if (args.isEmpty())
        return fail ("no program given; try 'solmere-render --help'");

    // Help is recognised only in the program position; it returns options with help set and no
    // program.
    if (args[0] == "-h" || args[0] == "--help")
    {
        options.help = true;
        return { options, {} };
    }

    options.program = args[0];
    // Any program other than "master" is refused here.
    if (options.program != "master")
        return fail ("unknown program '" + options.program + "' (available: master, eq)");

    CorrectionRequest request;
    // Parsing starts at index 1, past the program name; a bare argument is taken as the input
    // file.
    if (auto problem = parseOptionTable (args, 1, masterOptionRows (options, request), inputArgument (options.input)); problem.isNotEmpty())
        return fail (problem);

    // --help after the program skips the option checks, so help is shown even when the other
    // options are incomplete or contradictory.
    if (options.help)
        return { options, {} };
    // checkMasterOptions also writes options.correction, so the returned options carry the decided
    // correction run.
    if (auto problem = checkMasterOptions (options, request); problem.isNotEmpty())
        return fail (problem);
    return { options, {} };
}
} // namespace solmere::render
