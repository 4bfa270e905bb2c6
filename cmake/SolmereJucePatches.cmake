# Two small changes to the framework's plug-in wrappers, applied to a copy of the wrapper module in
# the build folder, which the VST3 and LV2 targets then compile instead of the installed one.
#
# VST3: the wrapper prepares the processor only when the host activates it, while hosts (the
# framework's own hosting among them) read the latency between setupProcessing and activation. Our
# latency is the look-ahead at the host's sample rate, known only once prepared, so such a host would
# read the previous rate's value and hear of the right one only later, from the message thread.
# Preparing in setupProcessing too (the plug-in is inactive there, and preparing twice is harmless)
# makes the latency right as soon as the host has set the sample rate.
#
# LV2: the wrapper declares every effect as the generic lv2:Plugin class; the bundle names its own
# class (SOLMERE_LV2_CLASS, set per plug-in) so hosts can file it under EQ or dynamics. And it resizes
# its audio buffer to each run's length keeping the old content, which reallocates on the audio thread
# whenever a run is longer than the one before; the content is overwritten from the ports anyway, and
# without keeping it the buffer stays within what activation allocated for the longest block.

get_target_property(_solmere_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _solmere_client_sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
if(NOT _solmere_client_sources)
    message(FATAL_ERROR "The framework's plug-in wrapper sources were not found")
endif()
get_filename_component(_solmere_client_dir "${_solmere_client_sources}" DIRECTORY)
set(_solmere_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
file(COPY "${_solmere_client_dir}" DESTINATION "${_solmere_patched_root}")

# Reads the installed file, applies each FROM/TO pair and writes the copy; a pair whose FROM is
# missing stops the configuration, so a new framework version is reviewed rather than silently built.
function(_solmere_patch_wrapper relative)
    file(READ "${_solmere_client_dir}/${relative}" text)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET pairs ${i} from)
        list(GET pairs ${j} to)
        string(FIND "${text}" "${from}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "The framework's ${relative} changed: review cmake/SolmereJucePatches.cmake")
        endif()
        string(REPLACE "${from}" "${to}" text "${text}")
    endforeach()
    file(WRITE "${_solmere_patched_root}/juce_audio_plugin_client/${relative}" "${text}")
endfunction()

_solmere_patch_wrapper(VST3/juce_VST3_Wrapper.cpp
    "preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no)"
    "preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::yes)")
_solmere_patch_wrapper(LV2/juce_LV2_Client.cpp
    "             #else\n              \"lv2:Plugin\"\n"
    "             #else\n              SOLMERE_LV2_CLASS\n"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true)"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true)")

foreach(format IN ITEMS VST3 LV2)
    get_target_property(_solmere_sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(TRANSFORM _solmere_sources REPLACE "^.*/juce_audio_plugin_client/" "${_solmere_patched_root}/juce_audio_plugin_client/")
    set_target_properties(juce_audio_plugin_client_${format} PROPERTIES INTERFACE_SOURCES "${_solmere_sources}")
endforeach()
