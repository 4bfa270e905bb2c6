#pragma once

#include "core/standalone/ExportRunner.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace solmere::standalone
{
class ShellWindow;

/** The standalone application both programs share: the framework's plug-in holder (audio and MIDI
    settings, input protection, state files) in a window of our own that puts the file bar above the
    editor and plays files into the processor. Each program derives its own application from it.
    Command line: [FILE] [--load-state STATE] [--play] [--export OUTPUT [--bits 16|24|32f]]. */
class ShellApplication : public juce::JUCEApplication
{
public:
    ShellApplication();
    ~ShellApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

protected:
    /** Called with the settings before the window exists (the EQ drops the saved processor state here). */
    virtual void prepareSettings (juce::PropertiesFile&) {}
    /** The program's offline render for Export…. */
    virtual ExportFunction makeExportFunction() = 0;

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<ShellWindow> window;
};
} // namespace solmere::standalone
