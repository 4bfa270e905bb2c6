// The LV2 bundles driven through the plug-in's C interface, as a Linux host drives them: our own URID
// map and options, patch messages on the control ports, the state interface. Checks what a host
// learns of the parameter values, that a saved state brings values and bypass back, and that a host
// offering no bounded block length can run any length.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One plug-in under test: label names the test instance, path is the bundle directory whose shared
// library is loaded and whose dsp.ttl gives the expected parameters, and uri is the plug-in's URI.
struct Lv2Bundle
{
    const char* label;
    const char* path;
    const char* uri;
};

// Holds a bundle only when the build defined its path macro, so with neither macro defined the
// suite has no instances and runs nothing.
std::vector<Lv2Bundle> lv2Bundles()
{
    std::vector<Lv2Bundle> list;
#ifdef SOLMERE_MASTER_LV2
    list.push_back ({ "Master", SOLMERE_MASTER_LV2, "https://solmere.audio/plugins/master" });
#endif
#ifdef SOLMERE_EQ_LV2
    list.push_back ({ "Eq", SOLMERE_EQ_LV2, "https://solmere.audio/plugins/eq" });
#endif
    return list;
}

/** The parameters a bundle declares, by identifier, with their defaults, read from its dsp.ttl. */
std::map<std::string, float> declaredDefaults (const std::filesystem::path& bundle)
{
    // Reads line by line. A line that is exactly "plug:<id>" opens a subject, "a lv2:Parameter"
    // registers it with 0 until a default is seen, an "lv2:default " line sets that default, and a
    // blank line closes the subject. A default only counts once its subject is registered, so its
    // line must follow the "a lv2:Parameter" line within the same block.
    std::ifstream in (bundle / "dsp.ttl");
    std::map<std::string, float> defaults;
    std::string line, current;
    // rfind at position 0 is a prefix test, and substr (5) drops the five characters of "plug:",
    // so "plug:overallGain" gives "overallGain". The 12 skipped for a default is the length of
    // "lv2:default ", and std::stof reads the leading number of the rest, so "lv2:default -4.5 ;"
    // gives -4.5.
    while (std::getline (in, line))
    {
        if (line.rfind ("plug:", 0) == 0 && line.find (' ') == std::string::npos)
            current = line.substr (5);
        else if (line.find ("a lv2:Parameter") != std::string::npos)
            defaults[current] = 0.0f;
        else if (const auto at = line.find ("lv2:default "); at != std::string::npos && defaults.count (current) != 0)
            defaults[current] = std::stof (line.substr (at + 12));
        else if (line.empty())
            current.clear();
    }
    // Keys are bare identifiers, the form that Instance::parameter appends to the plug-in URI. A
    // missing or unreadable file yields an empty map.
    return defaults;
}

/** One instance of a bundle's plug-in with stereo audio and the wrapper's control ports connected. */
class Instance
{
public:
    // Each step that fails leaves handle null and returns early, and valid() reports that to the
    // caller.
    Instance (const Lv2Bundle& bundle, bool offerBoundedBlockLength, int32_t maxBlockLength = 4096)
        : bundlePath (bundle.path)
    {
        // Every .so in the bundle is opened, and only the last one opened is kept.
        for (const auto& entry : std::filesystem::directory_iterator (bundlePath))
            if (entry.path().extension() == ".so")
                library = dlopen (entry.path().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        // Only descriptor index 0 is used, so the bundle's first plug-in is the one tested.
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        // The option points at this member rather than at a local, because the plug-in may read it
        // for as long as it lives. The all-zero entry after it ends the list.
        blockLength = maxBlockLength;
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &blockLength });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        // Set only after both entries are pushed, because a push_back can move the vector's
        // storage and leave an earlier data() pointer dangling.
        optionsFeature.data = options.data();
        features.push_back (&mapFeature);
        // Without a bounded block length the plug-in is offered only the URID map, so it sees no
        // maxBlockLength at all. The array ends with nullptr, as instantiate requires.
        if (offerBoundedBlockLength)
        {
            features.push_back (&optionsFeature);
            features.push_back (&boundedFeature);
        }
        features.push_back (nullptr);
        // The rate is fixed at 48 kHz. The bundle path is passed so the plug-in can find its
        // files.
        handle = descriptor->instantiate (descriptor, 48000.0, bundlePath.c_str(), features.data());
        if (handle == nullptr)
            return;

