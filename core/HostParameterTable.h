#pragma once

#include "core/BandModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace solmere
{
/** What kind of object a host parameter is. */
enum class ParameterKind
{
    number, ///< juce::AudioParameterFloat
    toggle, ///< juce::AudioParameterBool
    choice  ///< juce::AudioParameterChoice
};

/** A host parameter as hosts see it: identifier, name, kind, range, default and choices. */
struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterKind kind;
    // Written as doubles so that a window's slider gets the decimal values exactly; the parameter
    // objects hold them as floats.
    double minimum, maximum, interval; ///< a number's range and step; 0..1 otherwise
    double defaultValue;               ///< plain: a number's value, 0 or 1 for a switch, a choice's index
    juce::StringArray (*choices)();   ///< a choice's texts; null for the other kinds
    int versionHint;

    constexpr float defaultNumber() const noexcept { return (float) defaultValue; }
    constexpr bool defaultOn() const noexcept { return defaultValue >= 0.5; }
    constexpr int defaultIndex() const noexcept { return (int) defaultValue; }
};

constexpr ParameterInfo numberParameter (const char* id, const char* name, double minimum, double maximum, double interval,
                                         double defaultValue, int versionHint = 1) noexcept
{
    return { id, name, ParameterKind::number, minimum, maximum, interval, defaultValue, nullptr, versionHint };
}

constexpr ParameterInfo switchParameter (const char* id, const char* name, bool defaultOn, int versionHint = 1) noexcept
{
    return { id, name, ParameterKind::toggle, 0.0, 1.0, 1.0, defaultOn ? 1.0 : 0.0, nullptr, versionHint };
}

constexpr ParameterInfo choiceParameter (const char* id, const char* name, juce::StringArray (*choices)(), int defaultIndex,
                                         int versionHint = 1) noexcept
{
    return { id, name, ParameterKind::choice, 0.0, 1.0, 1.0, (double) defaultIndex, choices, versionHint };
}

/** The two parameters every band has, amount then frequency. A band's identifier is its key followed
    by the entry's id, its name its display name, a space and the entry's name. */
inline constexpr ParameterInfo bandParameterInfos[] {
    numberParameter ("Amount", "Amount", 0.0, 1.0, 0.0, 0.5),
    numberParameter ("Frequency", "Frequency", 0.0, 1.0, 0.0, 0.5),
};
inline constexpr const ParameterInfo& bandAmountInfo = bandParameterInfos[0];
inline constexpr const ParameterInfo& bandFrequencyInfo = bandParameterInfos[1];

/** The two cuts, which both programs have and the shared EQ bookkeeping drives. */
inline constexpr ParameterInfo lowCutInfo = numberParameter ("lowCut", "Low Cut", 0.0, 1.0, 0.001, 0.0);
inline constexpr ParameterInfo highCutInfo = numberParameter ("highCut", "High Cut", 0.0, 1.0, 0.001, 0.0);

/** Where a program keeps one parameter's pointer: a pointer to the member of the program's parameter
    struct, of the type the row's kind creates. */
template <typename Parameters>
struct ParameterSlot
{
    constexpr ParameterSlot (juce::AudioParameterFloat* Parameters::*member) noexcept : number (member) {}
    constexpr ParameterSlot (juce::AudioParameterBool* Parameters::*member) noexcept : toggle (member) {}
    constexpr ParameterSlot (juce::AudioParameterChoice* Parameters::*member) noexcept : choice (member) {}

    constexpr ParameterKind kind() const noexcept
    {
        return number != nullptr ? ParameterKind::number : (toggle != nullptr ? ParameterKind::toggle : ParameterKind::choice);
    }

    constexpr bool operator== (const ParameterSlot& other) const noexcept
    {
        return number == other.number && toggle == other.toggle && choice == other.choice;
    }

    /** The pointer in the struct, null while the parameter is missing. */
    juce::RangedAudioParameter* in (const Parameters& parameters) const noexcept
    {
        if (number != nullptr)
            return parameters.*number;
        if (toggle != nullptr)
            return parameters.*toggle;
        return parameters.*choice;
    }

