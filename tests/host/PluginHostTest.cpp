// The built plug-in bundles, loaded the way a host loads them: through the framework's own VST3 and
// LV2 hosting, never linked to our code. Every test runs in a process of its own (one CTest entry per
// test and bundle), so a crash names the check that crashed.
#include "HostAssertions.h"
#include "RealtimeWatch.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <random>
#include <iostream>
#include <thread>

namespace
{
using solmere::host::RealtimeWatch;

//============================================================================== what each bundle must be
const char* const masterIds[] = {
    "weightAmount", "weightFrequency", "bodyAmount", "bodyFrequency", "clarityAmount", "clarityFrequency",
    "presenceAmount", "presenceFrequency", "airAmount", "airFrequency", "punchAmount", "punchFrequency",
    "definitionAmount", "definitionFrequency", "bypass", "correct", "correctionMode", "correctionHold",
    "sourceContext", "overallGain", "compressorGlue", "compressorSpeed", "compressorMix", "stereoWidth",
    "limiterDrive", "limiterCeiling", "eqEnabled", "compressorEnabled", "stereoEnabled", "maximizerEnabled",
    "gainMatch", "truePeak", "oversampling", "loudnessTarget", "delta", "punchLock", "translationMode",
    "lowCut", "highCut", "eqLocked", "compressorLocked", "stereoLocked", "maximizerLocked",
};

// The identifiers the EQ bundle must expose. OpensAndClosesWithItsNameAndParameters requires each
// one to be found, and the hosted count to equal this list's length plus any format extra.
const char* const eqIds[] = {
    "weightAmount", "weightFrequency", "bodyAmount", "bodyFrequency", "clarityAmount", "clarityFrequency",
    "presenceAmount", "presenceFrequency", "airAmount", "airFrequency", "punchAmount", "punchFrequency",
    "definitionAmount", "definitionFrequency", "bypass", "correct", "correctionMode", "correctionHold",
    "sourceContext", "overallGain", "compressorGlue", "compressorSpeed", "compressorMix", "limiterDrive",
    "limiterCeiling", "lowCut", "highCut", "learnProfile",
};

// Everything a test needs to know about one built bundle. ids with numIds is the parameter list
// checked against what the host finds.
struct Bundle
{
    const char* label;   // test-name suffix
    const char* format;  // "VST3" or "LV2"
    // For VST3 the bundle at path is looked up itself. For LV2 its parent folder is searched and
    // lv2Uri names the plug-in, which is why the VST3 entries leave lv2Uri empty.
    const char* path;
    const char* name;    // the name the processor reports
    const char* const* ids;
    int numIds;
    bool limitsToCeiling; // Solmere Master: no sample above the ceiling
    const char* lv2Uri;
};

// Each product adds its VST3 and LV2 entries together under the VST3 macro, so its LV2 macro must
// be defined whenever that one is.
std::vector<Bundle> bundles()
{
    std::vector<Bundle> list;
#ifdef SOLMERE_MASTER_VST3
    list.push_back ({ "MasterVST3", "VST3", SOLMERE_MASTER_VST3, "Mastering Processor", masterIds, (int) std::size (masterIds), true, "" });
    list.push_back ({ "MasterLV2", "LV2", SOLMERE_MASTER_LV2, "Mastering Processor", masterIds, (int) std::size (masterIds), true,
                      "https://solmere.audio/plugins/master" });
#endif
#ifdef SOLMERE_EQ_VST3
    list.push_back ({ "EqVST3", "VST3", SOLMERE_EQ_VST3, "Solmere EQ", eqIds, (int) std::size (eqIds), false, "" });
    list.push_back ({ "EqLV2", "LV2", SOLMERE_EQ_LV2, "Solmere EQ", eqIds, (int) std::size (eqIds), false,
                      "https://solmere.audio/plugins/eq" });
#endif
    return list;
}

// The state deliberately does not bring these back as the host set them: "correctionHold" is saved
// only together with Follow and "correct", and while "correct" is on the master's dynamics controls
// are saved as their automatic (effective) values.
bool restoredAsSet (const Bundle& bundle, const juce::String& id, bool correctOn)
{
    // correctionHold is skipped for every bundle. The dynamics list is skipped only for the bundle
    // that limits to a ceiling, and only when the source had correct on.
    if (id == "correctionHold")
        return false;
    if (bundle.limitsToCeiling && correctOn)
        for (auto* dynamic : { "compressorGlue", "compressorSpeed", "compressorMix", "limiterDrive", "limiterCeiling", "stereoWidth", "lowCut", "highCut" })
            if (id == dynamic)
                return false;
    return true;
}

//============================================================================== hosting
juce::AudioPluginFormatManager& formats()
{
    // Created on the first call and kept for the whole process. The count guard means the default
    // formats are added only once.
    static juce::AudioPluginFormatManager manager;
    if (manager.getNumFormats() == 0)
        manager.addDefaultFormats();
    return manager;
}

// A linear search by format name, returning nullptr when the framework was built without that
// format.
juce::AudioPluginFormat* formatNamed (const juce::String& name)
{
    for (int i = 0; i < formats().getNumFormats(); ++i)
        if (formats().getFormat (i)->getName() == name)
            return formats().getFormat (i);
    return nullptr;
}

juce::PluginDescription describe (const Bundle& bundle)
{
    // On failure an empty description is returned, so load() then fails in createPluginInstance
    // and reports that error.
    auto* format = formatNamed (bundle.format);
    EXPECT_NE (format, nullptr) << "no " << bundle.format << " hosting";
    if (format == nullptr)
        return {};
    juce::OwnedArray<juce::PluginDescription> found;
    const bool lv2 = juce::String (bundle.format) == "LV2";
    // LV2 names a plug-in by its URI; the host first reads the folder that holds the bundle.
    if (lv2)
        format->searchPathsForPlugins (juce::FileSearchPath (juce::File (bundle.path).getParentDirectory().getFullPathName()), true, false);
    const juce::String identifier = lv2 ? juce::String (bundle.lv2Uri) : juce::String (bundle.path);
    // The identifier is the URI for LV2 (after the search) and the file path for VST3. The first
    // type found is the one used.
    format->findAllTypesForFile (found, identifier);
    EXPECT_FALSE (found.isEmpty()) << bundle.format << " finds nothing at " << identifier;
    return found.isEmpty() ? juce::PluginDescription {} : *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> load (const Bundle& bundle, double rate = 48000.0, int block = 512)
{
    juce::String error;
    // Rate and block size go to instantiation only; the tests still call prepareToPlay themselves.
    auto instance = formats().createPluginInstance (describe (bundle), rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** The hosted parameter with this id: its identifier in LV2 (the URI ends with it), its hashed
    identifier in VST3. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // The VST3 form is the identifier's hash with the sign bit masked off, as decimal text. The
    // other forms match an LV2 identifier by its tail, e.g. a URI ending in ":overallGain" for
    // "overallGain".
    const auto vst3Id = juce::String ((int) ((juce::uint32) id.hashCode() & 0x7fffffff));
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        {
            const auto paramId = hosted->getParameterID();
            // The first parameter that matches any form is returned. A parameter that is not a
            // HostedAudioProcessorParameter is never considered.
            if (paramId == vst3Id || paramId == id || paramId.endsWith (":" + id) || paramId.endsWith ("#" + id) || paramId.endsWith ("/" + id))
                return p;
        }
    return nullptr;
}

// ASSERT_NE inside a void helper ends only this helper, so the calling test runs on after the
// failure.
void setParameter (juce::AudioPluginInstance& plugin, const juce::String& id, float normalised)
{
    auto* p = findParameter (plugin, id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (normalised);
}

/** A stereo (or mono) block of the given kind: 0 silence, 1 noise, 2 full-scale square, 3 denormal
    level, 4 noise with NaN and infinities. */
enum class Signal { silence, noise, square, denormal, nonFinite };

// phase counts frames across calls and advances once per frame, so both channels share it. A test
// that keeps phase across blocks gets a continuous square and steady NaN positions.
void fill (juce::AudioBuffer<float>& buffer, Signal kind, std::mt19937& random, long& phase)
{
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            float x = 0.0f;
            switch (kind)
            {
                case Signal::silence: x = 0.0f; break;
                case Signal::noise: x = 0.5f * uniform (random); break;
                // 50 samples high and 50 low make a period of 100 samples, which is 480 Hz at 48
                // kHz.
                case Signal::square: x = (phase / 50) % 2 == 0 ? 1.0f : -1.0f; break;
                // 1e-39 lies below the smallest normal float, so these samples are subnormal.
                case Signal::denormal: x = 1.0e-39f * uniform (random); break;
                case Signal::nonFinite:
                    x = 0.5f * uniform (random);
                    // Frame 0 is NaN, since 0 is a multiple of 997. Multiples of 1499 that are not
                    // also multiples of 997 are infinite, with the sign set by parity: 1499 gives
                    // minus, 2998 plus.
                    if (phase % 997 == 0)
                        x = std::numeric_limits<float>::quiet_NaN();
                    else if (phase % 1499 == 0)
                        x = (phase % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
                    break;
            }
            buffer.setSample (ch, i, x);
        }
}

struct Levels
{
    bool finite = true;
    float peak = 0.0f;
};

// Checks only the first channels channels. A NaN never raises peak, because std::max keeps its
// first argument when the comparison is false, so callers check finite first.
Levels measure (const juce::AudioBuffer<float>& buffer, int channels)
{
    Levels l;
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            l.finite = l.finite && std::isfinite (x);
            l.peak = std::max (l.peak, std::abs (x));
        }
    return l;
}

/** The ceiling the master promises, from its "limiterCeiling" parameter's text. */
float ceilingGain (juce::AudioPluginInstance& plugin)
{
    auto* p = findParameter (plugin, "limiterCeiling");
    // The displayed text is parsed for its leading number, so any unit after it is ignored.
    // Without the parameter, -0.1 dB is assumed, a gain of about 0.9886.
    const float dB = p != nullptr ? p->getText (p->getValue(), 32).getFloatValue() : -0.1f;
    return std::pow (10.0f, dB / 20.0f);
}

// Xvfb runs no window manager, so atoms a window manager creates (WM_STATE) do not exist and the
// framework's window code asks for them anyway. Like a desktop host, log X errors instead of exiting.
std::atomic<int> xErrors { 0 };

void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    // libX11 is loaded at run time, so the test needs no link to X11; void* stands in for the
    // display and event pointers. The handler counts each error and returns 0, so the process
    // carries on.
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { xErrors.fetch_add (1); return 0; });
}

class PluginHost : public ::testing::TestWithParam<Bundle>
{
protected:
    const Bundle& bundle() const { return GetParam(); }
};

std::string bundleName (const ::testing::TestParamInfo<Bundle>& info) { return info.param.label; }

// gtest prints a parameter with this instead of dumping its raw bytes.
void PrintTo (const Bundle& bundle, std::ostream* os) { *os << bundle.label; }

//============================================================================== the checks
TEST_P (PluginHost, OpensAndClosesWithItsNameAndParameters)
{
    // Three rounds, each with a new instance that is destroyed at the end of the round.
    for (int round = 0; round < 3; ++round)
    {
        auto plugin = load (bundle());
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getName(), bundle().name);

        int named = 0;
        for (int i = 0; i < bundle().numIds; ++i)
            if (findParameter (*plugin, bundle().ids[i]) != nullptr)
                ++named;
            else
                ADD_FAILURE() << "no parameter " << bundle().ids[i];
        EXPECT_EQ (named, bundle().numIds);
        // LV2 adds the host's own on/off port ("Enabled"), which drives the plug-in's bypass.
        const int formatExtras = juce::String (bundle().format) == "LV2" ? 1 : 0;
        // The hosted count must match exactly, so an extra or missing parameter fails here even
        // when every id is found.
        EXPECT_EQ (plugin->getParameters().size(), bundle().numIds + formatExtras);
    }
}

