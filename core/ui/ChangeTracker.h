#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace solmere::ui
{
/** Remembers what each part of a window showed when it was last painted, so a timer can repaint
    only the parts whose values changed. Until the first look, and after invalidate, every part
    counts as changed. */
class ChangeTracker
{
public:
    /** Records the values part `index` shows now; true when they differ from the last record. */
    bool changed (size_t index, const juce::Array<float>& values)
    {
        if (index >= last.size())
            last.resize (index + 1);
        auto& entry = last[index];
        const bool differs = ! entry.known || entry.values != values;
        entry.values = values;
        entry.known = true;
        return differs;
    }

    /** Forgets every record (for example while the window is hidden). */
    void invalidate() noexcept
    {
        for (auto& entry : last)
            entry.known = false;
    }

private:
    struct Entry
    {
        juce::Array<float> values;
        bool known = false;
    };
    std::vector<Entry> last;
};
} // namespace solmere::ui