    /** Stores a parameter created for this slot's kind. */
    void store (Parameters& parameters, juce::RangedAudioParameter* parameter) const noexcept
    {
        if (number != nullptr)
            parameters.*number = static_cast<juce::AudioParameterFloat*> (parameter);
        else if (toggle != nullptr)
            parameters.*toggle = static_cast<juce::AudioParameterBool*> (parameter);
        else
            parameters.*choice = static_cast<juce::AudioParameterChoice*> (parameter);
    }

    juce::AudioParameterFloat* Parameters::*number = nullptr;
    juce::AudioParameterBool* Parameters::*toggle = nullptr;
    juce::AudioParameterChoice* Parameters::*choice = nullptr;
};

/** The row of a program's table whose slot is the given member; every member has one. */
template <typename Row, std::size_t N, typename Parameters, typename Parameter>
constexpr const Row& findRow (const Row (&rows)[N], Parameter* Parameters::*member)
{
    for (const auto& row : rows)
        if (row.slot == ParameterSlot<Parameters> (member))
            return row;
    throw "a parameter member without a row";
}

/** True when every row's kind is the type of its member, so the factory's object fits the slot. */
template <typename Row, std::size_t N>
constexpr bool kindsMatchSlots (const Row (&rows)[N]) noexcept
{
    for (const auto& row : rows)
        if (row.info.kind != row.slot.kind())
            return false;
    return true;
}

/** A parameter's value (a switch's state, a choice's index), or its row's default while it is missing. */
template <typename Row, std::size_t N, typename Parameters>
float readOrDefault (const Row (&rows)[N], const Parameters& parameters, juce::AudioParameterFloat* Parameters::*member) noexcept
{
    const auto* p = parameters.*member;
    return p != nullptr ? p->get() : findRow (rows, member).info.defaultNumber();
}

template <typename Row, std::size_t N, typename Parameters>
bool readOrDefault (const Row (&rows)[N], const Parameters& parameters, juce::AudioParameterBool* Parameters::*member) noexcept
{
    const auto* p = parameters.*member;
    return p != nullptr ? p->get() : findRow (rows, member).info.defaultOn();
}

template <typename Row, std::size_t N, typename Parameters>
int readOrDefault (const Row (&rows)[N], const Parameters& parameters, juce::AudioParameterChoice* Parameters::*member) noexcept
{
    const auto* p = parameters.*member;
    return p != nullptr ? p->getIndex() : findRow (rows, member).info.defaultIndex();
}

/** A new parameter object as described, with the description's identifier and name or the ones given. The
    caller hands it to juce::AudioProcessor::addParameter, which owns it from then on. */
juce::RangedAudioParameter* createParameter (const ParameterInfo& info);
juce::RangedAudioParameter* createParameter (const ParameterInfo& info, const juce::String& id, const juce::String& name);

/** Creates a parameter as described and registers it with the processor. */
juce::RangedAudioParameter* addParameter (juce::AudioProcessor& processor, const ParameterInfo& info);

/** Creates and registers the band parameters in host order (each band's amount, then its frequency). */
void addBandParameters (juce::AudioProcessor& processor, std::array<juce::AudioParameterFloat*, numBands>& amount,
                        std::array<juce::AudioParameterFloat*, numBands>& frequency);

/** A parameter's plain value (a switch as 0 or 1, a choice as its index), or the described default when
    the parameter is missing. */
float plainValue (const ParameterInfo& info, const juce::RangedAudioParameter* parameter) noexcept;

/** Writes a parameter into a saved state under the key: a number as a double, a switch as a bool, a
    choice as its index; a missing parameter writes the described default. */
void saveParameter (juce::ValueTree& state, const juce::String& key, const ParameterInfo& info,
                    const juce::RangedAudioParameter* parameter);

/** Sets a parameter from a saved state's attribute, the described default when the attribute is missing
    or unreadable; a missing parameter is skipped. */
void restoreParameter (const juce::XmlElement& state, const juce::String& key, const ParameterInfo& info,
                       juce::RangedAudioParameter* parameter);
} // namespace solmere