TEST_P (PluginHost, ReportsItsLatencyWhenPreparedAndDelaysAnImpulseByIt)
{
    // VST3 reports latency through a call the host makes once prepared; LV2 through an output port
    // the plug-in writes in its first run.
    const bool afterFirstRun = juce::String (bundle().format) == "LV2";
    // reported is read after prepareToPlay, and read again after the first block for LV2.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = load (bundle(), rate, 4096);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 4096);
        int reported = plugin->getLatencySamples();

        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        // A 0.25 impulse at sample 100. The loudest sample on channel 0 must sit exactly the
        // reported latency later, so the latency must be below 3996 to land in this block. The
        // strict > keeps the first of equal peaks.
        buffer.setSample (0, 100, 0.25f);
        buffer.setSample (1, 100, 0.25f);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        if (afterFirstRun)
            reported = plugin->getLatencySamples();

        int loudest = 0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, loudest)))
                loudest = i;
        EXPECT_EQ (loudest - 100, reported) << "at " << rate << " Hz";
        plugin->releaseResources();
    }
}

TEST_P (PluginHost, RunsAtEveryRateAndBlockSize)
{
    std::mt19937 random (7);
    // Each rate gets a new instance. phase restarts at each rate, but random carries on across
    // rates.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto plugin = load (bundle(), rate, 4096);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 4096);
        const float ceiling = ceilingGain (*plugin);
        long phase = 0;
        juce::MidiBuffer midi;
        for (const int block : { 1, 64, 511, 512, 4096, -1 })
        {
            for (int b = 0; b < 40; ++b)
            {
                // -1 picks a length from 1 to 4096, never above the 4096 the plug-in was prepared
                // for.
                const int n = block > 0 ? block : 1 + (int) (random() % 4096); // -1: a new size every block
                juce::AudioBuffer<float> buffer (2, n);
                fill (buffer, Signal::noise, random, phase);
                // Doubles the ±0.5 noise to full scale ±1, so the master's limiter has work to do.
                buffer.applyGain (2.0f);
                plugin->processBlock (buffer, midi);
                const auto levels = measure (buffer, 2);
                ASSERT_TRUE (levels.finite) << rate << " Hz, block " << n;
                if (bundle().limitsToCeiling)
                {
                    // Allows a relative margin of 1e-4 above the ceiling gain.
                    ASSERT_LE (levels.peak, ceiling * 1.0001f) << rate << " Hz, block " << n;
                }
            }
        }
        plugin->releaseResources();
    }
}

