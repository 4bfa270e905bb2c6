#pragma once

#include "tools/render/CommonOptions.h"
#include "tools/render/eq/EqDemo.h"

#include <optional>

namespace solmere::render
{
/** Everything the command line says about one render of the EQ. */
struct EqRenderOptions : CommonOptions
{
    DemoSourceKind demoSource = DemoSourceKind::both;
    std::optional<int> goal; // a "learnProfile" index, 0..16
    CorrectionRun correction = CorrectionRun::learnThenHold;
    std::optional<std::pair<double, double>> passage; // seconds, start and end
    juce::File saveState, loadState;
    juce::File picture; // a PNG of the window as it looks at the end of the render
};

/** The outcome of parsing: options, or a one-line error naming the problem. */
struct EqParseResult
{
    std::optional<EqRenderOptions> options;
    juce::String error;
};

/** Parses the arguments after the executable name, the first being "eq". Checks only what needs no
    processor or file. */
EqParseResult parseEqArguments (const juce::StringArray& args);

/** The EQ's --help text. */
juce::String eqHelpText();

/** The learn goal a name or id stands for, ignoring case: a display name ("Vocal — Airy",
    "Auto — Detect Source") or an id ("vocal-airy", "auto-source", "legacy-source"). */
std::optional<int> findLearnGoal (const juce::String& nameOrId);
} // namespace solmere::render
