// Shares of a count's orbits: every orbit falls in exactly one share however
// many there are, and the shares' counts added up (as threads' are) are the
// whole count, sums and nearest points too, in either plan and for the sweep.
#include <gtest/gtest.h>

#include "render/engine/Render.h"

namespace quillon::render {
namespace {

// L is used below both to turn the largest point count into an orbit count and to build point
// counts that fall just past a whole multiple of it.
constexpr uint64_t L = kGrowingOrbitLength;

// For each orbit total and share count, the loop walks shares 1 to count in order and checks that
// they cover 0 to orbits with no gap or overlap, each holding orbits/count orbits or one more. For
// example, 5 orbits in 3 shares gives least 1, so every share holds 1 or 2 orbits and the sizes
// sum to 5.
TEST(Shards, EveryOrbitFallsInExactlyOneShare)
{
    // Zero orbits, and counts larger than the orbits (such as 2 orbits in 7 shares, where least is
    // 0), require empty shares to be allowed.
    for (const uint64_t orbits : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{5}, uint64_t{97}, L + 3,
                                  uint64_t{1'000'000'007}, kMaxPoints / L}) {
        for (const uint64_t count : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{7}, uint64_t{64},
                                     uint64_t{999}, kMaxShares}) {
            SCOPED_TRACE(std::to_string(orbits) + " orbits in " + std::to_string(count) + " shares");
            // For 97 orbits in 7 shares least is 13, so each share must hold 13 or 14 orbits.
            const uint64_t least = orbits / count;
            // next is where the following share must start; it reaches orbits at the end only if
            // the shares follow one another and cover everything.
            uint64_t next = 0;
            for (uint64_t index = 1; index <= count; ++index) {
                // Share indices are 1-based: index runs from 1 to count.
                const OrbitRange range = shareRange({index, count}, orbits);
                ASSERT_EQ(range.first, next) << "share " << index;
                // This is checked before the size bounds so that the unsigned subtraction below
                // cannot wrap.
                ASSERT_GE(range.end, range.first) << "share " << index;
                ASSERT_LE(range.end - range.first, least + 1) << "share " << index;
                ASSERT_GE(range.end - range.first, least) << "share " << index;
                next = range.end;
            }
            EXPECT_EQ(next, orbits);
        }
    }
}

// Builds a small 64x48 density render with seed 5 and two threads, so runs of one case differ only
// in the shard set later. Solid cases also set a turned camera, the solid look and fog.
// resolveSettings runs after every field is set.
RenderSettings settingsOf(const char* figure, int plan, OrbitColour colour, uint64_t points, bool solid)
{
    RenderSettings s;
    s.request.choice = chooseFigure(figure, {});
    s.request.framing = {.width = 64, .height = 48};
    s.request.style = Style::Density;
    s.request.points = points;
    s.request.plan = plan;
    s.request.seed = 5;
    s.look.colour = colour;
    if (solid) {
        s.request.camera = Camera{.yaw = 40, .pitch = 20};
        s.look.solid = true;
        s.look.depthCue = DepthCue::Fog;
    }
    s.run.threads = 2;
    resolveSettings(s);
    return s;
}

// Copies a grid into a vector so that EXPECT_EQ compares whole grids at once.
template <typename T>
std::vector<T> valuesOf(const ZeroGrid<T>& grid)
{
    return {grid.begin(), grid.end()};
}

// Each case is rendered once unsharded and again as 2, 3 and 7 shares. The shares' grids are
// added, and every grid, the nearness and nearest ones included, must equal the whole render
// exactly.
TEST(Shards, SharesAddUpToTheWholeCount)
{
    struct Case {
        const char* figure;
        int plan;
        OrbitColour colour;
        uint64_t points;
        bool solid = false;
    };
    const Case cases[] = {
        {"Henon", kGrowingPlan, OrbitColour::Speed, 5 * L + 7},
        // Orbits of one more point and one fewer: every share ages its points
        // by the longest orbit of the whole count.
        {"Henon", kFixedPlan, OrbitColour::Age, 3'000'004},
        {"Sierpi", kGrowingPlan, OrbitColour::Angle, 2 * L},
        {"BIFURCATION", kGrowingPlan, OrbitColour::None, 100'003},
        {"BIFURCATION", kFixedPlan, OrbitColour::None, 100'003},
        {"Lorenz Orbits (XY)", kGrowingPlan, OrbitColour::None, 3 * L + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.figure) + (c.plan == kFixedPlan ? ", fixed plan" : ""));
        RenderSettings s = settingsOf(c.figure, c.plan, c.colour, c.points, c.solid);
        // The unsharded run comes first, while s.run.shard is still unset.
        const CountGrids whole = countPicture(s).takeGrids();
        for (const uint64_t count : {uint64_t{2}, uint64_t{3}, uint64_t{7}}) {
            SCOPED_TRACE(std::to_string(count) + " shares");
            CountGrids added;
            // Shares are visited from last to first: the last share's grids are moved in as the
            // starting total and the others are added onto it, so exact equality also requires a
            // sum that does not depend on adding in share order.
            for (uint64_t index = count; index >= 1; --index) {
                s.run.shard = OrbitShare{index, count};
                CountGrids share = countPicture(s).takeGrids();
                if (index == count)
                    added = std::move(share);
                else
                    added.add(share);
            }
            EXPECT_EQ(valuesOf(added.counts), valuesOf(whole.counts));
            EXPECT_EQ(valuesOf(added.values), valuesOf(whole.values));
            EXPECT_EQ(valuesOf(added.cosines), valuesOf(whole.cosines));
            EXPECT_EQ(valuesOf(added.sines), valuesOf(whole.sines));
            EXPECT_EQ(valuesOf(added.nearness), valuesOf(whole.nearness));
            EXPECT_EQ(valuesOf(added.nearest), valuesOf(whole.nearest));
        }
        // Equal grids would also match if both were empty, so at least one pixel of the whole
        // picture must be hit.
        EXPECT_GT(std::count_if(whole.counts.begin(), whole.counts.end(), [](uint32_t n) { return n > 0; }), 0);
    }
}

}  // namespace
}  // namespace quillon::render
