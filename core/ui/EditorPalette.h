/*
 * Eleven named colours for both windows, declared inline so that every file including this header
 * shares one definition of each; all are fully opaque, as the leading FF of each ARGB value sets.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours both windows are drawn in. */
namespace solmere::palette
{
inline const juce::Colour ink { 0xFF142A38 };
inline const juce::Colour navy { 0xFF081F2D };
inline const juce::Colour navyDeep { 0xFF051924 };
// The EQ response draws its baseline, ribbon, dashed target, markers and labels in paper, each
// with its own alpha.
inline const juce::Colour paper { 0xFFEFF3EA };
inline const juce::Colour paperLine { 0xFFBECABF };
inline const juce::Colour mint { 0xFF7ECFBE };
inline const juce::Colour aqua { 0xFF5CC7D2 };
inline const juce::Colour orange { 0xFFF2A466 };
inline const juce::Colour coral { 0xFFED898F };
inline const juce::Colour violet { 0xFFAE9BD9 };
inline const juce::Colour gold { 0xFFD8C284 };
} // namespace solmere::palette
