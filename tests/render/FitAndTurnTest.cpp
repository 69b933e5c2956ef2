// Framing an orbit whole, and colour by turn in the orbit's own range: a fit
// leaves no lit pixel outside its frame (a quasi-periodic figure's outer
// rings, a diamond's tips, the diagram's chaotic region), a far wanderer does
// not shrink the figure, a new picture coloured by turn says its range, and a
// picture that says none is coloured as pictures were before ranges were kept.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kernel/CountLanes.h"
#include "render/engine/Render.h"
#include "render/kinds/OrbitColouring.h"
#include "render/kinds/View.h"
#include "render/record/OptionValues.h"
#include "render/record/SettingsText.h"

namespace quillon::render {
namespace {

RenderSettings densityOf(const char* figure, int width, int height, uint64_t points)
{
    RenderSettings s;
    s.request.choice = chooseFigure(figure, {});
    s.request.style = Style::Density;
    s.request.framing = framingFor(std::nullopt, std::nullopt, Size{width, height});
    s.request.points = points;
    s.run.threads = 2;
    return s;
}

// Of the points counted at the fitted view zoomed out by `out`, the share
// that falls outside the fitted frame (the middle 1/out of the picture).
double shareOutsideTheFit(RenderSettings s, double out)
{
    s.request.fit = true;
    resolveFit(s);
    s.request.view->zoom /= out;
    const DensityCounter counter = countPicture(s);
    const int w = s.request.framing.width, h = s.request.framing.height;
    const double left = w * (1 - 1 / out) / 2, top = h * (1 - 1 / out) / 2;
    uint64_t all = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t n = counter.counts()[static_cast<size_t>(y) * w + x];
            all += n;
            if (x < left - 1 || x > w - left || y < top - 1 || y > h - top)
                outside += n;
        }
    return all ? static_cast<double>(outside) / static_cast<double>(all) : 1;
}

TEST(FitView, FramesTheWholeFigure)
{
    struct Case {
        const char* figure;
        int width, height;
    };
    // Wide and tall frames; figures that spread with their orbits
    // (Threeply's rings), sparse tips (Hopalong), a flow, the diagram.
    const Case cases[] = {
        {"Threeply", 160, 120}, {"Hopalong", 160, 120}, {"Hopalong", 90, 160}, {"Lorenz Orbits (XZ)", 160, 120},
        {"Henon", 120, 160},    {"BIFURCATION", 160, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.figure) + " " + sizeText(c.width, c.height));
        EXPECT_LT(shareOutsideTheFit(densityOf(c.figure, c.width, c.height, 4'000'000), 2), 1e-4);
    }
}

TEST(FitView, AFewFarPointsDoNotShrinkTheFigureButSparseTipsAreFramed)
{
    const FigurePlane plane{.canvas = {.kx = 1, .ky = 1}, .origin = {}};
    const Framing framing{.frameWidth = 100, .frameHeight = 100, .width = 100, .height = 100};
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < 100'000; ++k)
        points.emplace_back(k % 1000, (k / 1000) * 10.0);  // a square 0..999 by 0..990
    struct Case {
        const char* what;
        std::pair<double, double> added;
        int copies;
        double framedWidth;  // the canvas the view shows across, without its margin
    };
    const Case cases[] = {
        {"the square alone", {500, 500}, 1, 999},
        {"a tip 300 to the right, a few points", {1299, 500}, 20, 1299},
        {"one point far away", {1e6, 500}, 1, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto all = points;
        for (int k = 0; k < c.copies; ++k)
            all.push_back(c.added);
        const View view = fitView(all, plane, framing);
        const double shown = framing.scaleWidth() / view.zoom;
        EXPECT_NEAR(shown, c.framedWidth * 1.1, c.framedWidth * 0.011);
    }
}

TEST(TurnColour, SeenInItsRangeOnlyWhereThePictureSaysSo)
{
    // Straight on, then a right angle: the turn is 0, then pi/2.
    const double points[][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    struct Case {
        const char* what;
        bool inRange;
        ColourRange range;
        double last;  // the right angle's value
    };
    const Case cases[] = {
        {"from 0 to pi, as before ranges were kept", false, {0, 0.5}, 0.5},
        {"in a range to pi", true, {0, std::numbers::pi}, 0.5},
        {"in a flow's small range: at the top", true, {0, 0.5}, 1},
        {"in a range from 1", true, {1, 3}, (std::numbers::pi / 2 - 1) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitGrid grid;
        grid.mapping.canvas = CanvasMap{.kx = 1, .ky = -1};
        setColour(grid, OrbitColour::Turn, c.range, 5, 0, c.inRange);
        CountLane lane;
        double value = -1;
        for (const auto& p : points)
            value = pointColour(lane, grid, p[0], p[1]).value;
        EXPECT_NEAR(value, c.last, 1e-12);
    }
}

double meanSample(const Image& image)
{
    double sum = 0;
    for (const uint16_t s : image.samples)
        sum += s;
    return sum / static_cast<double>(image.samples.size());
}

TEST(TurnColour, ANewPictureKeepsItsRangeAndAnOlderOneReplaysAsItWasMade)
{
    RenderSettings fresh = densityOf("Lorenz Orbits (XZ)", 96, 72, 300'000);
    fresh.look.colour = OrbitColour::Turn;
    fresh.look.palette = PaletteSetting::given("viridis");
    resolveColourRange(fresh);
    ASSERT_TRUE(fresh.look.colourRange);
    // A flow turns little at each step: far less than pi.
    EXPECT_LT(fresh.look.colourRange->high, 0.5);
    const RenderResult made = render(fresh);

    // The text tells the range, and reads back to the same picture.
    TextChunks text = metadataOf(fresh, made.caption);
    RenderSettings again = settingsFrom(text);
    ASSERT_TRUE(again.look.colourRange);
    EXPECT_EQ(*again.look.colourRange, *fresh.look.colourRange);
    again.run.threads = 2;
    EXPECT_EQ(render(again).image.samples, made.image.samples);

    // A picture made before turns had a range says none: it is coloured from
    // 0 to pi, as the counting then did (the same counts, another colour).
    std::erase_if(text, [](const auto& chunk) { return chunk.first.find("colour-range") != std::string::npos; });
    RenderSettings older = settingsFrom(text);
    EXPECT_FALSE(older.look.turnInRange);
    resolveColourRange(older);
    EXPECT_FALSE(older.look.colourRange);
    older.run.threads = 2;
    EXPECT_FALSE(countRequest(older).turnInRange);
    const RenderResult old = render(older);
    EXPECT_NE(old.image.samples, made.image.samples);
    EXPECT_EQ(old.litPixels, made.litPixels);
    // The old scale leaves a flow near the palette's dark end.
    EXPECT_LT(meanSample(old.image), meanSample(made.image));
    // And it writes no range into a picture made again from it.
    for (const auto& [key, value] : metadataOf(older, old.caption))
        EXPECT_EQ(key.find("colour-range"), std::string::npos) << key;
}

}  // namespace
}  // namespace quillon::render
