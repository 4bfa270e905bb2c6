/*
 * Parses a command line against a table of option rows, and formats the same table as help text.
 * parseOptionTable walks the arguments once and stops at the first non-empty error. A matched
 * option goes to its row's handler, along with the following argument when the row declares one. A
 * word starting with a dash that no row names becomes an error, and everything else goes to the
 * positional callback. fileOption and switchOption build handlers that write through references,
 * so their targets must outlive any use of the table.
 */
#include "tools/render/OptionTable.h"

namespace solmere::render
{
namespace
{
    // Help text starts at this column; a longer head pushes the help right, always leaving at
    // least two spaces.
    constexpr int helpColumn = 24;

    // Exact spelling match; when two rows share a spelling, the earlier row wins. Returns null
    // when no row names it.
    const OptionRow* findRow (const std::vector<OptionRow>& rows, const juce::String& name)
    {
        for (const auto& row : rows)
            if (row.names.contains (name))
                return &row;
        return nullptr;
    }
} // namespace

juce::String parseOptionTable (const juce::StringArray& args, int start, const std::vector<OptionRow>& rows,
                               const std::function<juce::String (const juce::String&)>& positional)
{
    for (int i = start; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        juce::String problem;
        if (const auto* row = findRow (rows, arg))
        {
            GivenOption given { arg, {} };
            // A missing argument reaches the handler as an empty one: its own message then says what it needs.
            if (row->argument.isNotEmpty() && i + 1 < args.size())
                given.value = args[++i];
            problem = row->handler (given);
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            problem = "unknown option '" + arg + "'";
        }
        else
        {
            problem = positional (arg);
        }
        if (problem.isNotEmpty())
            return problem;
    }
    return {};
}

juce::String formatOptionTable (const std::vector<OptionRow>& rows)
{
    const auto indent = juce::String::repeatedString (" ", helpColumn);
    juce::String text;
    for (const auto& row : rows)
    {
        // Example: names "-o", "--output" with argument "FILE" give the 19-character head "  -o,
        // --output FILE", padded with 5 spaces to column 24.
        auto head = "  " + row.names.joinIntoString (", ") + (row.argument.isEmpty() ? juce::String() : " " + row.argument);
        head << juce::String::repeatedString (" ", std::max (2, helpColumn - head.length()));
        const auto lines = juce::StringArray::fromLines (row.help);
        for (int l = 0; l < lines.size(); ++l)
            text << (l == 0 ? head : indent) << lines[l] << "\n";
    }
    return text;
}

OptionHandler fileOption (juce::File& target)
{
    return [&target] (const GivenOption& o) -> juce::String
    {
        if (o.value.isEmpty())
            return o.name + " needs a file name";
        // A relative name is resolved against the working directory at the moment the option is
        // parsed.
        target = juce::File::getCurrentWorkingDirectory().getChildFile (o.value);
        return {};
    };
}

OptionHandler switchOption (bool& flag, bool value)
{
    return [&flag, value] (const GivenOption&) -> juce::String
    {
        flag = value;
        return {};
    };
}
} // namespace solmere::render