TEST_P (PluginHost, ProcessesDoublePrecisionWhereTheFormatCarriesIt)
{
    auto plugin = load (bundle());
    ASSERT_NE (plugin, nullptr);
    // VST3 carries 64-bit audio; LV2 is 32-bit only.
    if (juce::String (bundle().format) != "VST3")
    {
        // LV2 must report no double support rather than advertise it.
        EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing());
        return;
    }
    ASSERT_TRUE (plugin->supportsDoublePrecisionProcessing());
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    plugin->prepareToPlay (48000.0, 512);
    const float ceiling = ceilingGain (*plugin);
    std::mt19937 random (31);
    // Full-scale noise in both channels, fed straight into the double path with no scaling.
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int b = 0; b < 100; ++b)
    {
        juce::AudioBuffer<double> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, noise (random));
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const double x = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (x));
                if (bundle().limitsToCeiling)
                {
                    ASSERT_LE (std::abs (x), (double) ceiling * 1.0001);
                }
                energy += x * x;
            }
    }
    EXPECT_GT (energy, 1.0) << "the double path must play the music";
}

TEST_P (PluginHost, RunsMonoAndStereo)
{
    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        auto plugin = load (bundle());
        ASSERT_NE (plugin, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // Only LV2 may refuse a layout; a VST3 refusal fails the expectation below.
        if (! plugin->setBusesLayout (layout))
        {
            // LV2 fixes its ports in the bundle: a stereo plug-in cannot become mono there.
            EXPECT_EQ (juce::String (bundle().format), "LV2") << set.getDescription();
            continue;
        }
        plugin->prepareToPlay (48000.0, 512);
        std::mt19937 random (3);
        long phase = 0;
        juce::MidiBuffer midi;
        for (int b = 0; b < 100; ++b)
        {
            // The buffer has as many channels as the layout, and measure checks only those.
            juce::AudioBuffer<float> buffer (set.size(), 512);
            fill (buffer, Signal::noise, random, phase);
            plugin->processBlock (buffer, midi);
            ASSERT_TRUE (measure (buffer, set.size()).finite);
        }
        plugin->releaseResources();
    }
}

