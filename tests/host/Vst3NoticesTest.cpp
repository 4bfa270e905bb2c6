// The VST3 bundles driven through the format's own interfaces, as a host drives them, with a component
// handler of our own that records every restartComponent call and the thread it came from. The format
// wants it on the host's UI thread (here the test's main thread): a latency change found while the host
// sets up processing must reach the host there, once, and not later from the plug-in's own thread.
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

struct Vst3Bundle
{
    const char* label;
    const char* path;
};

std::vector<Vst3Bundle> vst3Bundles()
{
    std::vector<Vst3Bundle> list;
#ifdef SOLMERE_MASTER_VST3
    list.push_back ({ "Master", SOLMERE_MASTER_VST3 });
#endif
#ifdef SOLMERE_EQ_VST3
    list.push_back ({ "Eq", SOLMERE_EQ_VST3 });
#endif
    return list;
}

// The format's interfaces are destroyed through release(), never through a base pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/** Records the restart requests a plug-in sends, with whether each came on the host's thread. */
class RecordingHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.push_back ({ flags, std::this_thread::get_id() == hostThread });
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        if (FUnknownPrivate::iidEqual (requested, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    struct Call { int32 flags; bool onHostThread; };
    std::vector<Call> recorded()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return calls;
    }

private:
    const std::thread::id hostThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<Call> calls;
};
#pragma GCC diagnostic pop

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

class Vst3Notices : public ::testing::TestWithParam<Vst3Bundle>
{
};

TEST_P (Vst3Notices, LatencyChangesAreAnnouncedOnTheHostsThreadDuringSetup)
{
    namespace fs = std::filesystem;
    const fs::path bundle (GetParam().path);
    const auto binary = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    void* library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    // The library stays loaded: the framework inside keeps threads and singletons to the end.
    if (auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (library, "ModuleEntry")))
    {
        ASSERT_TRUE (entry (library));
    }
    auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (library, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    IPluginFactory* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Vst::IComponent* component = nullptr;
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    TUID controllerId {};
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);
    auto* componentPoint = query<Vst::IConnectionPoint> (component);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller);
    ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
    RecordingHandler handler;
    controller->setComponentHandler (&handler);
    auto* processor = query<Vst::IAudioProcessor> (component);
    ASSERT_NE (processor, nullptr);

    // Set up at two rates, activating between, as a host changing its sample rate does. Each change
    // of the latency is announced once, during the setup that changes it.
    uint32 previousLatency = 0;
    int expectedNotices = 0;
    for (const double rate : { 48000.0, 96000.0, 96000.0 })
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, rate };
        ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
        const auto latency = processor->getLatencySamples();
        if (latency != previousLatency)
            ++expectedNotices;
        previousLatency = latency;
        ASSERT_EQ (component->setActive (true), kResultOk);
        EXPECT_EQ (processor->getLatencySamples(), latency) << "activation changed the latency read after setup";
        std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the plug-in's message thread runs
        ASSERT_EQ (component->setActive (false), kResultOk);
        if (GetParam().label == std::string ("Master"))
        {
            EXPECT_EQ (latency, (uint32) (rate / 1000.0)) << "the look-ahead at " << rate << " Hz, read right after setup";
        }
    }

    int offThread = 0, latencyNotices = 0;
    for (const auto& call : handler.recorded())
    {
        if (! call.onHostThread)
        {
            ++offThread;
            ADD_FAILURE() << "restartComponent (" << call.flags << ") from a thread other than the host's";
        }
        else if ((call.flags & Vst::kLatencyChanged) != 0)
        {
            ++latencyNotices;
        }
    }
    EXPECT_EQ (latencyNotices, expectedNotices) << "each change of the latency is announced once, on the host's thread";
    std::cout << "restartComponent calls: " << handler.recorded().size() << ", from another thread: " << offThread << std::endl;

    controller->setComponentHandler (nullptr);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    controllerPoint->release();
    componentPoint->release();
    processor->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
    factory->release();
}

INSTANTIATE_TEST_SUITE_P (Bundles, Vst3Notices, ::testing::ValuesIn (vst3Bundles()),
                          [] (const ::testing::TestParamInfo<Vst3Bundle>& bundle) { return std::string (bundle.param.label); });
} // namespace
