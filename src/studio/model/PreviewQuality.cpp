#include "studio/model/PreviewQuality.h"

#include <algorithm>

namespace quillon::studio {

bool countGoesOn(const CountQuality& count, const CountGoal& goal)
{
    if (goal.maxPoints > 0 && count.points >= goal.maxPoints)
        return false;
    if (goal.keepGoing || count.points < goal.minPoints)
        return true;
    if (count.lit == 0)
        return count.points < goal.emptyPoints;
    return count.hitsPerLit() < goal.hitsPerLit;
}

bool replacesShown(const CountQuality& fresh, double freshSeconds, bool freshDone, double shown, double goal)
{
    if (freshDone || freshSeconds >= kReplaceSeconds)
        return true;
    if (fresh.lit == 0)
        return false;
    return fresh.hitsPerLit() >= kReplaceShare * std::min(shown, goal);
}

}  // namespace quillon::studio