/** Plays noise through the plug-in and returns the largest difference between its output and its
    input delayed by the latency it reports, after the first half second. */
float worstDifferenceFromDelayedInput (juce::AudioPluginInstance& plugin)
{
    std::mt19937 random (5);
    long phase = 0;
    juce::MidiBuffer midi;
    std::vector<float> input, output;
    // 50 blocks of 512 give 25600 samples, so 1600 samples after the first half second are
    // compared, on channel 0. The latency must not exceed 24000.
    for (int b = 0; b < 50; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        fill (buffer, Signal::noise, random, phase);
        input.insert (input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        plugin.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    // LV2 reports the latency from its runs, VST3 once the host has taken the latency change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Read after the dispatch loop, by which time both formats report the current latency.
    const auto latency = (size_t) plugin.getLatencySamples();
    float worst = 0.0f;
    for (size_t i = 24000; i < input.size(); ++i)
        worst = std::max (worst, std::abs (output[i] - input[i - latency]));
    return worst;
}

TEST_P (PluginHost, BypassPassesTheInputThrough)
{
    auto plugin = load (bundle());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    // A normalised value of 1.0 turns bypass on.
    setParameter (*plugin, "bypass", 1.0f);
    EXPECT_EQ (worstDifferenceFromDelayedInput (*plugin), 0.0f);
    // The value must still read on after the processing above.
    EXPECT_GT (findParameter (*plugin, "bypass")->getValue(), 0.5f) << "the host's bypass must stick";
}

// A session saved with the plug-in bypassed through its own "bypass" parameter reopens bypassed,
// into a new instance as a host reopening the session creates it.
TEST_P (PluginHost, BypassSurvivesSaveAndReopen)
{
    juce::MemoryBlock state;
    {
        auto source = load (bundle());
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (48000.0, 512);
        setParameter (*source, "bypass", 1.0f);
        EXPECT_EQ (worstDifferenceFromDelayedInput (*source), 0.0f);
        // Saved after processing, so the bypass has reached the plug-in before the state is taken.
        source->getStateInformation (state);
    }
    auto target = load (bundle());
    ASSERT_NE (target, nullptr);
    // The state is restored before prepareToPlay here, and the instance is prepared afterwards.
    target->setStateInformation (state.getData(), (int) state.getSize());
    target->prepareToPlay (48000.0, 512);
    EXPECT_EQ (worstDifferenceFromDelayedInput (*target), 0.0f) << "the reopened plug-in processes";
    EXPECT_GT (findParameter (*target, "bypass")->getValue(), 0.5f) << "the host reads bypass off";
}

TEST_P (PluginHost, HostileInputGivesFiniteOutputUnderTheCeiling)
{
    // Each kind gets a new instance and the same seed. 400 blocks of 512 are about 4.3 seconds at
    // 48 kHz.
    for (const auto kind : { Signal::silence, Signal::noise, Signal::square, Signal::denormal, Signal::nonFinite })
    {
        auto plugin = load (bundle());
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);
        // The correction and the loudest settings on: the chain works hardest.
        setParameter (*plugin, "correct", 1.0f);
        const float ceiling = ceilingGain (*plugin);
        std::mt19937 random (11);
        long phase = 0;
        juce::MidiBuffer midi;
        for (int b = 0; b < 400; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            fill (buffer, kind, random, phase);
            plugin->processBlock (buffer, midi);
            const auto levels = measure (buffer, 2);
            ASSERT_TRUE (levels.finite) << "signal " << (int) kind << ", block " << b;
            if (bundle().limitsToCeiling)
            {
                // Even silence and subnormal input must stay under the ceiling, and NaN or
                // infinite input must not reach the output.
                ASSERT_LE (levels.peak, ceiling * 1.0001f) << "signal " << (int) kind << ", block " << b;
            }
        }
    }
}

TEST_P (PluginHost, EveryParameterAutomatedFromAnotherThreadWhileAudioRuns)
{
    auto plugin = load (bundle());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };
    // This thread sets every hosted parameter, LV2's Enabled port included, to random values with
    // no pause until running is cleared.
    std::thread automation ([&]
    {
        std::mt19937 random (13);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        auto parameters = plugin->getParameters();
        while (running.load())
            for (auto* p : parameters)
                p->setValueNotifyingHost (value (random));
    });

    std::mt19937 random (17);
    long phase = 0;
    juce::MidiBuffer midi;
    for (int b = 0; b < 1500; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        fill (buffer, Signal::noise, random, phase);
        plugin->processBlock (buffer, midi);
        ASSERT_TRUE (measure (buffer, 2).finite);
        // Every 50 blocks the message loop runs briefly, so host notifications queued by the
        // automation thread are handled while audio runs.
        if (b % 50 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    running.store (false);
    automation.join();
}

TEST_P (PluginHost, StateRoundTripRestoresEveryParameterItSaves)
{
    auto source = load (bundle());
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (48000.0, 512);
    std::mt19937 random (19);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    // Every hosted parameter gets a random normalised value, including LV2's extra Enabled port.
    for (auto* p : source->getParameters())
        p->setValueNotifyingHost (value (random));
    // LV2 and VST3 deliver parameter changes to the plug-in with the audio: play a few blocks.
    auto settle = [] (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 4; ++b)
        {
            block.clear();
            plugin.processBlock (block, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        }
    };
    settle (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    auto target = load (bundle());
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());
    target->prepareToPlay (48000.0, 512);
    settle (*target);

    // Read from the source, since what restoredAsSet excludes depends on the correct setting that
    // was saved.
    const bool correctOn = findParameter (*source, "correct")->getValue() >= 0.5f;
    for (int i = 0; i < bundle().numIds; ++i)
    {
        const juce::String id = bundle().ids[i];
        if (! restoredAsSet (bundle(), id, correctOn))
            continue;
        auto* a = findParameter (*source, id);
        auto* b = findParameter (*target, id);
        ASSERT_TRUE (a != nullptr && b != nullptr) << id;
        // Compared by displayed text of up to 64 characters, so values that display the same count
        // as equal.
        EXPECT_EQ (a->getText (a->getValue(), 64), b->getText (b->getValue(), 64)) << id;
    }
}

TEST_P (PluginHost, DamagedStateChangesNothingOutOfRange)
{
    auto plugin = load (bundle());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    juce::MemoryBlock good;
    plugin->getStateInformation (good);

    std::mt19937 random (23);
    juce::MidiBuffer midi;
    for (int round = 0; round < 60; ++round)
    {
        juce::MemoryBlock bytes (good);
        // Rounds cycle through the three kinds of damage, twenty of each. Truncation keeps
        // anything from 0 bytes up to the whole state.
        if (round % 3 == 0)
            bytes.setSize ((size_t) random() % (good.getSize() + 1)); // truncated
        else if (round % 3 == 1)
            for (size_t i = 0; i < bytes.getSize(); ++i)
                bytes[i] = (char) random(); // noise
        else
            for (int k = 0; k < 8; ++k)
                bytes[(size_t) random() % bytes.getSize()] = (char) random(); // a few bytes flipped
        {
            // Scoped to the restore of the damaged bytes alone, and it ends before the checks
            // below.
            const solmere::hosttest::ExpectedHostAssertions damagedOnPurpose;
            plugin->setStateInformation (bytes.getData(), (int) bytes.getSize());
        }

        for (auto* p : plugin->getParameters())
        {
            const float v = p->getValue();
            // Whatever the bytes, each normalised value must be finite and lie within 0 to 1.
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (64);
        }
        juce::AudioBuffer<float> buffer (2, 512);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, noise (random));
        plugin->processBlock (buffer, midi);
        ASSERT_TRUE (measure (buffer, 2).finite);
    }
}

TEST_P (PluginHost, EditorOpensResizesAndClosesWhileAudioRuns)
{
    auto plugin = load (bundle());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };
    // A second thread processes 512-sample blocks, silent except for one 0.1 sample, every 2 ms
    // for the whole test.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.1f);
            plugin->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 5; ++round)
    {
        // Installed again before the editor is created and again before it is shown, the steps
        // that open its window.
        tolerateXErrors();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        tolerateXErrors();
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        editor->setSize (editor->getWidth() + 40, editor->getHeight() + 20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        // The framework's embedding component posts callbacks from X events; let them run while it
        // still exists (it does not guard them against its own deletion).
        editor->setVisible (false);
        editor->removeFromDesktop();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        // Tells the processor its editor is going before the editor is destroyed, so the processor
        // keeps no pointer to a deleted editor.
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        // Lets any callbacks left over after deletion run before the next round starts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    running.store (false);
    audio.join();
    // The count of tolerated X errors is printed, not checked.
    std::cout << "X errors tolerated: " << xErrors.load() << std::endl;
}

TEST_P (PluginHost, AudioThreadNeitherAllocatesNorLocksAfterWarmUp)
{
    auto plugin = load (bundle());
    ASSERT_NE (plugin, nullptr);
    // The host's largest block first, as hosts prepare: later blocks are never longer.
    plugin->prepareToPlay (48000.0, 1024);
    setParameter (*plugin, "correct", 1.0f);
    std::mt19937 random (29);
    long phase = 0;
    juce::MidiBuffer midi;
    // Allocated once, outside the audio thread. Every view below wraps its channel pointers, so
    // building a view allocates no sample storage.
    juce::AudioBuffer<float> buffer (2, 1024);

    std::thread audio ([&]
    {
        // Warm-up, parameter changes included: first calls on a thread may set up what the thread
        // keeps (the VST3 wrapper's thread-local flag for parameter callbacks gets its storage from
        // the dynamic loader on a thread's first parameter change, once per thread).
        for (int b = 0; b < 50; ++b)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 1024);
            fill (view, Signal::noise, random, phase);
            // Every seventh block changes overallGain through the host, in steps from 0.0 to 0.9.
            if (b % 7 == 0)
                findParameter (*plugin, "overallGain")->setValueNotifyingHost ((float) (b % 10) / 10.0f);
            plugin->processBlock (view, midi);
        }
        // Counts start from zero only after the warm-up, on this same thread.
        RealtimeWatch::resetCounts();
        for (int b = 0; b < 400; ++b)
        {
            // Even blocks use the full 1024 samples and odd ones 1 to 1024, never above the
            // prepared maximum.
            const int n = b % 2 == 0 ? 1024 : 1 + (int) (random() % 1024);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            fill (view, Signal::noise, random, phase);
            if (b % 7 == 0)
                findParameter (*plugin, "overallGain")->setValueNotifyingHost ((float) (b % 10) / 10.0f);
            // Constructed just before processBlock and destroyed just after it, so its lifetime
            // spans only that call.
            const RealtimeWatch watch;
            plugin->processBlock (view, midi);
        }
    });
    audio.join();
    // Read after join, once the audio thread has finished all its blocks.
    EXPECT_EQ (RealtimeWatch::heapCalls(), 0u) << "heap calls by the processor over 400 blocks";
    EXPECT_EQ (RealtimeWatch::lockCalls(), 0u) << "mutex locks by the processor over 400 blocks";
    EXPECT_EQ (RealtimeWatch::wrapperHeapCalls(), 0u) << "heap calls by the framework's " << bundle().format << " wrapper over 400 blocks";
    // The wrappers' callback lock and the host's own code are reported, not held to zero: see README.
    std::cout << "over 400 blocks: the framework's " << bundle().format << " wrapper made "
              << RealtimeWatch::wrapperHeapCalls() << " heap calls and " << RealtimeWatch::wrapperLockCalls()
              << " locks; the host's own code " << RealtimeWatch::hostHeapCalls() << " heap calls and "
              << RealtimeWatch::hostLockCalls() << " locks" << std::endl;
}

// Each bundle becomes one set of test instances, named by its label.
INSTANTIATE_TEST_SUITE_P (Bundles, PluginHost, ::testing::ValuesIn (bundles()), bundleName);
} // namespace