        // The wrapper's port order: audio inputs, audio outputs, then its control ports.
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            // The audio vectors are still empty here, so these connections carry no usable
            // buffers. run() sizes the vectors and reconnects them before each call.
            descriptor->connect_port (handle, ch, audioIn[ch].data());
            descriptor->connect_port (handle, 2 + ch, audioOut[ch].data());
        }
        // Port 4 takes the host's patch messages, 5 receives the plug-in's, and 6 is where the
        // plug-in writes its latency. Ports 7 and 8 are inputs the host holds at free-wheel off
        // and enabled on.
        descriptor->connect_port (handle, 4, eventsIn.data());
        descriptor->connect_port (handle, 5, eventsOut.data());
        descriptor->connect_port (handle, 6, &latency);
        descriptor->connect_port (handle, 7, &freeWheeling);
        descriptor->connect_port (handle, 8, &enabled);
        if (descriptor->activate != nullptr)
            descriptor->activate (handle);
        // The forge takes the map so it can stamp atoms with their type URIDs. startInput then
        // opens the message sequence, so get() and set() can queue messages before the first run.
        lv2_atom_forge_init (&forge, &urids);
        startInput();
    }

    // deactivate pairs with the activate call in the constructor and must come before cleanup
    // frees the instance.
    ~Instance()
    {
        if (handle != nullptr)
        {
            if (descriptor->deactivate != nullptr)
                descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
        // The library stays loaded: the framework inside keeps threads and singletons to the end.
    }

    bool valid() const { return handle != nullptr; }

    // IDs are handed out from 1 in order of first use, since 0 means no URID in LV2. emplace keeps
    // an existing entry, so size()+1 is only taken for a new URI: "a" gives 1, "b" gives 2, and
    // "a" again gives 1. The lock covers plug-in threads that may map URIs while the test does.
    LV2_URID map (const std::string& uri)
    {
        const std::lock_guard<std::mutex> lock (mapLock);
        const auto it = uriToId.emplace (uri, (LV2_URID) uriToId.size() + 1).first;
        return it->second;
    }

    LV2_URID parameter (const std::string& id) { return map (pluginUri() + ":" + id); }
    std::string pluginUri() const { return descriptor->URI; }

    /** Queues patch:Get for one property, or for all with an empty id. */
    void get (const std::string& id = {})
    {
        // Each message is an event at frame 0 inside the sequence that startInput opened. Popping
        // closes only the object frame, so messages pile up until the next run.
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Get));
        if (! id.empty())
        {
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, parameter (id));
        }
        lv2_atom_forge_pop (&forge, &frame);
    }

    /** Queues patch:Set of a parameter to a plain value. */
    void set (const std::string& id, float value)
    {
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, parameter (id));
        // The value is sent as an atom:Float in the parameter's own units, not normalised.
        lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &frame);
    }

    /** Runs the plug-in once over the given input (silence when empty) and returns the values it
        sent as patch:Set, by property URID, in the order sent. */
    std::vector<std::pair<LV2_URID, float>> run (uint32_t frames, const std::vector<float>* input = nullptr, std::vector<float>* output = nullptr)
    {
        // Buffers only grow, and assign zeroes them, so without input the plug-in hears silence.
        // An input must hold at least frames samples, and it feeds both channels alike.
        for (auto& channel : audioIn)
            channel.assign (std::max<size_t> (frames, channel.size()), 0.0f);
        for (auto& channel : audioOut)
            channel.assign (std::max<size_t> (frames, channel.size()), 0.0f);
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            if (input != nullptr)
                std::copy (input->begin(), input->begin() + frames, audioIn[ch].begin());
            // assign may reallocate, so the ports are connected again on every run.
            descriptor->connect_port (handle, ch, audioIn[ch].data());
            descriptor->connect_port (handle, 2 + ch, audioOut[ch].data());
        }
        // Marks the output port as an empty Chunk whose size is the space on offer: 65536 bytes
        // less the 8-byte header. The plug-in replaces it with its own sequence.
        auto* out = reinterpret_cast<LV2_Atom*> (eventsOut.data());
        out->type = map (LV2_ATOM__Chunk);
        out->size = (uint32_t) (eventsOut.size() * sizeof (eventsOut[0]) - sizeof (LV2_Atom));

        descriptor->run (handle, frames);
        // Only the left channel is returned.
        if (output != nullptr)
            output->assign (audioOut[0].begin(), audioOut[0].begin() + frames);

        std::vector<std::pair<LV2_URID, float>> sent;
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (eventsOut.data());
        // If the plug-in wrote no Sequence, nothing is reported. Only patch:Set objects with a
        // URID property and a Float value are kept, and every other event is skipped. Repeats stay
        // in the vector in the order sent.
        if (sequence->atom.type == map (LV2_ATOM__Sequence))
            LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
            {
                if (event->body.type != map (LV2_ATOM__Object))
                    continue;
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                if (object->body.otype != map (LV2_PATCH__Set))
                    continue;
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);
                if (property != nullptr && property->type == map (LV2_ATOM__URID) && value != nullptr && value->type == map (LV2_ATOM__Float))
                    sent.emplace_back (reinterpret_cast<const LV2_Atom_URID*> (property)->body, reinterpret_cast<const LV2_Atom_Float*> (value)->body);
            }
        // Resets the forge to the start of the input buffer. Messages queued before this run are
        // therefore delivered exactly once, and the next run starts with an empty sequence.
        startInput();
        return sent;
    }

    using State = std::map<uint32_t, std::pair<uint32_t, std::string>>; // key: type, bytes

    // The store callback copies each value into a string, so the saved bytes outlive the plug-in's
    // buffers. A key stored twice keeps its last value, and the flags passed in are ignored.
    State save()
    {
        State state;
        const auto* interface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        const LV2_Feature* none[] { nullptr };
        interface->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
        {
            (*static_cast<State*> (h))[key] = { type, std::string (static_cast<const char*> (value), size) };
            return LV2_STATE_SUCCESS;
        }, &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
        return state;
    }

    // Retrieve hands the plug-in pointers into the map's strings, so the state must stay alive and
    // unchanged during the call; an absent key yields nullptr. Keys are URIDs of the instance that
    // saved them. They name the same URIs here only when both instances mapped their URIs in the
    // same order.
    void restore (State& state)
    {
        const auto* interface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        const LV2_Feature* none[] { nullptr };
        interface->restore (handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& saved = *static_cast<State*> (h);
            const auto it = saved.find (key);
            if (it == saved.end())
                return nullptr;
            *size = it->second.second.size();
            *type = it->second.first;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return it->second.second.data();
        }, &state, 0, none);
    }

    // The value the plug-in last wrote to port 6, so it is only current after a run.
    float reportedLatency() const { return latency; }

