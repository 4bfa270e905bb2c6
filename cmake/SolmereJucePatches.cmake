# Small changes to the framework's plug-in wrappers, applied to a copy of the wrapper module in the
# build folder, which the VST3 and LV2 targets then compile instead of the installed one. Each change
# names the exact lines it replaces: if the framework's lines differ, the configuration stops, so a new
# framework version is reviewed rather than silently built.
#
# VST3:
# - The wrapper prepares the processor only when the host activates it, while hosts (the framework's
#   own hosting among them) read the latency between setupProcessing and activation. Our latency is
#   the look-ahead at the host's sample rate, known only once prepared, so such a host would read the
#   previous rate's value. Preparing in setupProcessing too (the plug-in is inactive there, and
#   preparing twice is harmless) makes the latency right as soon as the host has set the sample rate.
# - A latency change found while the host sets up processing is announced at once, on the thread
#   that calls setupProcessing (the host's UI thread, where the format wants restartComponent). The
#   wrapper would otherwise send it later from the plug-in's own message thread, which the framework's
#   host asserts on.
# - The buffer mapping shared with the framework's host copies each bus's channel mapping (a vector)
#   on every process call: one heap allocation and release per block on the audio thread. The copy
#   used by the wrapper takes a reference instead.
#
# LV2:
# - The wrapper declares every effect as the generic lv2:Plugin class; the bundle names its own class
#   (SOLMERE_LV2_CLASS, set per plug-in) so hosts can file it under EQ or dynamics.
# - It resizes its audio buffer to each run's length keeping the old content, which reallocates on the
#   audio thread whenever a run is longer than the one before; the content is overwritten from the
#   ports anyway, and without keeping it the buffer stays within what activation allocated.
# - Hosts learn the parameter values: the wrapper answers patch:Get (one property or all) and sends
#   patch:Set for every parameter after instantiation and after a state restore. Values changed inside
#   the plug-in were already sent.
# - Hosts without buf-size:boundedBlockLength (or without a maximum block length) can instantiate: the
#   plug-in is prepared for a block length of its own and processes longer runs in parts.
# - The Turtle passes lv2_validate: no port properties on parameters, the plug-in typed doap:Project
#   for its maintainer and release, no preset for an unnamed program, and the UI's options interface
#   and noUserResize feature listed as what they are.

