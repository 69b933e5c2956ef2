// A drawing that writes the surfaces' pixels itself, where the platform keeps
// them in memory, against the same drawing through setPointOnBoth: the same
// pixels, though the pass's colour changes and the window is resized in the
// middle of the drawing (inside DoEvents, between points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/CanvasPoint.h"
#include "app/FigureRows.h"
#include "app/Form.h"
#include "support/ScriptedPlatform.h"

namespace quillon {
namespace {

using testing::ScriptedPlatform;

// Both surfaces as pixel buffers, the window's 1024 x 768 and pic1's 1040 x 820,
// handed to the drawing (direct) or written only through setPoint.
class RasterPlatform : public ScriptedPlatform {
public:
    explicit RasterPlatform(bool direct)
    {
        recordPoints = false;
        recordOthers = false;
        answerDefaults = true;
        window.bits = windowPixels.data();
        window.stride = 1024;
        picture.bits = picturePixels.data();
        picture.stride = 1040;
        regrid(15360, 11520);
        if (direct)
            setRasters(&window, &picture);
        // Events pumped once in several points: what the drawing keeps between
        // pumps is then kept over several points.
        pumpStride_ = 7;
    }
    // A resize: new extents of the drawing area, pic1's following them.
    void regrid(double scaleWidth, double scaleHeight)
    {
        setScale(scaleWidth, scaleHeight);
        window.grid = PixelGrid(1024, 768, scaleWidth, scaleHeight);
        picture.grid = PixelGrid(1040, 820, scaleWidth, scaleHeight);
    }
    void clear(Surface) override {}
    void setPoint(Surface surface, float x, float y, Rgb color) override
    {
        if (surface == Surface::Window)
            window.setPoint<true>(x, y, color);
        else
            picture.setPoint<false>(x, y, color);
    }

