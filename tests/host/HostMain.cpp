#include "HostAssertions.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace
{
/** The host's framework is built with its assertions logged: each one a host developer would hit in
    a debug build is counted here by where it fired. */
class AssertionCounter final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        const juce::String prefix ("JUCE Assertion failure in ");
        if (! message.startsWith (prefix) || solmere::hosttest::ExpectedHostAssertions::depth().load() > 0)
            return;
        const std::scoped_lock lock (mutex);
        ++counts[message.substring (prefix.length()).toStdString()];
    }

    /** Prints every place and count; returns how many fired in the format's hosting code, where a
        plug-in's behaviour is what they check. */
    int report()
    {
        const std::scoped_lock lock (mutex);
        int inHosting = 0;
        for (const auto& [where, n] : counts)
        {
            const bool hosting = where.find ("PluginFormat") != std::string::npos;
            std::fprintf (stderr, "host framework assertion %s: %d%s\n", where.c_str(), n, hosting ? " (plug-in hosting)" : "");
            inHosting += hosting ? n : 0;
        }
        return inHosting;
    }

private:
    std::mutex mutex;
    std::map<std::string, int> counts;
};
} // namespace

// As in a host: the message manager lives on the main thread for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    AssertionCounter assertions;
    juce::Logger::setCurrentLogger (&assertions);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    if (const int hosting = assertions.report(); hosting > 0)
    {
        std::fprintf (stderr, "FAIL: the framework's plug-in hosting asserted %d times\n", hosting);
        return 1;
    }
    return result;
}
