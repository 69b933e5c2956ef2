// An export shows what the view shows: at every shape the view's canvas lies
// whole inside the export's, one of its sides filling, the centre kept; at
// the view's own size the export is the view's picture.
#include <gtest/gtest.h>

#include <optional>

#include "render/engine/Render.h"
#include "render/kinds/View.h"
#include "render/record/SettingsText.h"
#include "studio/model/ExportFraming.h"
#include "studio/model/StudioModel.h"

namespace quillon::studio {
namespace {

using namespace render;

// The canvas a picture of the framing shows at the view: left, top, right, bottom.
struct Region {
    double left, top, right, bottom;
};

Region regionOf(const FigureChoice& choice, const Framing& framing, const View& view)
{
    const FigurePlane plane = planeOf(choice, framing);
    const double w = framing.scaleWidth() / view.zoom, h = framing.scaleHeight() / view.zoom;
    // In the figure's own units about the centre, which do not depend on the framing.
    const double halfU = w / 2 / std::abs(plane.canvas.kx), halfV = h / 2 / std::abs(plane.canvas.ky);
    return {view.centerX - halfU, view.centerY - halfV, view.centerX + halfU, view.centerY + halfV};
}

TEST(ExportFraming, EveryShapeHoldsTheWholeViewAndFillsOneSide)
{
    struct Case {
        const char* what;
        int viewWidth, viewHeight;
        std::optional<View> view;
        int width, height;
        double zoomBy;            // the export's zoom over the view's
        FrameInside shown;        // where the view lies in the export
        bool windowFraming;       // the export keeps the window's framing (no view)
    };
    const View zoomed{0.25, -0.125, 3};
    const Case cases[] = {
        {"same as view, a view", 952, 650, zoomed, 952, 650, 1, {0, 0, 1, 1}, false},
        {"same as view, the window's framing", 952, 650, std::nullopt, 952, 650, 1, {0, 0, 1, 1}, true},
        {"the view's shape, twice as large", 800, 600, zoomed, 1600, 1200, 1, {0, 0, 1, 1}, false},
        // 4:3 into 16:9 (frame 1024x576): the height fills, picture is added at the sides.
        {"wider", 800, 600, zoomed, 1920, 1080, 576.0 / 768, {(1 - 0.75) / 2, 0, 0.75, 1}, false},
        // 4:3 into 3:4 (frame 1024x1365): the width fills, picture above and below.
        {"taller", 800, 600, zoomed, 600, 800, 1, {0, (1 - 768.0 / 1365) / 2, 1, 768.0 / 1365}, false},
        {"square from the window's framing", 800, 600, std::nullopt, 500, 500, 1, {0, (1 - 0.75) / 2, 1, 0.75}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StudioModel model;
        model.setView(c.view);
        const Framing preview = framingOfSize(c.viewWidth, c.viewHeight);
        const Framing exported = framingOfSize(c.width, c.height);
        const ExportFrame frame = exportFrame(model.settings().request.choice, c.view, preview, exported);
        EXPECT_NEAR(frame.shown.left, c.shown.left, 1e-9);
        EXPECT_NEAR(frame.shown.top, c.shown.top, 1e-9);
        EXPECT_NEAR(frame.shown.width, c.shown.width, 1e-9);
        EXPECT_NEAR(frame.shown.height, c.shown.height, 1e-9);
        EXPECT_EQ(!frame.view, c.windowFraming);

        // The settings the export is made of, through its picture's text.
        const RenderSettings s = exportSettings(model, preview, exported, 10'000, 1);
        const RenderSettings read = settingsFrom(metadataOf(s, captionOf(s.request.choice)));
        EXPECT_EQ(read.request.view, s.request.view);
        if (c.windowFraming)
            continue;
        ASSERT_TRUE(read.request.view);
        const View shown = model.viewAt(preview);
        EXPECT_DOUBLE_EQ(read.request.view->centerX, shown.centerX);
        EXPECT_DOUBLE_EQ(read.request.view->centerY, shown.centerY);
        EXPECT_NEAR(read.request.view->zoom / shown.zoom, c.zoomBy, 1e-9);
        // The view's region lies inside the export's, touching on two sides.
        const Region inner = regionOf(s.request.choice, preview, shown);
        const Region outer = regionOf(s.request.choice, exported, *read.request.view);
        const double slack = 1e-9 * (inner.right - inner.left);
        EXPECT_LE(outer.left, inner.left + slack);
        EXPECT_GE(outer.right, inner.right - slack);
        EXPECT_LE(outer.top, inner.top + slack);
        EXPECT_GE(outer.bottom, inner.bottom - slack);
        const bool fillsWidth = std::abs(outer.left - inner.left) <= slack * 10;
        const bool fillsHeight = std::abs(outer.top - inner.top) <= slack * 10;
        EXPECT_TRUE(fillsWidth || fillsHeight);
    }
}

TEST(ExportFraming, AnExportAtTheViewsSizeIsTheViewsPicture)
{
    for (const std::optional<View>& view : {std::optional<View>(), std::optional<View>(View{-0.3, 0.1, 2.5})}) {
        SCOPED_TRACE(view ? "a view" : "the window's framing");
        StudioModel model;
        model.setView(view);
        const Framing preview = framingOfSize(120, 90);
        RenderSettings shown = model.pictureSettings(preview, 200'000, 1);
        RenderSettings exported = exportSettings(model, preview, preview, 200'000, 1);
        shown.run.threads = exported.run.threads = 2;
        EXPECT_EQ(exported.request.view, shown.request.view);
        EXPECT_EQ(render::render(exported).image.samples, render::render(shown).image.samples);
    }
}

}  // namespace
}  // namespace quillon::studio
