// Solmere Master's standalone application: the shared shell (file bar, playback, export) with the
// master's renderer behind Export…. The processor's state is kept between sessions, as the
// framework's shell keeps it.
#include "core/standalone/StandaloneShell.h"
#include "tools/render/master/StateExport.h"

namespace
{
class MasterStandaloneApp : public solmere::standalone::ShellApplication
{
    solmere::standalone::ExportFunction makeExportFunction() override
    {
        return [] (const solmere::render::StateRenderRequest& request, const std::function<void (double)>& progress)
        {
            const auto result = solmere::render::renderMasterState (request, progress);
            solmere::standalone::ExportOutcome outcome;
            outcome.ok = result.exitCode == 0;
            outcome.error = result.error;
            if (outcome.ok)
                outcome.figures = solmere::render::formatExportFigures (result.summary);
            return outcome;
        };
    }
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new MasterStandaloneApp(); }
