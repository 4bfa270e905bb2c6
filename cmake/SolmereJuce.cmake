# JUCE's modules compiled once, as one static library that the programs, the
# renderer, the tests and the benchmarks all link. Its compile definitions and
# include directories travel to every consumer so they see the same JUCE.

find_package(PkgConfig REQUIRED)
# Debian's JUCE leaves the codecs to the system libraries.
pkg_check_modules(SOLMERE_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

# JUCE's recommended flags add -O3 to every Release compile, which would undo the lighter optimisation
# of the address and thread sanitizer builds (SolmereSanitize.cmake); their only other flags are for
# Debug builds.
if(SOLMERE_SANITIZE_LIGHT)
    set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS "")
endif()

add_library(solmere_juce STATIC)

target_link_libraries(solmere_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_basics
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_events
        juce::juce_core
        juce::juce_data_structures
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::SOLMERE_CODECS)

target_compile_definitions(solmere_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:solmere_juce,COMPILE_DEFINITIONS>)

# SYSTEM: JUCE's own headers are not held to our warning flags.
target_include_directories(solmere_juce SYSTEM
    INTERFACE
        $<TARGET_PROPERTY:solmere_juce,INCLUDE_DIRECTORIES>)

set_target_properties(solmere_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# The standalone programs can play through a JACK server (the framework loads libjack at run time and
# lists JACK beside ALSA). Only the device module reads the switch, so only it is compiled with it.
set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp APPEND PROPERTY COMPILE_DEFINITIONS JUCE_JACK=1)

# JUCE 7.0.5's AudioPluginInstance has a constructor template whose body newer clang (19 and later)
# checks before any instantiation, and rejects; nothing instantiates it. Parsing template bodies
# only when instantiated lets clang (the realtime-safety build) compile JUCE unchanged.
target_compile_options(solmere_juce PUBLIC $<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fdelayed-template-parsing>)

# Under the undefined-behaviour sanitizer a finding in JUCE's graphics and audio-format modules may be
# excused one by one (tests/sanitizers/ubsan.supp): only a check that can recover honours a
# suppression, and halt_on_error still stops the test on any such finding that is not excused.
if(SOLMERE_SANITIZE MATCHES "undefined")
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
        PROPERTIES COMPILE_OPTIONS -fsanitize-recover=bounds)
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
        PROPERTIES COMPILE_OPTIONS -fsanitize-recover=shift-base)
endif()
