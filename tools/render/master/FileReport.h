#pragma once

#include "master/PluginProcessor.h"
#include "master/correction/MasterReport.h"
#include "tools/render/master/RenderPass.h"

namespace solmere::render
{
/** The master report's values as the processor holds them after a pass, with the level figures taken
    from the file instead of from the meters' last readings (which describe the file's last block):
    integrated loudness, loudest short-term loudness, true peak read four times oversampled, and the
    largest gain reductions. */
master::MasterReportValues reportValues (const PellixAudioProcessor& processor, const PassFigures& figures);

/** The master report of a rendered file: the processor's report with its level lines
    labelled as figures of the whole file, followed by what a loudness meter adds (loudness range,
    loudest momentary loudness, the input's figures). */
juce::String formatFileReport (const master::MasterReportValues& values, const RenderSummary& summary);
} // namespace solmere::render
