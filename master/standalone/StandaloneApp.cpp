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
        return solmere::standalone::exportThrough (&solmere::render::renderMasterState);
    }
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new MasterStandaloneApp(); }
