// A drawing that writes the surfaces' pixels itself, where the platform keeps
// them in memory, against the same drawing through setPointOnBoth: the same
// pixels, though the pass's colour changes and the window is resized in the
// middle of the drawing (inside DoEvents, between points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

}  // namespace
}  // namespace quillon
