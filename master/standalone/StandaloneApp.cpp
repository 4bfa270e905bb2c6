// Solmere Master's standalone application: the shared shell (file bar, playback, export) with the
// master's renderer behind Export…. The processor's state is kept between sessions, as the
// framework's shell keeps it.
#include "core/standalone/StandaloneShell.h"
#include "tools/render/master/StateExport.h"

namespace solmere::master
{
namespace
{
class StandaloneApp : public standalone::ShellApplication
{
    standalone::ExportFunction makeExportFunction() override
    {
        return standalone::exportThrough (&render::renderMasterState);
    }
};
} // namespace
} // namespace solmere::master

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new solmere::master::StandaloneApp(); }
