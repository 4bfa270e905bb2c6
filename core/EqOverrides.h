#pragma once

#include "core/BandModel.h"
#include "core/EqParameterBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace solmere
{
/** The sixteen EQ host parameters of either program: seven band amounts, seven band frequencies and
    the two cuts, all with 0..1 ranges. Missing ones are null and tolerated everywhere. */
struct EqParameters
{
    std::array<juce::AudioParameterFloat*, numBands> amount {};
    std::array<juce::AudioParameterFloat*, numBands> frequency {};
    juce::AudioParameterFloat* lowCut = nullptr;
    juce::AudioParameterFloat* highCut = nullptr;

    /** The parameters in the bridge's slot order: amounts, frequencies, low cut, high cut. */
    EqParameterBridge::Parameters slots() const noexcept;
};

/** The EQ control bookkeeping both programs share, and the rules that tell a user's edit from the
    automatic correction's.

    Per band: a held amount and frequency, a held flag (while set the held values, not the host
    parameters, are the band's effective values) and a manual flag (the user has taken the band).
    Per cut: an automatic value and a manual flag. Every field is a single atomic; this class is
    their only writer. The audio thread writes held values, held flags and cut values; manual flags
    change only through the editor operations, the bridge callbacks and the clear operations. */
class EqOverrides
{
public:
    enum Cut
    {
        lowCut,
        highCut,
        numCuts
    };

    EqOverrides() noexcept { reset(); }

    /** The parameters the effective values and the editor operations use; call before anything else. */
    void bindParameters (const EqParameters& parameters) noexcept { params = parameters; }
    const EqParameters& getParameters() const noexcept { return params; }

    /** Held values and cut values back to their parameters' defaults, every flag clear. */
    void reset() noexcept;

    //============================================================================== reading
    bool isHeld (int band) const noexcept { return bandFlag (held, band); }
    bool isManual (int band) const noexcept { return bandFlag (manual, band); }
    float getHeldAmount (int band) const noexcept { return isValidBand (band) ? heldAmount[(size_t) band].load() : 0.5f; }
    float getHeldFrequency (int band) const noexcept { return isValidBand (band) ? heldFrequency[(size_t) band].load() : 0.5f; }
    float getCutValue (Cut cut) const noexcept { return cutValue[(size_t) cut].load(); }
    bool isCutManual (Cut cut) const noexcept { return cutManual[(size_t) cut].load(); }

    /** The band's amount and frequency parameter values, the held values where a parameter is missing. */
    float amountParameterValue (int band) const noexcept;
    float frequencyParameterValue (int band) const noexcept;

    /** The held amount while held, otherwise the amount parameter (band 0..6). */
    float effectiveAmount (int band) const noexcept;
    /** The held frequency while held, otherwise the frequency parameter (band 0..6). */
    float effectiveFrequency (int band) const noexcept;
    /** The cut's automatic value while "correct" is on and the cut is not manual, else its parameter (its default if missing). */
    float effectiveCut (Cut cut, bool correctOn) const noexcept;
    /** The cut's parameter value, its default if missing. */
    float cutParameterValue (Cut cut) const noexcept;

    //============================================================================== the bridge's three callbacks
    /** Whether a slot is under automatic control, once the program has found the correction free to
        move the EQ ("correct" on, and in the mastering program the EQ section on and unlocked). */
    bool isSlotAutomatic (int slot) const noexcept;
    /** The value a slot's parameter should show: held amount or frequency, or the cut's effective value. */
    float slotAutomaticValue (int slot, bool correctOn) const noexcept;
    /** An outside change of a slot's parameter: the band or cut becomes manual and takes the value. */
    void takeSlot (int slot, float value) noexcept;

    //============================================================================== editor operations
    /** The user set a band's amount: held and manual from now on. Ignored outside 0..6. beforeNotify (band, v)
        runs between the bookkeeping and the host notification (the program moves its smoothed amount there). */
    template <typename BeforeNotify>
    void editAmount (int band, float value, BeforeNotify&& beforeNotify)
    {
        if (! isValidBand (band))
            return;
        const float v = holdManualAmount (band, value);
        beforeNotify (band, v);
        if (auto* p = params.amount[(size_t) band])
            p->setValueNotifyingHost (v);
    }

    /** The user set a band's frequency: manual now; the bridge hears the parameter change and sets the held flag. */
    void editFrequency (int band, float value);
    /** The user set a cut: manual, with the value as its automatic value. */
    void editCut (Cut cut, float value);
    /** Gives a band (0..6) or a cut (7 low, 8 high) back to the automatic correction; held values stay. */
    void release (int index) noexcept;
    /** Clears the band and cut manual flags; held flags and values stay. */
    void clearManualFlags() noexcept;
    /** Returns everything to the host parameters: band flags clear, cut values from their parameters, cuts not manual. */
    void releaseToParameters() noexcept;
    /** The bands the correction holds (held, not manual) take their parameters' values, which is what a
        host shows for them; the held flag stays, so a correction switched on again continues from there. */
    void holdParameterValuesOfAutomaticBands() noexcept;

    //============================================================================== automatic writers
    /** The correction holds a band at these values (clamped to 0..1). */
    void hold (int band, float amount, float frequency) noexcept;
    /** A band's held amount alone, and the held flag. */
    void holdAmount (int band, float amount) noexcept;
    /** The held frequency follows the effective one the EQ was designed with. */
    void setHeldFrequency (int band, float frequency) noexcept;
    void setCutValue (Cut cut, float value) noexcept { cutValue[(size_t) cut].store (value); }

    //============================================================================== restoring a saved state
    void restoreHeldValues (int band, float amount, float frequency, bool isHeld) noexcept;
    void restoreFlags (int band, bool isHeld, bool isManual) noexcept;
    void restoreCut (Cut cut, float value, bool isManual) noexcept;

    /** The cut a slot or a release index names, or numCuts. */
    static Cut cutForSlot (int slot) noexcept;

private:
    static bool bandFlag (const std::array<std::atomic<bool>, numBands>& flags, int band) noexcept
    {
        return isValidBand (band) && flags[(size_t) band].load();
    }
    float holdManualAmount (int band, float value) noexcept;
    juce::AudioParameterFloat* cutParameter (Cut cut) const noexcept { return cut == lowCut ? params.lowCut : params.highCut; }

    EqParameters params;
    std::array<std::atomic<float>, numBands> heldAmount, heldFrequency;
    std::array<std::atomic<bool>, numBands> held, manual;
    std::array<std::atomic<float>, numCuts> cutValue;
    std::array<std::atomic<bool>, numCuts> cutManual;
};
} // namespace solmere
