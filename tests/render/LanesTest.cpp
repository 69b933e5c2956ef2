// The counting kernel: orbits counted four, three, two or one side by side, in
// stretches that end anywhere in a pass, give the very counts, colour sums and
// orbit states of each orbit drawn alone by the routine, a point at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "app/FigureRows.h"
#include "kernel/CountLanes.h"

namespace quillon {
namespace {

constexpr int kWidth = 256, kHeight = 192;

// Cells [first, first + pixels) of the picture's, rows of stride cells.
struct Band {
    size_t first = 0, pixels = kWidth * kHeight, stride = kWidth;
};

struct Grids {
    std::vector<uint32_t> counts = std::vector<uint32_t>(kWidth * kHeight + 1);
    std::vector<uint64_t> values = std::vector<uint64_t>(kWidth * kHeight + 1);
    std::vector<int64_t> cosines = std::vector<int64_t>(kWidth * kHeight + 1);
    std::vector<int64_t> sines = std::vector<int64_t>(kWidth * kHeight + 1);

    HitGrid grid(const MapFigure& row, OrbitColour colour, bool windowFraming, Band band = {})
    {
        HitGrid g{.counts = counts.data(), .stride = band.stride, .first = band.first, .pixels = band.pixels};
        g.mapping.canvas = row.canvas;
        const double scaleWidth = 1024 * 15.0, scaleHeight = 768 * 15.0;
        g.mapping.origin = CanvasOrigin(scaleWidth, scaleHeight, row.canvas);
        g.mapping.windowFraming = windowFraming;
        g.mapping.grid = PixelGrid(kWidth, kHeight, scaleWidth, scaleHeight);
        // A view of the middle of the window's frame, at twice its scale.
        g.mapping.view = {.xScale = 2.0 * kWidth / scaleWidth, .xOffset = -kWidth / 2.0,
                          .yScale = 2.0 * kHeight / scaleHeight, .yOffset = -kHeight / 2.0,
                          .width = kWidth, .height = kHeight};
        g.colour = colour;
        g.values = values.data();
        g.cosSums = cosines.data();
        g.sinSums = sines.data();
        g.scale = 0.01;
        g.ageScale = 1e-6;
        g.mapCount = row.mapCount;
        return g;
    }
};

// The reference: the drawing routine asked for one point at a time, as it
// stands after each.
template <const MapFigure& Row, OrbitColour Mode>
void countByTheRoutine(CountLane& lane, const HitGrid& grid, uint64_t points)
{
    for (uint64_t k = 0; k < points; ++k)
        detail::lanePoint<Row, true, Mode, Sight::Flat>(lane, grid, grid.counts, grid.stride, grid.first,
                                                        grid.pixels, grid.mapping);
}

CountLane laneOf(int k)
{
    CountLane lane;
    lane.orbit.a = 1.4, lane.orbit.b = 0.3;  // Henon's and Lozi's; the chaos games have none
    lane.orbit.rnd.reseed(static_cast<uint32_t>(1000 + 77 * k));
    lane.nudge = 1e-4 * k;
    return lane;
}

// The clamp and the root as the vector instructions give them: not a number
// and negative zero clamp to +0, the ends stay, infinities clamp to the ends.
TEST(Lanes, ClampAndRootKeepTheirEdges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double v, clamped;
    } cases[] = {{nan, 0}, {-0.0, 0}, {-1e-300, 0}, {-inf, 0}, {0, 0}, {4e-324, 4e-324},
                 {0.5, 0.5}, {1, 1}, {1.0000000000000002, 1}, {inf, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        const double got = clampedUnit(c.v);
        EXPECT_EQ(got, c.clamped);
        EXPECT_FALSE(std::signbit(got));
    }
    EXPECT_EQ(rootOf(2.0f), std::sqrt(2.0f));
    EXPECT_EQ(rootOf(2.0), std::sqrt(2.0));
    EXPECT_EQ(rootOf(0.0), 0.0);
    EXPECT_TRUE(std::isnan(rootOf(nan)));
}

TEST(Lanes, SideBySideInAnyStretchesEqualsEachOrbitAlone)
{
    struct Case {
        const MapFigure& row;
        OrbitColour colour;
        bool windowFraming;
        void (*reference)(CountLane&, const HitGrid&, uint64_t);
        Band band = {};
    };
    // Pass lengths of 5000 and 10000; Triangles' inner loop takes the
    // routine's own path. The stretches end before, at and after pass ends.
    // Bands of whole rows, with points above and below them for the spare
    // cell; a band not of whole rows, and rows shorter than the picture,
    // whose cells the four lanes leave to two and two.
    using enum OrbitColour;
    const Case cases[] = {
        {figures::kHenon, None, true, &countByTheRoutine<figures::kHenon, None>},
        {figures::kHenon, Speed, false, &countByTheRoutine<figures::kHenon, Speed>},
        {figures::kHenon, None, true, &countByTheRoutine<figures::kHenon, None>, {40 * kWidth, 80 * kWidth}},
        {figures::kHenon, Age, false, &countByTheRoutine<figures::kHenon, Age>, {100 * kWidth, 92 * kWidth}},
        {figures::kHenon, None, true, &countByTheRoutine<figures::kHenon, None>, {40 * kWidth + 3, 80 * kWidth}},
        {figures::kHenon, None, false, &countByTheRoutine<figures::kHenon, None>, {0, 100 * 250, 250}},
        {figures::kLozi, Age, true, &countByTheRoutine<figures::kLozi, Age>},
        {figures::kSierpi, Angle, true, &countByTheRoutine<figures::kSierpi, Angle>},
        {figures::kScorpion, Map, false, &countByTheRoutine<figures::kScorpion, Map>},
        {figures::kTriangles, Turn, true, &countByTheRoutine<figures::kTriangles, Turn>},
    };
    const uint64_t stretches[] = {1, 4998, 1, 1, 5000, 3, 9999, 2, 10001, 777};
    const uint64_t total = std::accumulate(std::begin(stretches), std::end(stretches), uint64_t{0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.item) + " colour " + std::to_string(static_cast<int>(c.colour)) +
                     " band from " + std::to_string(c.band.first));
        Grids alone;
        std::vector<CountLane> single;
        for (int k = 0; k < 4; ++k) {
            single.push_back(laneOf(k));
            c.reference(single.back(), alone.grid(c.row, c.colour, c.windowFraming, c.band), total);
        }
        // Points in the band, and points off it in the spare cell.
        ASSERT_GT(std::accumulate(alone.counts.begin(), alone.counts.begin() + c.band.pixels, uint64_t{0}), 0u);
        if (c.band.pixels < kWidth * kHeight) {
            ASSERT_GT(alone.counts[c.band.pixels], 0u);
        }
        for (const int width : {4, 3, 2, 1}) {
            SCOPED_TRACE(std::to_string(width) + " side by side");
            Grids together;
            std::vector<CountLane> lanes;
            for (int k = 0; k < 4; ++k)
                lanes.push_back(laneOf(k));
            const HitGrid grid = together.grid(c.row, c.colour, c.windowFraming, c.band);
            for (const uint64_t points : stretches)
                for (int k = 0; k < 4; k += width)
                    c.row.countLanes(lanes.data() + k, std::min(width, 4 - k), grid, points, true);
            EXPECT_EQ(together.counts, alone.counts);
            EXPECT_EQ(together.values, alone.values);
            EXPECT_EQ(together.cosines, alone.cosines);
            EXPECT_EQ(together.sines, alone.sines);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(lanes[k].orbit.x, single[k].orbit.x) << "lane " << k;
                EXPECT_EQ(lanes[k].orbit.y, single[k].orbit.y) << "lane " << k;
                EXPECT_EQ(lanes[k].orbit.iter, single[k].orbit.iter) << "lane " << k;
                EXPECT_EQ(lanes[k].orbit.colorIndex, single[k].orbit.colorIndex) << "lane " << k;
                EXPECT_EQ(lanes[k].orbit.rnd.state(), single[k].orbit.rnd.state()) << "lane " << k;
            }
        }
    }
}

}  // namespace
}  // namespace quillon
