/*
 * Holds the command-line handlers and help-table rows that the render programs share, plus the
 * checks run once parsing is done. Each handler is a lambda that captures a reference to one
 * field. The field must therefore outlive the handler, which writes to it only when the value is
 * valid. Handlers return an error message, or an empty string on success. Rows pair spellings, an
 * argument name and help text with a handler. checkInputAndOutput validates the parsed options as
 * a whole. setsCorrectOff and decideCorrection combine --set, --auto/--mode and a loaded state
 * into one CorrectionRun.
 */
#include "tools/render/CommonOptions.h"

#include "tools/render/OutputFiles.h"

#include <optional>

namespace solmere::render
{
namespace
{
    // 1 << 20 is 1048576 samples.
    constexpr int maxBlockSize = 1 << 20;

    // Accepts only unsigned decimal digits. The limit of 9 characters keeps the value below
    // 1000000000, so it fits an int: "512" gives 512, while "-1", "+5" and "1e3" give nothing.
    std::optional<int> parseInt (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            return std::nullopt;
        if (trimmed.length() > 9)
            return std::nullopt;
        return trimmed.getIntValue();
    }
} // namespace

OptionHandler demoSecondsOption (double& target)
{
    return [&target] (const GivenOption& o) -> juce::String
    {
        const double seconds = o.value.getDoubleValue();
        // Only digits and dots pass, so a sign or exponent is rejected. The value must lie in (0,
        // 3600]: "0" and "3601" fail, "2.5" passes.
        if (o.value.isEmpty() || ! o.value.trim().containsOnly ("0123456789.") || seconds <= 0.0 || seconds > 3600.0)
            return "--demo-seconds needs a number of seconds between 0 and 3600";
        target = seconds;
        return {};
    };
}

OptionHandler blockOption (int& target)
{
    return [&target] (const GivenOption& o) -> juce::String
    {
        const auto size = parseInt (o.value);
        if (! size || *size < 1 || *size > maxBlockSize)
            return "--block needs a whole number from 1 to " + juce::String (maxBlockSize);
        target = *size;
        return {};
    };
}

OptionHandler bitsOption (SampleFormat& target)
{
    return [&target] (const GivenOption& o) -> juce::String
    {
        // Exact, untrimmed matches. "32" is taken as "32f".
        if (o.value == "16")
            target = SampleFormat::int16;
        else if (o.value == "24")
            target = SampleFormat::int24;
        else if (o.value == "32f" || o.value == "32")
            target = SampleFormat::float32;
        else
            return "--bits takes 16, 24 or 32f";
        return {};
    };
}

OptionHandler settingOption (std::vector<std::pair<juce::String, juce::String>>& target)
{
    return [&target] (const GivenOption& o) -> juce::String
    {
        // The ID is the text before the first '=' and the value is everything after it, both
        // trimmed. "overallGain = -3" becomes ("overallGain", "-3"). An empty value is allowed,
        // and repeated IDs are all kept, in order.
        const auto id = o.value.upToFirstOccurrenceOf ("=", false, false).trim();
        if (! o.value.containsChar ('=') || id.isEmpty())
            return "--set needs ID=VALUE";
        target.emplace_back (id, o.value.fromFirstOccurrenceOf ("=", false, false).trim());
        return {};
    };
}

OptionRow outputRow (CommonOptions& options)
{
    return { { "-o", "--output" }, "FILE",
             "the file to write (required): .wav, or .flac for 16 or 24 bits;\n"
             "written to a temporary file\n"
             "beside it and renamed only when the render succeeds",
             fileOption (options.output) };
}

OptionRow blockRow (CommonOptions& options)
{
    return { { "--block" }, "N", "block size handed to the processor (default 512)", blockOption (options.blockSize) };
}

OptionRow bitsRow (CommonOptions& options)
{
    return { { "--bits" }, "16|24|32f", "output sample format (default 24); 16 and 24 bits get TPDF dither", bitsOption (options.format) };
}

OptionRow saveStateRow (juce::File& target)
{
    return { { "--save-state" }, "FILE", "write the processor's state block (the bytes a host stores) after the render", fileOption (target) };
}

OptionRow jsonRow (CommonOptions& options)
{
    return { { "--json" }, {}, "print the summary as one JSON object on stdout", switchOption (options.json) };
}

OptionRow noProgressRow (CommonOptions& options)
{
    return { { "--no-progress" }, {}, "no progress bar (it is shown on stderr only when that is a terminal)",
             switchOption (options.progress, false) };
}

OptionRow helpRow (CommonOptions& options) { return { { "-h", "--help" }, {}, "this text", switchOption (options.help) }; }

std::function<juce::String (const juce::String&)> inputArgument (juce::File& input)
{
    return [&input] (const juce::String& arg) -> juce::String
    {
        // An empty File means no input has been given yet.
        if (input != juce::File())
            return "more than one input file given ('" + arg + "')";
        // A relative argument is resolved against the current working directory.
        input = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        return {};
    };
}

juce::String checkInputAndOutput (const CommonOptions& options)
{
    // The checks run in this order, and only the first failing one is reported.
    if (options.output == juce::File())
        return "no output file given (-o OUTPUT)";
    if (options.demo && options.input != juce::File())
        return "give either an input file or --demo, not both";
    if (! options.demo && options.input == juce::File())
        return "no input file given (or use --demo)";
    // Compares full path names as text.
    if (! options.demo && options.input.getFullPathName() == options.output.getFullPathName())
        return "the output file is the input file; choose another output path";
    OutputFileType type = OutputFileType::wav;
    // outputFileTypeFor sets type from the output file, or returns why it cannot.
    if (auto problem = outputFileTypeFor (options.output, type); problem.isNotEmpty())
        return problem;
    if (type == OutputFileType::flac && options.format == SampleFormat::float32)
        return "FLAC holds 16- or 24-bit samples; use --bits 16 or 24 for '" + options.output.getFileName() + "', or a .wav file";
    return {};
}
OptionHandler modeOption (CorrectionRequest& request)
{
    return [&request] (const GivenOption& o) -> juce::String
    {
        request.modeGiven = true;
        if (o.value == "learn")
            request.mode = CorrectionRun::learnThenHold;
        else if (o.value == "follow")
            request.mode = CorrectionRun::follow;
        else
            return "--mode takes learn or follow";
        return {};
    };
}

bool setsCorrectOff (const std::vector<std::pair<juce::String, juce::String>>& settings)
{
    bool off = false;
    // The last "correct" entry wins, so "correct=off" followed by "correct=on" is not off. Only
    // off, false and 0 count, in any letter case.
    for (const auto& [id, value] : settings)
        if (id == "correct")
            off = juce::StringArray { "off", "false", "0" }.contains (value.toLowerCase());
    return off;
}

CorrectionRun decideCorrection (const CorrectionRequest& request, bool correctOff, bool stateLoaded)
{
    if (correctOff)
        return CorrectionRun::off;
    // The loaded state decides only when neither --auto nor --mode appeared. Otherwise the
    // requested mode applies, learnThenHold by default.
    if (stateLoaded && ! request.autoRequested && ! request.modeGiven)
        return CorrectionRun::fromState;
    return request.mode;
}
} // namespace solmere::render
