/*
 * Turns the words after the executable name into a RenderOptions or a one-line error, and supplies
 * the help text and a loudness parser. parseArguments makes a single pass over the arguments. Each
 * option takes its value through needValue, which advances the shared index. After the pass it
 * checks combinations that only make sense once everything has been read: the correction mode,
 * clashes with --integrated, --reference against --load-state, and the input and output files. The
 * numeric parsers accept only plain digit text, so values such as "1e3" or "abc" fail instead of
 * quietly becoming 0.
 */
#include "tools/render/RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace solmere::render
{
namespace
{
    // Upper bound for --block: 1,048,576 samples.
    constexpr int maxBlockSize = 1 << 20;

    // Accepts unsigned digits only, so "-5" and "+5" are rejected. "0" passes here and is refused
    // later by the --block range check.
    std::optional<int> parseInt (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            return std::nullopt;
        // At most nine digits keeps getIntValue inside an int: 999999999 fits, while ten digits
        // could pass 2147483647.
        if (trimmed.length() > 9)
            return std::nullopt;
        return trimmed.getIntValue();
    }
} // namespace

// Reads a loudness such as "-14", "-14 LUFS" or "-14lufs". The unit is optional and its case does
// not matter. The character filter rejects letters and exponents, and strtod must then consume the
// whole remaining text.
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
    // end == start means no number was read, as with "." or "+". A stray end character means
    // trailing text: "-1-4" passes the filter, but strtod stops at the second '-', so the value is
    // rejected.
    if (end == start || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String helpText()
{
    return "Usage: solmere-render master [INPUT] -o OUTPUT [options]\n"
           "\n"
           "Runs Solmere Master over an audio file (WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo)\n"
           "at the file's own sample rate and writes a WAV file of the same length: the processor's\n"
           "latency is removed, so output sample n corresponds to input sample n.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE     the WAV file to write (required); written to a temporary file\n"
           "                        beside it and renamed only when the render succeeds\n"
           "  --demo                render the built-in stereo demo mix (48 kHz) instead of INPUT\n"
           "  --demo-seconds S      length of the demo mix in seconds (default 30)\n"
           "  --block N             block size handed to the processor (default 512)\n"
           "  --bits 16|24|32f      output sample format (default 24); 16 and 24 bits get TPDF dither\n"
           "  --set ID=VALUE        set a host parameter by identifier, in plain units: numbers for\n"
           "                        continuous parameters (dB for gains), on/off for switches, an index\n"
           "                        or the choice text for choices; repeat for several. A control the\n"
           "                        automatic mastering drives (bands, cuts, glue, speed, mix, width,\n"
           "                        limiterDrive, limiterCeiling) becomes yours, as one touched in the\n"
           "                        editor: the correction leaves it where you set it\n"
           "  --auto                automatic mastering (the default unless --set correct=off): a listening\n"
           "                        pass learns the loudest 8 s of the input (or --passage), then the whole\n"
           "                        file is rendered from its first sample with that settled master held\n"
           "  --mode learn|follow   learn: as above (default); follow: the correction adapts through the song\n"
           "  --passage START-END   the passage to learn from, in seconds (for example 30-38)\n"
           "  --profile NAME        dynamic profile: Balanced, Loud, Open, Punch, Warm, Clear, Dense, Natural\n"
           "  --target LUFS         the automatic lift's loudness target: -14, -12, -10 or -9 (default -10).\n"
           "                        The lift aims at it on the short-term loudness of the learned passage\n"
           "                        (the loudest), so a whole file usually reads below it; the summary says\n"
           "                        by how much\n"
           "  --integrated LUFS     deliver the file at this integrated loudness (-40 to -3, for example -14),\n"
           "                        within 0.5 LU: renders, measures the file and sets the lift (for quieter\n"
           "                        requests also the overall gain) again, over a few passes; the ceiling\n"
           "                        holds. When the lift range or the maximizer cannot get there, the\n"
           "                        summary says why\n"
           "  --reference FILE      capture a reference track's tonal balance (8 s of its loudest passage)\n"
           "                        and master towards it instead of the profile\n"
           "  --report FILE         write the master report (plain text) after the render\n"
           "  --save-state FILE     write the processor's state block (the bytes a host stores) after the render\n"
           "  --load-state FILE     start from a saved state block; without --auto or --mode the loaded\n"
           "                        settings are rendered as they are, so one master can serve many files\n"
           "  --json                print the summary as one JSON object on stdout\n"
           "  --no-progress         no progress bar (it is shown on stderr only when that is a terminal)\n"
           "  -h, --help            this text\n"
           "\n"
           "Exit status: 0 on success, 2 for bad input (unknown option or parameter, unreadable file,\n"
           "unsupported channel count, output equal to input), 1 when the output cannot be written.\n";
}

// The index i is shared with needValue. needValue moves i onto the option's value, so the loop's
// ++i then lands on the next option rather than treating the value as an option or an input file.
ParseResult parseArguments (const juce::StringArray& args)
{
    RenderOptions options;
    bool autoRequested = false, modeGiven = false;
    auto mode = CorrectionRun::learnThenHold;
    auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };

    int i = 0;
    if (args.isEmpty())
        return fail ("no program given; try 'solmere-render --help'");

    // Help is recognised before the program name, so "solmere-render --help" works without
    // "master".
    if (args[0] == "-h" || args[0] == "--help")
    {
        options.help = true;
        return { options, {} };
    }

    // The first argument must name the program, and the option loop starts right after it.
    options.program = args[i++];
    if (options.program != "master")
        return fail ("unknown program '" + options.program + "' (available: master)");

    // Returns nothing when the option is the last argument, which each caller turns into its own
    // error message.
    auto needValue = [&] (const juce::String& option) -> std::optional<juce::String>
    {
        if (i + 1 >= args.size())
            return std::nullopt;
        juce::ignoreUnused (option);
        return args[++i];
    };

    for (; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "-h" || arg == "--help")
        {
            // A later --help does not stop parsing, so a bad option anywhere still fails. Only
            // after the loop does help skip the combination checks.
            options.help = true;
        }
        else if (arg == "-o" || arg == "--output")
        {
            const auto value = needValue (arg);
            if (! value || value->isEmpty())
                return fail (arg + " needs a file name");
            // Relative names are resolved against the current working directory, like every other
            // file option.
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (arg == "--demo")
        {
            options.demo = true;
        }
        else if (arg == "--demo-seconds")
        {
            const auto value = needValue (arg);
            const double seconds = value ? value->getDoubleValue() : 0.0;
            // The digits-and-dot filter rejects signs and exponents. Together with the range
            // check, only lengths in (0, 3600] seconds are accepted.
            if (! value || ! value->trim().containsOnly ("0123456789.") || seconds <= 0.0 || seconds > 3600.0)
                return fail ("--demo-seconds needs a number of seconds between 0 and 3600");
            options.demoSeconds = seconds;
        }
        else if (arg == "--block")
        {
            const auto value = needValue (arg);
            const auto size = value ? parseInt (*value) : std::nullopt;
            // Each failure, whether a missing value, non-digit text, more than nine digits, 0, or
            // more than maxBlockSize, gives the same message.
            if (! size || *size < 1 || *size > maxBlockSize)
                return fail ("--block needs a whole number from 1 to " + juce::String (maxBlockSize));
            options.blockSize = *size;
        }
        else if (arg == "--bits")
        {
            const auto value = needValue (arg);
            // The value "32" is accepted as well as "32f", and both select float output.
            if (value && *value == "16")
                options.format = SampleFormat::int16;
            else if (value && *value == "24")
                options.format = SampleFormat::int24;
            else if (value && (*value == "32f" || *value == "32"))
                options.format = SampleFormat::float32;
            else
                return fail ("--bits takes 16, 24 or 32f");
        }
        else if (arg == "--set")
        {
            const auto value = needValue (arg);
            // An empty ID is refused, but an empty value is kept, so "gain=" records ("gain", "").
            // Repeated IDs are all kept, in order.
            if (! value || ! value->containsChar ('=') || value->upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return fail ("--set needs ID=VALUE");
            // The split is at the first '=', so the value may itself contain '='.
            options.settings.emplace_back (value->upToFirstOccurrenceOf ("=", false, false).trim(),
                                           value->fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--auto")
        {
            autoRequested = true;
        }
        else if (arg == "--mode")
        {
            modeGiven = true;
            const auto value = needValue (arg);
            if (value && *value == "learn")
                mode = CorrectionRun::learnThenHold;
            else if (value && *value == "follow")
                mode = CorrectionRun::follow;
            else
                return fail ("--mode takes learn or follow");
        }
        else if (arg == "--passage")
        {
            const auto value = needValue (arg);
            // The split is at the first '-', which is why negative times cannot be written.
            // "30-38" gives start 30 and end 38, while "38-30" fails the end-after-start test.
            const auto startText = value ? value->upToFirstOccurrenceOf ("-", false, false).trim() : juce::String();
            const auto endText = value ? value->fromFirstOccurrenceOf ("-", false, false).trim() : juce::String();
            if (! value || ! value->containsChar ('-') || ! startText.containsOnly ("0123456789.") || ! endText.containsOnly ("0123456789.")
                || startText.isEmpty() || endText.isEmpty() || endText.getDoubleValue() <= startText.getDoubleValue())
                return fail ("--passage needs START-END in seconds, with END after START (for example 30-38)");
            options.passage = std::pair { startText.getDoubleValue(), endText.getDoubleValue() };
        }
        else if (arg == "--profile")
        {
            const auto value = needValue (arg);
            if (! value || value->isEmpty())
                return fail ("--profile needs a profile name");
            options.profile = *value;
        }
        else if (arg == "--target")
        {
            const auto value = needValue (arg);
            const auto lufs = value ? parseLufs (*value) : std::nullopt;
            int choice = -1;
            // Each candidate is compared within 1e-9, so "-14", "-14.0" and "-14 LUFS" all select
            // -14. The stored text takes the choice-name form "-14 LUFS".
            for (int target : { -14, -12, -10, -9 })
                if (lufs && std::abs (*lufs - target) < 1.0e-9)
                    choice = target;
            if (choice == -1)
                return fail ("--target takes -14, -12, -10 or -9 (LUFS); to deliver a file at another integrated "
                             "loudness use --integrated");
            options.target = juce::String (choice) + " LUFS";
        }
        else if (arg == "--integrated")
        {
            const auto value = needValue (arg);
            const auto lufs = value ? parseLufs (*value) : std::nullopt;
            // The allowed span is lowestDeliveryLufs to highestDeliveryLufs inclusive. Values
            // outside it, or text parseLufs refuses, fail with the bounds printed as whole
            // numbers.
            if (! lufs || *lufs < lowestDeliveryLufs || *lufs > highestDeliveryLufs)
                return fail ("--integrated needs an integrated loudness in LUFS from " + juce::String ((int) lowestDeliveryLufs)
                             + " to " + juce::String ((int) highestDeliveryLufs) + " (for example -14)");
            options.integrated = *lufs;
        }
        else if (arg == "--reference" || arg == "--report" || arg == "--save-state" || arg == "--load-state")
        {
            const auto value = needValue (arg);
            if (! value || value->isEmpty())
                return fail (arg + " needs a file name");
            // The nested conditional picks which member to assign by reference. A repeated option
            // overwrites its earlier file.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
            (arg == "--reference" ? options.reference : arg == "--report" ? options.report
                                                      : arg == "--save-state" ? options.saveState : options.loadState) = file;
        }
        else if (arg == "--json")
        {
            options.json = true;
        }
        else if (arg == "--no-progress")
        {
            options.progress = false;
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            return fail ("unknown option '" + arg + "'");
        }
        else if (options.input == juce::File())
        {
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        }
        else
        {
            return fail ("more than one input file given ('" + arg + "')");
        }
    }

    // With help requested, none of the checks below run, so "master --help" succeeds without -o or
    // an input.
    if (options.help)
        return { options, {} };

    // Automatic mastering unless a setting turns "correct" off.
    bool correctOff = false;
    // The last "correct" setting wins because each match overwrites correctOff. For example, --set
    // correct=off --set correct=on leaves correction on.
    for (const auto& [id, value] : options.settings)
        if (id == "correct")
            correctOff = juce::StringArray { "off", "false", "0" }.contains (value.toLowerCase());
    if (correctOff && autoRequested)
        return fail ("--auto and --set correct=off contradict each other");
    // A loaded state decides the correction mode only when neither --auto nor --mode was given.
    const bool stateDecides = options.loadState != juce::File() && ! autoRequested && ! modeGiven;
    // Precedence runs correct=off first, then the loaded state, then --mode, which defaults to
    // learnThenHold.
    options.correction = correctOff ? CorrectionRun::off : (stateDecides ? CorrectionRun::fromState : mode);

    if (options.integrated)
    {
        // --integrated drives the lift itself and needs the maximizer in the signal path. A manual
        // drive, a disabled maximizer or a bypass would each leave it unable to reach the
        // loudness.
        for (const auto& [id, value] : options.settings)
        {
            const auto lower = value.toLowerCase();
            if (id == "limiterDrive")
                return fail ("--integrated sets the lift itself; leave out --set limiterDrive");
            if ((id == "maximizerEnabled" && juce::StringArray { "off", "false", "0" }.contains (lower))
                || (id == "bypass" && juce::StringArray { "on", "true", "1" }.contains (lower)))
                return fail ("--integrated needs the maximizer: it reaches the loudness with the lift, under the ceiling");
        }
    }

    if (options.reference != juce::File() && options.loadState != juce::File())
        return fail ("use either --reference or --load-state: a saved state carries its own reference");

    // Compares paths as given, so writing the report or state would never overwrite the audio
    // files being read or written.
    for (const auto* extra : { &options.report, &options.saveState })
        if (*extra != juce::File() && (*extra == options.output || *extra == options.input))
            return fail ("--report and --save-state need files of their own, not the input or output");
    if (options.output == juce::File())
        return fail ("no output file given (-o OUTPUT)");
    if (options.demo && options.input != juce::File())
        return fail ("give either an input file or --demo, not both");
    if (! options.demo && options.input == juce::File())
        return fail ("no input file given (or use --demo)");
    // This is only a text comparison of full paths. renderMaster repeats the test with links and
    // file identifiers resolved.
    if (! options.demo && options.input.getFullPathName() == options.output.getFullPathName())
        return fail ("the output file is the input file; choose another output path");

    return { options, {} };
}
} // namespace solmere::render
