// solmere-source-features: what Solmere EQ's source detection hears in recordings, for calibrating its
// class table. Runs each file through the EQ's own block analysis and source estimation (the path the
// processor takes with the source on Auto, at 0 dB overall gain) and prints, as tab-separated lines:
//   A <file> <seconds> <twelve averaged features>   the running averages every half second from 7 s on
//   E <file> <seconds> <context> <confidence>       what the classifier makes of those averages
//   C <file> <seconds> <context> <confidence>       each change of the detected source
//   D <file> <final context> <confidence> <first decision s or -> <changes> <switches in any 60 s>
// Features: the shares weight body clarity presence air punch definition, crest, flux, zero-crossing
// rate, side ratio, share of level dips.
#include "eq/BlockAnalysis.h"
#include "eq/LearnGoals.h"
#include "tools/render/AudioSources.h"

#include <cstdio>
#include <deque>

using namespace solmere;
using namespace solmere::eq;

namespace
{
int analyseFile (const juce::File& file, int blockSize)
{
    juce::String error;
    auto source = render::openFileSource (file, error, "analysed");
    if (source == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 2;
    }
    const double rate = source->getSampleRate();
    const int channels = source->getNumChannels();
    BlockAnalysis analysis;
    analysis.prepare (rate);
    SourceEstimation estimation;
    estimation.restart (contextAuto, autoSourceGoal);

    const auto name = file.getFileName().toStdString();
    juce::AudioBuffer<float> buffer (channels, blockSize);
    double nextReport = 7.0, firstDecision = -1.0;
    int changes = 0, lastContext = contextGeneral;
    std::deque<double> changeTimes;
    size_t mostIn60 = 0;
    juce::int64 done = 0;
    while (done < source->getLengthInSamples())
    {
        const int n = (int) std::min<juce::int64> (blockSize, source->getLengthInSamples() - done);
        source->read (buffer, n);
        analysis.analyse (buffer.getArrayOfReadPointers(), channels, n);
        for (int i = 0; i < analysis.getNumSourceFrames(); ++i)
        {
            const auto& frame = analysis.getSourceFrame (i);
            estimation.update (contextAuto, frame.source, frame.usable, analysis.getFrameLength(), analysis.getFrameRate());
        }
        done += n;
        const double now = (double) done / rate;
        const int context = estimation.getDetectedContext();
        if (context != lastContext)
        {
            ++changes;
            std::printf ("C\t%s\t%.2f\t%s\t%.3f\n", name.c_str(), now, sourceContextName (context),
                         (double) estimation.getDetectedConfidence());
            changeTimes.push_back (now);
            while (changeTimes.front() < now - 60.0)
                changeTimes.pop_front();
            mostIn60 = std::max (mostIn60, changeTimes.size());
            if (firstDecision < 0.0 && context != contextGeneral)
                firstDecision = now;
            lastContext = context;
        }
        if (now >= nextReport)
        {
            nextReport += 0.5;
            const auto& f = estimation.getAverages();
            std::printf ("A\t%s\t%.2f", name.c_str(), now);
            for (float s : f.shares)
                std::printf ("\t%.5f", (double) s);
            std::printf ("\t%.4f\t%.5f\t%.5f\t%.4f\t%.4f\n", (double) f.crestFactor, (double) f.spectralFlux,
                         (double) f.zeroCrossingRate, (double) f.stereoSideRatio, (double) f.levelDips);
            const auto estimate = estimateSource (f);
            std::printf ("E\t%s\t%.2f\t%s\t%.3f\n", name.c_str(), now, sourceContextName (estimate.context), (double) estimate.confidence);
        }
    }
    std::printf ("D\t%s\t%s\t%.3f\t", name.c_str(), sourceContextName (estimation.getDetectedContext()),
                 (double) estimation.getDetectedConfidence());
    if (firstDecision >= 0.0)
        std::printf ("%.3f", firstDecision);
    else
        std::printf ("-");
    std::printf ("\t%d\t%d\n", changes, (int) mostIn60);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    int blockSize = 512, status = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--block" && i + 1 < argc)
            blockSize = std::max (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--help" || arg == "-h")
        {
            std::printf ("usage: solmere-source-features [--block N] FILE...\n");
            return 0;
        }
        else
            status = std::max (status, analyseFile (juce::File::getCurrentWorkingDirectory().getChildFile (arg), blockSize));
    }
    return status;
}