private:
    void startInput()
    {
        // The full 65536-byte input buffer is reused from its start each time.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (eventsIn.data()), eventsIn.size() * sizeof (eventsIn[0]));
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        // The sequence's size grows as messages are written; the frame stays open until the run.
    }

    // The map handle is the instance itself, set in urids below.
    static LV2_URID mapCallback (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Instance*> (h)->map (uri); }

    std::string bundlePath;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;

    std::mutex mapLock;
    std::map<std::string, LV2_URID> uriToId;
    // The features hold pointers into this object, so an Instance must stay where it was built.
    // The tests keep each one behind a unique_ptr.
    LV2_URID_Map urids { this, mapCallback };
    LV2_Feature mapFeature { LV2_URID__map, &urids };
    int32_t blockLength = 4096;
    std::vector<LV2_Options_Option> options;
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;

    std::vector<float> audioIn[2], audioOut[2];
    // uint64_t storage keeps the atoms 8-byte aligned, as LV2 atoms require. 8192 words give 64
    // KiB in each direction.
    std::vector<uint64_t> eventsIn = std::vector<uint64_t> (8192), eventsOut = std::vector<uint64_t> (8192);
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequenceFrame {};
};

class Lv2Messages : public ::testing::TestWithParam<Lv2Bundle>
{
protected:
    // EXPECT rather than ASSERT lets the helper return the instance anyway. Callers assert valid()
    // before using it, since its methods dereference the descriptor.
    std::unique_ptr<Instance> open (bool bounded = true, int32_t maxBlockLength = 4096)
    {
        auto instance = std::make_unique<Instance> (GetParam(), bounded, maxBlockLength);
        EXPECT_TRUE (instance->valid()) << "the plug-in did not instantiate" << (bounded ? "" : " without a bounded block length");
        return instance;
    }
};
} // namespace

