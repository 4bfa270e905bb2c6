#pragma once

#include <optional>
#include <vector>

namespace solmere::render
{
/** What the EQ's source estimation decided over a render, from the detected source context and its
    confidence read after every block. Detection starts from General. */
class SourceTimeline
{
public:
    struct Reading
    {
        double seconds = 0.0; // input time at the end of the block
        int context = 0;      // a source context index
        float confidence = 0.0f;
    };

    /** Takes the reading after the block that ends at `seconds` of input. */
    void record (double seconds, int context, float confidence);

    /** Every change of the detected context, in order, with the confidence at the change. */
    const std::vector<Reading>& getChanges() const noexcept { return changes; }

    /** One reading per second of input: the first taken at or after each whole second. */
    const std::vector<Reading>& getPerSecond() const noexcept { return perSecond; }

    /** The first time detection adopted a concrete source (anything but General), if it ever did. */
    std::optional<Reading> getFirstDecision() const;

    /** The last reading (General with confidence 0 when nothing was recorded). */
    Reading getFinal() const noexcept { return last; }

private:
    std::vector<Reading> changes, perSecond;
    Reading last;
    double nextSecond = 0.0;
};
} // namespace solmere::render
