// The preview's quality rules without a window: where the last picture is
// drawn when the view moves, when counting goes on, and when a young count's
// picture takes the place of the one shown.
#include <gtest/gtest.h>

#include <cmath>

#include "render/kinds/FigureChoice.h"
#include "studio/model/PreviewQuality.h"
#include "studio/model/StudioModel.h"
#include "studio/model/ViewMoves.h"

namespace quillon::studio {
namespace {

using render::View;

struct PlaceCase {
    const char* what;
    int width, height;
    View before;
    // The move: the picture dragged by (dx, dy) pixels, then zoomed by the
    // factor about pixel (x, y).
    double dx, dy, x, y, factor;
    PlacedPicture expected;
};

TEST(PlacePicture, TheLastPictureMovesAndScalesWithTheView)
{
    const PlaceCase cases[] = {
        {"standing still", 800, 600, {0, 0, 1}, 0, 0, 0, 0, 1, {0, 0, 800, 600}},
        {"dragged right and up", 800, 600, {0.2, -0.1, 3}, 40, -25, 0, 0, 1, {40, -25, 840, 575}},
        {"zoomed in about the middle", 800, 600, {0, 0, 1}, 0, 0, 400, 300, 2, {-400, -300, 1200, 900}},
        {"zoomed out about a corner", 640, 480, {1, 2, 5}, 0, 0, 0, 0, 0.5, {0, 0, 320, 240}},
        {"zoomed in about a pixel", 1000, 500, {0, 0, 985}, 0, 0, 100, 50, 1.25, {-25, -12.5, 1225, 612.5}},
        {"dragged then zoomed", 800, 600, {0, 0, 1}, 100, 0, 800, 600, 0.5, {450, 300, 850, 600}},
    };
    for (const char* figure : {"Henon", "Lorenz Orbits (XZ)", "Bifurcation"}) {
        for (const PlaceCase& c : cases) {
            SCOPED_TRACE(std::string(figure) + ": " + c.what);
            const render::FigureChoice choice = render::chooseFigure(figure, {});
            const render::Framing framing = framingOfSize(c.width, c.height);
            const ViewOnScreen before{render::planeOf(choice, framing), framing, c.before};
            const ViewOnScreen dragged{before.plane, framing, before.pannedBy(c.dx, c.dy)};
            const ViewOnScreen after{before.plane, framing, dragged.zoomedAbout(c.x, c.y, c.factor)};
            const PlacedPicture placed = placePicture(before, after);
            const double tolerance = 1e-6 * c.before.zoom * c.factor;
            EXPECT_NEAR(placed.left, c.expected.left, tolerance + 1e-6);
            EXPECT_NEAR(placed.top, c.expected.top, tolerance + 1e-6);
            EXPECT_NEAR(placed.right, c.expected.right, tolerance + 1e-6);
            EXPECT_NEAR(placed.bottom, c.expected.bottom, tolerance + 1e-6);
            EXPECT_NEAR(placed.width(), c.width * c.factor, 1e-6 * c.width);
        }
    }
}

TEST(PlacePicture, APictureOfAnotherSizeIsPlacedByItsOwnFraming)
{
    // The window grew: the last picture, smaller, keeps its place in the plane.
    const render::FigureChoice choice = render::chooseFigure("Henon", {});
    const render::Framing small = framingOfSize(400, 300), large = framingOfSize(800, 600);
    const View view{0.1, 0.05, 2};
    const ViewOnScreen before{render::planeOf(choice, small), small, view};
    const ViewOnScreen after{render::planeOf(choice, large), large, view};
    const PlacedPicture placed = placePicture(before, after);
    // The same frame 1024 wide shown at twice the pixels: twice as large, centred.
    EXPECT_NEAR(placed.left, 0, 1e-6);
    EXPECT_NEAR(placed.top, 0, 1e-6);
    EXPECT_NEAR(placed.right, 800, 1e-6);
    EXPECT_NEAR(placed.bottom, 600, 1e-6);
}

struct GoalCase {
    const char* what;
    CountQuality count;
    CountGoal goal;
    bool goesOn;
};

TEST(CountGoal, CountingGoesOnUntilTheViewHasTheQualityAsked)
{
    const CountGoal goal{.hitsPerLit = 30, .minPoints = 20'000'000, .maxPoints = 1'000'000'000'000};
    CountGoal keepGoing = goal;
    keepGoing.keepGoing = true;
    const GoalCase cases[] = {
        {"nothing counted yet", {0, 0, 0}, goal, true},
        {"short of the budget, whatever the quality", {1'000'000, 1'000'000, 10}, goal, true},
        {"the budget counted and the quality reached", {20'000'000, 3'000'000, 100'000}, goal, false},
        {"the budget counted, the quality not yet", {20'000'000, 2'900'000, 100'000}, goal, true},
        // A deep zoom: most points fall outside the view; those inside count.
        {"a deep zoom, most points outside", {5'000'000'000, 1'000'000, 100'000}, goal, true},
        {"a deep zoom counted clean", {50'000'000'000, 3'100'000, 100'000}, goal, false},
        {"exactly the quality", {20'000'000, 30, 1}, goal, false},
        {"keep going past the quality", {20'000'000, 3'000'000, 100'000}, keepGoing, true},
        {"keep going stops at the most points", {1'000'000'000'000, 1, 1}, keepGoing, false},
        {"the most points, short of the quality", {1'000'000'000'000, 1, 1}, goal, false},
        {"nothing in view yet", {100'000'000, 0, 0}, goal, true},
        {"nothing in view after many points", {500'000'000, 0, 0}, goal, false},
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(countGoesOn(c.count, c.goal), c.goesOn);
    }
}

struct ReplaceCase {
    const char* what;
    CountQuality fresh;
    double seconds;
    bool done;
    double shown, goal;
    bool replaces;
};

TEST(CountGoal, AYoungCountReplacesTheLastPictureOnceItIsAsGoodToLookAt)
{
    const ReplaceCase cases[] = {
        {"a speckle under a clean picture", {30'000, 30'000, 20'000}, 0.01, false, 500, 30, false},
        {"half the goal under a clean picture", {2'000'000, 1'500'000, 100'000}, 0.1, false, 500, 30, true},
        {"short of half the goal", {2'000'000, 1'400'000, 100'000}, 0.1, false, 500, 30, false},
        {"half as good as a poor last picture", {100'000, 20'000, 10'000}, 0.1, false, 4, 30, true},
        {"nothing in view yet", {1'000'000, 0, 0}, 0.1, false, 500, 30, false},
        {"nothing shown before", {30'000, 300, 300}, 0.01, false, 0, 30, true},
        {"a finished count, however poor", {1'000, 10, 10}, 0.01, true, 500, 30, true},
        {"counted long enough", {1'000, 10, 10}, kReplaceSeconds, false, 500, 30, true},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replacesShown(c.fresh, c.seconds, c.done, c.shown, c.goal), c.replaces);
    }
}

}  // namespace
}  // namespace quillon::studio
