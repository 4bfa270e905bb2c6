#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace solmere::render
{
/** An option as given on the command line: the spelling used and its argument (empty for a switch,
    and when the command line ends where the argument should be). */
struct GivenOption
{
    juce::String name, value;
};

/** Does what an option says; returns an error naming the problem, or an empty string. */
using OptionHandler = std::function<juce::String (const GivenOption&)>;

/** One row of a program's option table: its spellings, the argument it takes, its help and its handler. */
struct OptionRow
{
    juce::StringArray names; // "-o", "--output"
    juce::String argument;   // "FILE"; empty for a switch
    juce::String help;       // lines after the first continue it
    OptionHandler handler;
};

/** Hands each argument from start on to the row that names it (with the next argument when the row
    takes one), and anything that is not an option to positional. Returns the first error, or an
    empty string. */
juce::String parseOptionTable (const juce::StringArray& args, int start, const std::vector<OptionRow>& rows,
                               const std::function<juce::String (const juce::String&)>& positional);

/** The rows as a help text's option list: spellings and argument, then the help in a column. */
juce::String formatOptionTable (const std::vector<OptionRow>& rows);

/** A handler that reads a file name, relative to the working directory, into target. */
OptionHandler fileOption (juce::File& target);

/** A handler for a switch that sets flag to value. */
OptionHandler switchOption (bool& flag, bool value = true);
} // namespace solmere::render
