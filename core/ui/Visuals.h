#pragma once

#include "core/BandModel.h"
#include "core/ui/EditorPalette.h"

#include <array>

/** The compass both windows draw: its colours and how the seven bands sit around it. */
namespace solmere::visuals
{
using solmere::palette::gold;
using solmere::palette::mint;
using solmere::palette::navy;
using solmere::palette::paper;

/** Each band's colour, by band index (weight, body, clarity, presence, air, punch, definition). */
inline const std::array<juce::Colour, numBands> zoneColours {
    juce::Colour { 0xFF5CC7D2 }, juce::Colour { 0xFFF2A466 }, juce::Colour { 0xFF7ECFBE }, juce::Colour { 0xFFED898F },
    juce::Colour { 0xFFAE9BD9 }, juce::Colour { 0xFF6FC6D2 }, juce::Colour { 0xFFE4CE7F },
};

/** The band at each compass position: position 0 at the top, then clockwise in steps of 2 pi / 7
    (air, presence, definition, body, weight, punch, clarity). */
inline constexpr std::array<int, numBands> orbitOrder { air, presence, definition, body, weight, punch, clarity };
} // namespace solmere::visuals