    std::vector<uint32_t> windowPixels = std::vector<uint32_t>(1024 * 768);
    std::vector<uint32_t> picturePixels = std::vector<uint32_t>(1040 * 820);
    PixelRaster window, picture;
};

struct Drawn {
    std::vector<uint32_t> window, picture;
    int left, top, right, bottom;  // the window's area drawn on
};

// The row's command with its prompts' defaults; the window
// shrinks to a quarter in the pump `resizeAt` and RESET ends the drawing in
// the pump `resetAt`. generic: the row run without its compiled drawing.
Drawn draw(const MapFigure& row, bool direct, bool generic, uint64_t resizeAt, uint64_t resetAt)
{
    RasterPlatform platform(direct);
    Form form(platform);
    form.Form_Load();
    form.rnd.reseed(99);
    form.randomMode = 1;
    platform.at(resizeAt, [&] { platform.regrid(15360 / 2.0, 11520 / 2.0); });
    platform.at(resetAt, [&] { form.mnuReset_Click(); });
    MapFigure run = row;
    if (generic)
        run.drawInWindow = nullptr;
    form.prepareMapCommand(run);
    form.runPasses(run);
    const PixelRaster& w = platform.window;
    return {platform.windowPixels, platform.picturePixels, w.drawn.left, w.drawn.top, w.drawn.right, w.drawn.bottom};
}

TEST(DirectPoints, TheSamePixelsAsThroughThePlatformThroughColoursAndResizes)
{
    struct Case {
        const char* name;
        const MapFigure& row;
        bool generic;
        uint64_t resizeAt, resetAt;
    };
    const Case cases[] = {
        {"henon", figures::kHenon, false, 1500, 3000},
        {"henon, generic run", figures::kHenon, true, 1500, 3000},
        {"hopalong", figures::kHop1, false, 40, 3000},
        {"sierpinski", figures::kSierpi, false, 2000, 4000},
        {"lorenz", figures::kLorenzXY, false, 500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn direct = draw(c.row, true, c.generic, c.resizeAt, c.resetAt);
        const Drawn through = draw(c.row, false, c.generic, c.resizeAt, c.resetAt);
        EXPECT_TRUE(direct.window == through.window);
        EXPECT_TRUE(direct.picture == through.picture);
        EXPECT_EQ(direct.left, through.left);
        EXPECT_EQ(direct.top, through.top);
        EXPECT_EQ(direct.right, through.right);
        EXPECT_EQ(direct.bottom, through.bottom);
        // Not trivially equal: points in more than one pass colour.
        std::vector<uint32_t> colours;
        for (const uint32_t p : direct.window)
            if (p != 0 && std::find(colours.begin(), colours.end(), p) == colours.end())
                colours.push_back(p);
        EXPECT_GE(colours.size(), 2u);
    }
}

// The direct drawing forms the canvas point without canvasPoint's test of
// the Single range: a coordinate from the Single limit up (or not a number)
// must still land on no pixel, whatever the grid's factor (a tiny extent
// gives an infinite one, none a zero one), and every other point on the
// same pixel.
TEST(DirectPoints, UnformableCoordinatesLandNowhereOnAnyGrid)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double below = std::nextafter(kSingleLimit, 0.0);
    // Also the edges of the picture: negative zero is on it, its width is not.
    const double coordinates[] = {0,    100,   5000,        -3,  below, -below, kSingleLimit, -kSingleLimit,
                                  1e39, 1e300, -1e300, inf, -inf,  nan, -0.0, 15360, std::nextafter(15360.0, 0.0)};
    const PixelGrid grids[] = {PixelGrid(1024, 768, 15360, 11520), PixelGrid(1024, 768, 1e-300, 1e-300),
                               PixelGrid(1024, 768, 0, 0), PixelGrid(1024, 768, 1e300, 1e300)};
    const CanvasMap canvas{.kx = 1, .ky = 1, .qx = 2, .qy = 2};
    const CanvasOrigin origin;
    int landed = 0;
    for (const PixelGrid& grid : grids)
        for (const double u : coordinates)
            for (const double v : {100.0, below, inf, nan}) {
                SCOPED_TRACE(std::to_string(u) + ", " + std::to_string(v) + " on factor " +
                             std::to_string(grid.xFactor()));
                float X = 0, Y = 0;
                int ix = -1, iy = -1, jx = -2, jy = -2;
                const bool tested = canvasPoint(u, v, canvas, origin, X, Y) && grid.locate(X, Y, ix, iy);
                CanvasPair pixel;
                const bool direct = PairGrid(grid).locate(PairCanvas(canvas, origin)(u, v), pixel, jx, jy);
                ASSERT_EQ(direct, tested);
                if (tested) {
                    EXPECT_EQ(jx, ix);
                    EXPECT_EQ(jy, iy);
                    ++landed;
                }
            }
    EXPECT_GT(landed, 0);
}

// The area handed to the repaint is the pixels of the points drawn since the
// last hand-over (as DrawnArea grows to them), and empty when none was.
TEST(DirectPoints, TheDrawnSpanHandsOverThePixelsOfItsPoints)
{
    struct Case {
        std::vector<std::pair<double, double>> points;  // canvas points; off the picture ones too
        DrawnArea expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{{-5, 3}, {1024, 10}}, {}},
        {{{-0.0, 767.9}}, {.left = 0, .top = 767, .right = 0, .bottom = 767}},
        {{{3.9, 7.2}, {1023.99, 0.5}, {500, 300.5}}, {.left = 3, .top = 0, .right = 1023, .bottom = 300}},
    };
    const PairGrid grid(PixelGrid(1024, 768, 1024, 768));
    const PairCanvas canvas(CanvasMap{.kx = 1, .ky = 1, .qx = 2, .qy = 2}, CanvasOrigin());
    for (const Case& c : cases) {
        DrawnSpan span;
        for (const auto& [u, v] : c.points) {
            CanvasPair p;
            int ix, iy;
            if (grid.locate(canvas(u, v), p, ix, iy))
                span.grow(p);
        }
        const DrawnArea area = span.take();
        EXPECT_EQ(area.left, c.expected.left);
        EXPECT_EQ(area.top, c.expected.top);
        EXPECT_EQ(area.right, c.expected.right);
        EXPECT_EQ(area.bottom, c.expected.bottom);
        EXPECT_EQ(span.take().right, -1);  // taken: empty again
    }
}

}  // namespace
}  // namespace quillon
