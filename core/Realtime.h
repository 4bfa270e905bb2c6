#pragma once

/** Marks a function that runs on the audio thread and must neither allocate nor lock.
    Clang's RealtimeSanitizer (-fsanitize=realtime) then stops the program on any allocation,
    lock or blocking system call made while the function, or anything it calls, runs. Other
    compilers see nothing. Goes after the parameter list, before `override`:
    `void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) SOLMERE_NONBLOCKING override;` */
#if defined(__clang__) && defined(__has_cpp_attribute)
 #if __has_cpp_attribute(clang::nonblocking)
  #define SOLMERE_NONBLOCKING [[clang::nonblocking]]
 #endif
#endif
#ifndef SOLMERE_NONBLOCKING
 #define SOLMERE_NONBLOCKING
#endif
