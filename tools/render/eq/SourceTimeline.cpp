/*
 * Records source-detection readings in time order, adding to the change list and the
 * once-per-second list as each reading arrives; the first concrete decision is found later by
 * scanning the changes.
 */
#include "tools/render/eq/SourceTimeline.h"

#include "eq/LearnGoals.h"

#include <cmath>

namespace solmere::render
{
using namespace solmere::eq;

void SourceTimeline::record (double seconds, int context, float confidence)
{
    const Reading reading { seconds, context, confidence };
    // last starts as a default reading (General, per the header), so a first reading of General is
    // not a change.
    if (context != last.context)
        changes.push_back (reading);
    if (seconds >= nextSecond)
    {
        perSecond.push_back (reading);
        // A reading at 2.37 s is kept, and the next one is awaited from 3.0 s; a second with no
        // reading gets no entry.
        nextSecond = std::floor (seconds) + 1.0;
    }
    last = reading;
}

std::optional<SourceTimeline::Reading> SourceTimeline::getFirstDecision() const
{
    for (const auto& change : changes)
        if (change.context != contextGeneral)
            return change;
    return std::nullopt;
}
} // namespace solmere::render
