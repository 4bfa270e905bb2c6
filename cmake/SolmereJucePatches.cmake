# One change to the framework's VST3 wrapper, applied to a copy of its module in the build folder.
#
# The wrapper prepares the processor only when the host activates it, while hosts (the framework's
# own hosting among them) read the latency between setupProcessing and activation. Our latency is
# the look-ahead at the host's sample rate, known only once prepared, so such a host would read the
# previous rate's value and hear of the right one only later, from the message thread. Preparing in
# setupProcessing too (the plug-in is inactive there, and preparing twice is harmless) makes the
# latency right as soon as the host has set the sample rate.

get_target_property(_solmere_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _solmere_vst3_sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
if(NOT _solmere_vst3_sources)
    message(FATAL_ERROR "The framework's VST3 wrapper source was not found")
endif()
get_filename_component(_solmere_client_dir "${_solmere_vst3_sources}" DIRECTORY)

set(_solmere_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
file(COPY "${_solmere_client_dir}" DESTINATION "${_solmere_patched_root}")
set(_solmere_wrapper "${_solmere_patched_root}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
file(READ "${_solmere_client_dir}/VST3/juce_VST3_Wrapper.cpp" _solmere_text)
set(_solmere_from "preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);")
set(_solmere_to "preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::yes);")
string(FIND "${_solmere_text}" "${_solmere_from}" _solmere_at)
if(_solmere_at EQUAL -1)
    message(FATAL_ERROR "The framework's VST3 wrapper changed: review cmake/SolmereJucePatches.cmake")
endif()
string(REPLACE "${_solmere_from}" "${_solmere_to}" _solmere_text "${_solmere_text}")
file(WRITE "${_solmere_wrapper}" "${_solmere_text}")

get_target_property(_solmere_all_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM _solmere_all_sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$"
     "${_solmere_patched_root}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${_solmere_all_sources}")
