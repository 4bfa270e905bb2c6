// Solmere EQ's standalone application: the shared shell (file bar, playback, export) with the EQ's
// renderer behind Export…, except that it always starts from the processor's defaults. The shell
// keeps the last state in its settings file and would restore it at start-up; this application drops
// that copy first, so the processor never has to guess whether a state comes from start-up or from the
// user's own "Load a saved state...", which therefore simply works.
#include "core/standalone/StandaloneShell.h"
#include "tools/render/eq/EqStateExport.h"

namespace solmere::eq
{
namespace
{
class StandaloneApp : public standalone::ShellApplication
{
    void prepareSettings (juce::PropertiesFile& settings) override
    {
        settings.removeValue ("filterState"); // the shell's saved copy of the last session's state
        settings.saveIfNeeded();
    }

    standalone::ExportFunction makeExportFunction() override
    {
        return standalone::exportThrough (&render::renderEqState);
    }
};
} // namespace
} // namespace solmere::eq

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new solmere::eq::StandaloneApp(); }
