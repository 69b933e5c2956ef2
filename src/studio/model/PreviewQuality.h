// How good the preview's picture is to look at, and what follows from it:
// whether counting goes on, and whether a new count's picture takes the place
// of the last one shown. The measure is the hits a lit pixel has, counted
// over the points that fall inside the view only, so that a deep zoom counts
// on until it is as clean as the overview.
#pragma once

#include <cstdint>

namespace quillon::studio {

// The hits a lit pixel of the preview has by default, and the range offered.
inline constexpr double kDefaultQuality = 30;
inline constexpr double kLowestQuality = 1;
inline constexpr double kHighestQuality = 100'000;

// A count as it stands.
struct CountQuality {
    uint64_t points = 0;  // counted, inside the view or not
    uint64_t inside = 0;  // of them, those that fell on a pixel of the view
    uint64_t lit = 0;     // pixels hit at least once
    // Hits per lit pixel, 0 while none is lit.
    double hitsPerLit() const { return lit == 0 ? 0 : static_cast<double>(inside) / static_cast<double>(lit); }
};

// What counting aims at.
struct CountGoal {
    double hitsPerLit = kDefaultQuality;
    uint64_t minPoints = 0;  // counted whatever the quality
    bool keepGoing = false;  // on and on, whatever the quality
    uint64_t maxPoints = 0;  // never past this
    // A view where nothing has landed after so many points is given up.
    uint64_t emptyPoints = 500'000'000;
};

// Whether counting goes on from where it stands.
bool countGoesOn(const CountQuality& count, const CountGoal& goal);

// Whether a picture of a new count (another view, parameter or figure) takes
// the place of the one shown, whose quality is `shown`; until then the last
// picture stays, moved and scaled to the new view. A finished count always
// does; else once it is as good as the last one or as the goal (whichever is
// lower) to within kReplaceShare, or once it has counted for kReplaceSeconds.
inline constexpr double kReplaceShare = 0.5;
inline constexpr double kReplaceSeconds = 0.75;
bool replacesShown(const CountQuality& fresh, double freshSeconds, bool freshDone, double shown, double goal);

}  // namespace quillon::studio