get_target_property(_solmere_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _solmere_client_sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
if(NOT _solmere_client_sources)
    message(FATAL_ERROR "The framework's plug-in wrapper sources were not found")
endif()
get_filename_component(_solmere_client_dir "${_solmere_client_sources}" DIRECTORY)
get_filename_component(_solmere_modules_dir "${_solmere_client_dir}" DIRECTORY)
set(_solmere_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
file(COPY "${_solmere_client_dir}" DESTINATION "${_solmere_patched_root}")

# The framework's file (relative to the modules folder) is read with _solmere_read, changed pair by
# pair with _solmere_replace (one FROM and one TO each, so the text may hold semicolons) and written
# into the patched wrapper module with _solmere_write. A FROM that is missing stops the configuration.
macro(_solmere_read source)
    set(_solmere_source "${source}")
    file(READ "${_solmere_modules_dir}/${source}" _solmere_text)
endmacro()

function(_solmere_replace from to)
    string(FIND "${_solmere_text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The framework's ${_solmere_source} changed: review cmake/SolmereJucePatches.cmake\n(missing: ${from})")
    endif()
    string(REPLACE "${from}" "${to}" text "${_solmere_text}")
    set(_solmere_text "${text}" PARENT_SCOPE)
endfunction()

macro(_solmere_write destination)
    file(WRITE "${_solmere_patched_root}/juce_audio_plugin_client/${destination}" "${_solmere_text}")
endmacro()

#============================================================================== VST3
_solmere_read(juce_audio_processors/format_types/juce_VST3Common.h)
_solmere_replace(
    [=[            const auto mapping = map[busIndex];]=]
    [=[            const auto& mapping = map[busIndex];]=])
_solmere_write(VST3/juce_VST3Common.h)

_solmere_read(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)
_solmere_replace(
    [=[#include <juce_audio_processors/format_types/juce_VST3Common.h>]=]
    [=[#include "juce_VST3Common.h"]=])
_solmere_replace(
    "preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no)"
    "preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::yes)")
_solmere_replace(
    [=[        if (inSetupProcessing)
            flags &= Vst::kLatencyChanged;
]=]
    [=[        if (inSetupProcessing)
        {
            // setupProcessing runs on the host's UI thread, where the format wants restartComponent:
            // tell the host there and then rather than later from the plug-in's own message thread.
            if (auto* handler = componentHandler; handler != nullptr && (flags & Vst::kLatencyChanged) != 0)
                handler->restartComponent (Vst::kLatencyChanged);

            return;
        }
]=])
_solmere_write(VST3/juce_VST3_Wrapper.cpp)

#============================================================================== LV2
_solmere_read(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
# The class.
_solmere_replace(
    "             #else\n              \"lv2:Plugin\"\n"
    "             #else\n              SOLMERE_LV2_CLASS\n")
# The audio buffer.
_solmere_replace(
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true)"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true)")
# Announcing values: after instantiation, on request, after a restore.
_solmere_replace(
    [=[        processor.addListener (this);
    }

    ~ParameterStorage() override]=]
    [=[        processor.addListener (this);
        announceAll();
    }

    ~ParameterStorage() override]=])
_solmere_replace(
    [=[    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };]=]
    [=[    // Queues every parameter's value, or one parameter's, to be sent to the host as patch:Set.
    void announceAll() noexcept
    {
        for (size_t i = 0; i < indexToUridMap.size(); ++i)
            if (auto* param = legacyParameters.getParamForIndex ((int) i))
                stateCache.setValueAndBits (i, param->getValue(), newClientValue);
    }

    void announce (LV2_URID urid) noexcept
    {
        const auto it = uridToIndexMap.find (urid);

        if (it != uridToIndexMap.end())
            if (auto* param = legacyParameters.getParamForIndex ((int) it->second))
                stateCache.setValueAndBits (it->second, param->getValue(), newClientValue);
    }

    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };]=])
_solmere_replace(
    [=[            patchSetHelper.processPatchSet (event, Callback { *this });]=]
    [=[            patchSetHelper.processPatchSet (event, Callback { *this });
            answerPatchGet (event);]=])
_solmere_replace(
    [=[    void deactivate() {}]=]
    [=[    // patch:Get with a property asks for that property's value, without one for all of them.
    void answerPatchGet (const LV2_Atom_Event* event) noexcept
    {
        if (event->body.type != patchSetHelper.mLV2_ATOM__Object)
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mLV2_PATCH__Get)
            return;

        const LV2_Atom* subject  = nullptr;
        const LV2_Atom* property = nullptr;
        LV2_Atom_Object_Query query[] { { patchSetHelper.mLV2_PATCH__subject,  &subject },
                                        { patchSetHelper.mLV2_PATCH__property, &property },
                                        LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        if (! patchSetHelper.isPlugin (subject))
            return;

        if (property == nullptr)
            parameters.announceAll();
        else if (property->type == patchSetHelper.mLV2_ATOM__URID)
            parameters.announce (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }

    void deactivate() {}]=])
_solmere_replace(
    [=[    X (LV2_PATCH__Set)
]=]
    [=[    X (LV2_PATCH__Set)
    X (LV2_PATCH__Get)
]=])
_solmere_replace(
    [=[            processor->setCurrentProgram (programIndex);
]=]
    [=[            processor->setCurrentProgram (programIndex);
            parameters.announceAll();
]=])
_solmere_replace(
    [=[        processor->setStateInformation (block.getData(), (int) block.getSize());
]=]
    [=[        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.announceAll();
]=])
# Runs longer than prepared, in parts.
_solmere_replace(
    [=[    void run (uint32_t numSteps)
    {
        // If this is hit, the host is trying to process more samples than it told us to prepare
        jassert (static_cast<int> (numSteps) <= processor->getBlockSize());
]=]
    [=[    // A host that bounds no block length may run more than the plug-in was prepared for: such a
    // run is processed in parts of at most the prepared length. Only the first part reads the host's
    // events, and only the last writes the plug-in's messages and latency.
    void run (uint32_t numSteps)
    {
        const auto limit = (uint32_t) jmax (1, processor->getBlockSize());
        uint32_t done = 0;

        do
        {
            const auto part = jmin (limit, numSteps - done);
            runPart (done, part, done + part == numSteps);
            done += part;
        }
        while (done < numSteps);
    }

    void runPart (uint32_t offset, uint32_t numSteps, bool lastPart)
    {
]=])
_solmere_replace(
    [=[        ports.forEachInputEvent ([&] (const LV2_Atom_Event* event)
]=]
    [=[        if (offset == 0)
        ports.forEachInputEvent ([&] (const LV2_Atom_Event* event)
]=])
_solmere_replace(
    [=[            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());]=]
    [=[            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i) + offset, audio.getNumSamples());]=])
_solmere_replace(
    [=[                    const auto ptr = ports.getBufferForAudioOutput (i);]=]
    [=[                    const auto ptr = ports.getBufferForAudioOutput (i) + offset;]=])
_solmere_replace(
    [=[                std::copy (src, src + numSteps, dst);]=]
    [=[                std::copy (src, src + numSteps, dst + offset);]=])
_solmere_replace(
    [=[        ports.prepareToWrite();
]=]
    [=[        if (! lastPart)
            return;

        // A host that connects no output sequence (lv2file, for one) still reads the latency.
        if (! ports.hasOutputSequence())
        {
            ports.writeLatency (processor->getLatencySamples());
            return;
        }

        ports.prepareToWrite();
]=])
_solmere_replace(
    [=[    void prepareToWrite()
    {]=]
    [=[    bool hasOutputSequence() const noexcept { return outputData != nullptr; }

    void prepareToWrite()
    {]=])
_solmere_replace(
    [=[            const auto boundedBlockLength = hasFeature (features, LV2_BUF_SIZE__boundedBlockLength);

            if (! boundedBlockLength)
            {
                // The host doesn't provide the 'bounded block length' feature
                jassertfalse;
                return nullptr;
            }

            const auto* options = findMatchingFeatureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);

            if (options == nullptr)
            {
                // The host doesn't provide the 'options' feature
                jassertfalse;
                return nullptr;
            }

            const lv2_shared::NumericAtomParser parser { *mapFeature };
            const auto blockLengthUrid = mapFeature->map (mapFeature->handle, LV2_BUF_SIZE__maxBlockLength);
            const auto blockSize = parser.parseNumericOption<int64_t> (findMatchingOption (options, blockLengthUrid));

            if (! blockSize.hasValue())
            {
                // The host doesn't specify a maximum block size
                jassertfalse;
                return nullptr;
            }

            return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };]=]
    [=[            // Without a maximum block length from the host the plug-in assumes one; the host's
            // runs need not be bounded by it (run processes longer ones in parts).
            constexpr int64_t assumedMaxBlockLength = 4096;
            const auto* options = findMatchingFeatureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
            const lv2_shared::NumericAtomParser parser { *mapFeature };
            const auto blockLengthUrid = mapFeature->map (mapFeature->handle, LV2_BUF_SIZE__maxBlockLength);
            const auto blockSize = options != nullptr ? parser.parseNumericOption<int64_t> (findMatchingOption (options, blockLengthUrid))
                                                      : Optional<int64_t>{};
            const auto maxBlockLength = blockSize.hasValue() && *blockSize > 0 ? *blockSize : assumedMaxBlockLength;

            return new LV2PluginInstance { sampleRate, maxBlockLength, pathToBundle, *mapFeature };]=])
# The Turtle.
_solmere_replace(
    [=[                os << "\t ;\n"
                      "\tlv2:portProperty lv2:enumeration " << (param.isBoolean() ? ", lv2:toggled " : "") << ";\n"
                      "\tlv2:scalePoint ";]=]
    [=[                os << "\t ;\n"
                      "\tlv2:scalePoint ";]=])
_solmere_replace(
    [=[              "\tdoap:maintainer [\n"]=]
    [=[              "\ta doap:Project ;\n"
              "\tdoap:maintainer [\n"]=])
_solmere_replace(
    [=[              "\tlv2:optionalFeature\n"
              "\t\tlv2:hardRTCapable ;\n"
              "\tlv2:extensionData\n"
              "\t\tstate:interface ;\n"
              "\tlv2:requiredFeature\n"
              "\t\turid:map ,\n"
              "\t\topts:options ,\n"
              "\t\tbufs:boundedBlockLength ;\n";]=]
    [=[              "\tlv2:optionalFeature\n"
              "\t\tlv2:hardRTCapable ,\n"
              "\t\topts:options ,\n"
              "\t\tbufs:boundedBlockLength ;\n"
              "\tlv2:extensionData\n"
              "\t\tstate:interface ;\n"
              "\tlv2:requiredFeature\n"
              "\t\turid:map ;\n";]=])
_solmere_replace(
    [=[        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
        {
]=]
    [=[        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
        {
            if (proc.getProgramName (i).isEmpty())
                continue;

]=])
_solmere_replace(
    [=[              "\t\topts:interface ,\n"
              "\t\tui:noUserResize ,\n" // resize and noUserResize are always present in the extension data array
              "\t\tui:resize ;\n"]=]
    [=[              "\t\topts:interface ,\n"
              "\t\tui:resize ;\n"]=])
_solmere_replace(
    [=[              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:interface ,\n"
              "\t\topts:options ;\n\n"]=]
    [=[              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:options ;\n\n"]=])
_solmere_write(LV2/juce_LV2_Client.cpp)

foreach(format IN ITEMS VST3 LV2)
    get_target_property(_solmere_sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(TRANSFORM _solmere_sources REPLACE "^.*/juce_audio_plugin_client/" "${_solmere_patched_root}/juce_audio_plugin_client/")
    set_target_properties(juce_audio_plugin_client_${format} PROPERTIES INTERFACE_SOURCES "${_solmere_sources}")
endforeach()