TEST_P (Lv2Messages, AnnouncesEveryValueOnceInstantiatedAndAnswersPatchGet)
{
    const auto defaults = declaredDefaults (GetParam().path);
    // A floor on the parsed count catches a dsp.ttl the parser no longer reads. An empty map would
    // otherwise let the size checks below pass.
    ASSERT_GT (defaults.size(), 20u);
    auto plugin = open();
    ASSERT_TRUE (plugin->valid());

    // The first run tells the host every value: the defaults of a new instance.
    auto sent = plugin->run (256);
    // Collapses the announcements by property, so the size check counts distinct properties. With
    // duplicates, the first value sent is kept.
    std::map<LV2_URID, float> values (sent.begin(), sent.end());
    EXPECT_EQ (values.size(), defaults.size()) << "values announced after instantiation";
    for (const auto& [id, value] : defaults)
    {
        const auto it = values.find (plugin->parameter (id));
        ASSERT_NE (it, values.end()) << "no value announced for " << id;
        // The tolerance scales with the value: a default of 0.5 must match within 1e-4, and one of
        // 20000 within 2.
        EXPECT_NEAR (it->second, value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
    }
    EXPECT_TRUE (plugin->run (256).empty()) << "nothing changed, nothing to tell";

    // patch:Get for one property answers that one; without a property, every one.
    struct Case { const char* what; std::string property; size_t expected; };
    // The empty id makes get() leave out patch:property, which asks for every value.
    for (const auto& c : { Case { "one property", "overallGain", 1 }, Case { "no property", "", defaults.size() } })
    {
        plugin->get (c.property);
        sent = plugin->run (256);
        EXPECT_EQ (sent.size(), c.expected) << c.what;
        if (! c.property.empty() && ! sent.empty())
        {
            EXPECT_EQ (sent[0].first, plugin->parameter (c.property));
            EXPECT_FLOAT_EQ (sent[0].second, defaults.at (c.property));
        }
    }

    // A value the host sets is not echoed back, and a later patch:Get reports it.
    plugin->set ("overallGain", -4.5f);
    // The set is delivered in this run, and it must produce no patch:Set in reply.
    EXPECT_TRUE (plugin->run (256).empty());
    plugin->get ("overallGain");
    sent = plugin->run (256);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_FLOAT_EQ (sent[0].second, -4.5f);
}

TEST_P (Lv2Messages, RestoredStateBringsBackValuesAndBypassAndTellsTheHost)
{
    Instance::State state;
    {
        // Scoped so the source is destroyed before the target is created.
        auto source = open();
        ASSERT_TRUE (source->valid());
        // The first run takes up the announcements of a new instance. The second run delivers both
        // sets before the state is saved.
        source->run (256);
        source->set ("limiterCeiling", -3.0f);
        source->set ("bypass", 1.0f);
        source->run (256);
        state = source->save();
        ASSERT_FALSE (state.empty());
    }

    auto target = open();
    ASSERT_TRUE (target->valid());
    // Draining the target's own announcements first means the run after restore shows only what
    // the restore caused.
    target->run (256);
    target->restore (state);
    const auto sent = target->run (256);
    const std::map<LV2_URID, float> values (sent.begin(), sent.end());
    EXPECT_EQ (values.size(), declaredDefaults (GetParam().path).size()) << "every value is told after a restore";
    ASSERT_EQ (values.count (target->parameter ("limiterCeiling")), 1u);
    EXPECT_FLOAT_EQ (values.at (target->parameter ("limiterCeiling")), -3.0f);
    ASSERT_EQ (values.count (target->parameter ("bypass")), 1u);
    EXPECT_FLOAT_EQ (values.at (target->parameter ("bypass")), 1.0f) << "the session was saved bypassed";

    // And it is bypassed: the output is the input delayed by the latency.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> input (48000), output;
    for (auto& x : input)
        x = noise (random);
    // One 48000-frame run; run() grows the buffers to fit it.
    target->run ((uint32_t) input.size(), &input, &output);
    const auto delay = (size_t) target->reportedLatency();
    float worst = 0.0f;
    // The comparison starts at 24000 samples, half a second at 48 kHz, which skips the start. The
    // latency must not exceed 24000. Equality is exact: bypass must pass samples through
    // unchanged.
    for (size_t i = 24000; i < input.size(); ++i)
        worst = std::max (worst, std::abs (output[i] - input[i - delay]));
    EXPECT_EQ (worst, 0.0f) << "latency " << delay;
}

// A host that offers no bounded block length (nor any options) may run any number of frames at
// once: the result is the same as a bounded host running the same audio in blocks of the length the
// plug-in assumes.
TEST_P (Lv2Messages, RunsAnyLengthWithoutABoundedBlockLength)
{
    // The unbounded instance gets only the URID map, so it learns no maximum block length.
    auto unbounded = open (false);
    auto bounded = open (true, 4096);
    ASSERT_TRUE (unbounded->valid() && bounded->valid());

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> input (48000 * 2);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = noise (random) * (float) (0.2 + 0.8 * std::abs (std::sin ((double) i * 0.0002)));

    std::vector<float> oneRun, inBlocks, part;
    // The lengths sum to 96000, the whole input, as the assertion after the loop checks.
    const uint32_t runs[] { 20000, 1, 4096, 4095, 4097, 63711 }; // longer and shorter than 4096
    size_t at = 0;
    for (const auto n : runs)
    {
        const std::vector<float> slice (input.begin() + (long) at, input.begin() + (long) (at + n));
        unbounded->run (n, &slice, &part);
        oneRun.insert (oneRun.end(), part.begin(), part.end());
        // The bounded instance gets the same slice in pieces of at most 4096. For example, 20000
        // frames become four pieces of 4096 and one of 3616, and 1 frame stays a single piece.
        for (uint32_t done = 0; done < n; done += 4096)
        {
            const auto m = std::min<uint32_t> (4096, n - done);
            const std::vector<float> piece (slice.begin() + done, slice.begin() + done + m);
            bounded->run (m, &piece, &part);
            inBlocks.insert (inBlocks.end(), part.begin(), part.end());
        }
        at += n;
    }
    ASSERT_EQ (at, input.size());
    ASSERT_EQ (oneRun.size(), inBlocks.size());
    double energy = 0.0;
    for (size_t i = 0; i < oneRun.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (oneRun[i])) << i;
        // Exact equality: the result must not depend on how the host cuts the audio into runs.
        ASSERT_EQ (oneRun[i], inBlocks[i]) << "sample " << i;
        energy += (double) oneRun[i] * (double) oneRun[i];
    }
    // A floor on output energy rules out a plug-in that passes the comparison by outputting
    // silence from both instances.
    EXPECT_GT (energy, 100.0) << "the plug-in played the music";
}

// Each bundle becomes one instance of the suite, named by its label.
INSTANTIATE_TEST_SUITE_P (Bundles, Lv2Messages, ::testing::ValuesIn (lv2Bundles()),
                          [] (const ::testing::TestParamInfo<Lv2Bundle>& bundle) { return std::string (bundle.param.label); });
