// The studio's model: which edits count again, which only colour again, and
// which change nothing; Back and Forward; moving the view with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "render/kinds/OrbitColouring.h"
#include "render/image/UsageError.h"
#include "render/kinds/View.h"
#include "studio/model/PlaceHistory.h"
#include "studio/model/StudioModel.h"
#include "studio/model/ViewMoves.h"

namespace quillon::studio {
namespace {

using quillon::OrbitColour;
using render::Style;
using render::ToneControls;
using render::View;

// One edit of a model: `before` prepares a fresh model, `edit` makes the change and returns the
// Change the model reports, and `expected` is what it must report.
struct EditCase {
    const char* name;
    std::function<void(StudioModel&)> before;  // sets the model up
    std::function<Change(StudioModel&)> edit;
    Change expected;
};

// A shorthand for findFigure, used to name figures in cases.
const render::RenderFigure* figure(const char* name) { return render::findFigure(name); }

TEST(StudioModel, EachEditAsksForWhatItChanges)
{
    const auto nothing = [](StudioModel&) {};
    // The cases show the fresh model's state: Henon, parameter 0 at 1.4, seed 1, tone "log",
    // coloured by density. Names that match no tone, palette or colour ("sepia",
    // "no-such-palette", "glow") and a parameter index past the last all return None rather than
    // throw.
    const EditCase cases[] = {
        {"the same figure again", nothing, [](StudioModel& m) { return m.setFigure(figure("Henon")); }, Change::None},
        {"another figure", nothing, [](StudioModel& m) { return m.setFigure(figure("Lozi")); }, Change::Recount},
        {"the same figure, moved away", [](StudioModel& m) { m.setView(View{0.1, 0.2, 3}); },
         [](StudioModel& m) { return m.setFigure(figure("Henon")); }, Change::Recount},
        {"a parameter", nothing, [](StudioModel& m) { return m.setValue(0, 1.3); }, Change::Recount},
        {"a parameter to its value", nothing, [](StudioModel& m) { return m.setValue(0, 1.4); }, Change::None},
        {"a parameter past the last", nothing, [](StudioModel& m) { return m.setValue(9, 1.0); }, Change::None},
        {"the seed", nothing, [](StudioModel& m) { return m.setSeed(7); }, Change::Recount},
        {"the seed it has", nothing, [](StudioModel& m) { return m.setSeed(1); }, Change::None},
        {"a view", nothing, [](StudioModel& m) { return m.setView(View{0.1, 0.2, 3}); }, Change::Recount},
        {"the window's framing again", nothing, [](StudioModel& m) { return m.setView(std::nullopt); },
         Change::None},
        {"defaults of a changed figure", [](StudioModel& m) { m.setValue(1, 0.25); },
         [](StudioModel& m) { return m.setDefaults(); }, Change::Recount},
        {"defaults of a figure at its defaults", nothing, [](StudioModel& m) { return m.setDefaults(); },
         Change::None},
        {"random parameters", nothing, [](StudioModel& m) { return m.setRandom(5); }, Change::Recount},
        {"the style", nothing, [](StudioModel& m) { return m.setStyle(Style::Classic); }, Change::Recount},
        {"the tone", nothing, [](StudioModel& m) { return m.setTone("flame"); }, Change::Retone},
        {"the tone it has", nothing, [](StudioModel& m) { return m.setTone("log"); }, Change::None},
        {"no tone", nothing, [](StudioModel& m) { return m.setTone("sepia"); }, Change::None},
        {"a tone control", nothing,
         [](StudioModel& m) {
             // Only exposure differs from the controls the model holds, so the Retone comes from
             // that one field.
             ToneControls c = m.settings().look.controls;
             c.exposure = 1;
             return m.setControls(c);
         },
         Change::Retone},
        {"the palette", nothing, [](StudioModel& m) { return m.setPalette("viridis"); }, Change::Retone},
        {"no palette", nothing, [](StudioModel& m) { return m.setPalette("no-such-palette"); }, Change::None},
        {"the background", nothing, [](StudioModel& m) { return m.setBackground("white"); }, Change::Retone},
        {"no colour", nothing, [](StudioModel& m) { return m.setBackground("glow"); }, Change::None},
        {"colour by speed", nothing, [](StudioModel& m) { return m.setColour(OrbitColour::Speed); },
         Change::Recount},
        {"colour by density again", nothing, [](StudioModel& m) { return m.setColour(OrbitColour::None); },
         Change::None},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioModel model;
        c.before(model);
        // The place and the count request are taken before the edit, at 64x48 with 1000 points, to
        // be compared afterwards.
        const Place place = model.place();
        const auto request = render::countRequest(model.pictureSettings(framingOfSize(64, 48), 1000, 1));
        const Change change = c.edit(model);
        EXPECT_EQ(change, c.expected);
        const auto after = render::countRequest(model.pictureSettings(framingOfSize(64, 48), 1000, 1));
        // What only colours again leaves everything counted as it was.
        const bool sameCount = place == model.place() && request.colour == after.colour &&
                               model.settings().request.style == Style::Density;
        // For example, setPalette("viridis") reports Retone, so the place and count colour must be
        // as before.
        if (change != Change::Recount) {
            EXPECT_TRUE(sameCount);
        }
    }
}

// Switching tone replaces the controls with the new tone's defaults, here on each tone's first
// visit.
TEST(StudioModel, ANewToneBringsItsOwnControls)
{
    StudioModel model;
    model.setTone("flame");
    EXPECT_EQ(model.settings().look.controls, ToneControls::defaultsFor(render::ToneCurve::Flame));
    model.setTone("eq");
    EXPECT_EQ(model.settings().look.controls, ToneControls::defaultsFor(render::ToneCurve::Equalized));
}

// Controls are remembered per tone. The log tweak (exposure 1.5) returns after a visit to flame;
// "eq", never tweaked, shows its defaults; flame comes back with gamma 2.5.
TEST(StudioModel, EachToneKeepsItsTweaksWhileTheStudioRuns)
{
    StudioModel model;
    ToneControls logTweaked = model.settings().look.controls;
    logTweaked.exposure = 1.5;
    model.setControls(logTweaked);
    model.setTone("flame");
    ToneControls flameTweaked = ToneControls::defaultsFor(render::ToneCurve::Flame);
    EXPECT_EQ(model.settings().look.controls, flameTweaked);  // a first visit: its defaults
    flameTweaked.gamma = 2.5;
    model.setControls(flameTweaked);
    model.setTone("log");
    EXPECT_EQ(model.settings().look.controls, logTweaked);
    model.setTone("eq");
    EXPECT_EQ(model.settings().look.controls, ToneControls::defaultsFor(render::ToneCurve::Equalized));
    model.setTone("flame");
    EXPECT_EQ(model.settings().look.controls, flameTweaked);
}

// The palette follows the orbit colour, traced by case. With ember or magma, Angle switches to
// kAnglePalette, but twilight is kept. Turn and Speed switch ember to kValuePalette but keep
// magma. Going back to density restores ember in every case except magma with Turn, where magma
// stays; magma with Angle comes back as ember, not magma.
TEST(StudioModel, AColourTakesItsOwnPaletteAndAngleOneThatGoesRound)
{
    struct Case {
        const char* palette;  // before, coloured by density
        OrbitColour colour;
        const char* expected;
        const char* densityAgain;  // the colour's own palette goes back to density's; one chosen stays
    };
    const Case cases[] = {
        {"ember", OrbitColour::Angle, kAnglePalette, "ember"},    {"magma", OrbitColour::Angle, kAnglePalette, "ember"},
        {"twilight", OrbitColour::Angle, "twilight", "ember"},    {"ember", OrbitColour::Turn, kValuePalette, "ember"},
        {"magma", OrbitColour::Turn, "magma", "magma"},           {"ember", OrbitColour::Speed, kValuePalette, "ember"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.palette) + " " + render::orbitColourName(c.colour));
        StudioModel model;
        model.setPalette(c.palette);
        model.setColour(c.colour);
        EXPECT_EQ(model.settings().look.palette.name(), c.expected);
        model.setColour(OrbitColour::None);
        EXPECT_EQ(model.settings().look.palette.name(), c.densityAgain);
    }
}

// An orbit colour set before the figure changes falls back to None. Asking the diagram for one
// directly throws UsageError.
TEST(StudioModel, ColourTheDiagramCannotTakeIsRefusedAndAnotherFigureFallsBack)
{
    StudioModel model;
    model.setColour(OrbitColour::Angle);
    model.setFigure(render::findFigure("Bifurcation"));
    EXPECT_EQ(model.settings().look.colour, OrbitColour::None);
    EXPECT_THROW(model.setColour(OrbitColour::Angle), render::UsageError);
}

// setRandom(42) draws the same values as drawRandom with seed 42. randomSeed is left empty, so the
// model holds the drawn values themselves.
TEST(StudioModel, RandomParametersAreGivenValuesDrawnByTheRandomMode)
{
    StudioModel model;
    model.setFigure(figure("Eqn 1"));
    model.setRandom(42);
    const render::FigureChoice drawn = render::drawRandom(figure("Eqn 1"), 42);
    EXPECT_EQ(model.settings().request.choice.values, drawn.values);
    EXPECT_FALSE(model.settings().request.choice.randomSeed.has_value());
}

// Steps are read left to right: a digit records a Henon place with that seed, `<` calls back() and
// `>` calls forward().
struct HistoryCase {
    const char* name;
    const char* steps;  // digits record that seed, < goes back, > goes forward
    uint32_t shown;     // the seed shown at the end
    bool canGoBack, canGoForward;
};

// A figure turned by a drag or the camera's fields: what it is seen through
// after the edit, and whether the middle it turns about was kept.
struct TurnCase {
    // `before` prepares the model on `figure`, and `edit` returns the Change reported. `angles`
    // gives yaw and pitch when a camera must remain, and `middleKept` says the pivot found before
    // the edit must survive it.
    const char* name;
    const char* figure;
    std::function<void(StudioModel&)> before;
    std::function<Change(StudioModel&)> edit;
    Change expected;
    std::optional<std::pair<double, double>> angles;  // yaw and pitch after; none: flat
    bool middleKept;  // the pivot found before the edit is still there
};

TEST(StudioModel, ATurnGivesACameraThatKeepsItsMiddleUntilTheOrbitChanges)
{
    // From a flat figure this gives a camera at yaw 40 and pitch 20 with a found pivot and fog.
    // The expected angles of the later cases start from these values.
    const auto turned = [](StudioModel& m) {
        m.turnBy(40, 20);
        m.findPivot();
        m.setDepthCue(render::DepthCue::Fog);
    };
    const auto nothing = [](StudioModel&) {};
    // Traced by case: 40+150 gives 190, stored as -170, and pitch 20-4 gives 16. Pitch 20+100
    // stops at 90. A drag on Henon reports None and leaves no camera. Changes to parameter, seed
    // or figure drop the pivot but keep the angles.
    const TurnCase cases[] = {
        {"a drag on a flat figure gives it a camera from 0,0", "Rossler", nothing,
         [](StudioModel& m) { return m.turnBy(10, -5); }, Change::Recount, std::pair{10.0, -5.0}, false},
        {"a drag on a classic figure that can be turned", "Lorenz Orbits (XZ)",
         [](StudioModel& m) { m.setStyle(Style::Classic); }, [](StudioModel& m) { return m.turnBy(10, 5); },
         Change::Recount, std::pair{10.0, 5.0}, false},
        {"a drag turns on from where it is", "Rossler", turned, [](StudioModel& m) { return m.turnBy(150, -4); },
         Change::Recount, std::pair{-170.0, 16.0}, true},
        {"pitch stops straight up", "Rossler", turned, [](StudioModel& m) { return m.turnBy(0, 100); },
         Change::Recount, std::pair{40.0, 90.0}, true},
        {"roll and perspective from the fields", "Rossler", turned,
         [](StudioModel& m) { return m.setCamera(render::Camera{.yaw = 40, .pitch = 20, .roll = 30, .perspective = 3}); },
         Change::Recount, std::pair{40.0, 20.0}, true},
        {"the camera it has", "Rossler", turned,
         [](StudioModel& m) { return m.setCamera(render::Camera{.yaw = 40, .pitch = 20}); }, Change::None,
         std::pair{40.0, 20.0}, true},
        {"a parameter finds the middle again", "Rossler", turned, [](StudioModel& m) { return m.setValue(0, 0.25); },
         Change::Recount, std::pair{40.0, 20.0}, false},
        {"the seed finds the middle again", "Rossler", turned, [](StudioModel& m) { return m.setSeed(9); },
         Change::Recount, std::pair{40.0, 20.0}, false},
        {"another figure seen in depth finds its own middle", "Rossler", turned,
         [](StudioModel& m) { return m.setFigure(figure("Aizawa")); }, Change::Recount, std::pair{40.0, 20.0}, false},
        {"a flat figure is drawn flat", "Rossler", turned, [](StudioModel& m) { return m.setFigure(figure("Henon")); },
         Change::Recount, std::nullopt, false},
        {"a drag on a flat figure does nothing", "Henon", nothing, [](StudioModel& m) { return m.turnBy(10, 5); },
         Change::None, std::nullopt, false},
        {"Flat", "Rossler", turned, [](StudioModel& m) { return m.setCamera(std::nullopt); }, Change::Recount,
         std::nullopt, false},
        {"the classic style is drawn flat", "Lorenz Orbits (XZ)", turned,
         [](StudioModel& m) { return m.setStyle(Style::Classic); }, Change::Recount, std::nullopt, false},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioModel model;
        model.setFigure(figure(c.figure));
        c.before(model);
        // `camera` refers to the model's own optional, so after the edit it shows the new state.
        // `middle` is copied now, before the edit.
        const auto& camera = model.settings().request.camera;
        const std::optional<render::Pivot> middle = camera ? camera->pivot : std::nullopt;
        EXPECT_EQ(c.edit(model), c.expected);
        ASSERT_EQ(camera.has_value(), c.angles.has_value());
        // With no camera, the depth cue must be back at None and the picture settings must pass
        // checkSettings.
        if (!camera) {
            // The depth looks go with the camera: the settings stay drawable.
            EXPECT_EQ(model.settings().look.depthCue, render::DepthCue::None);
            EXPECT_NO_THROW(render::checkSettings(model.pictureSettings(framingOfSize(64, 48), 1000, 1)));
            continue;
        }
        EXPECT_DOUBLE_EQ(camera->yaw, c.angles->first);
        EXPECT_DOUBLE_EQ(camera->pitch, c.angles->second);
        // Every turned result is drawn in density style; a drag on the classic Lorenz case
        // switches it.
        EXPECT_EQ(model.settings().request.style, Style::Density);
        // A kept pivot must be the one found before. Otherwise it is empty until findPivot is
        // called again, which must then find one.
        if (c.middleKept) {
            ASSERT_TRUE(middle.has_value());
            EXPECT_EQ(camera->pivot, middle);
        } else {
            EXPECT_FALSE(camera->pivot.has_value());
            model.findPivot();
            EXPECT_TRUE(camera->pivot.has_value());
        }
    }
}

// countsHold(counted, settings) tells whether counts made with the grids in `counted` still serve
// the settings. Fog and solid need grids plain counts lack. Colour by depth reuses fog's nearness.
// Solid needs the nearest grid, which fog's counts lack. Turning fog off needs nothing.
TEST(StudioModel, ADepthLookCountsAgainOnlyForGridsTheCountsLack)
{
    using render::DepthCue;
    using render::DepthGrids;
    struct LookCase {
        const char* name;
        std::function<void(StudioModel&)> look;
        DepthGrids counted;
        bool holds;
    };
    const LookCase cases[] = {
        {"fog on counts of a plain look", [](StudioModel& m) { m.setDepthCue(DepthCue::Fog); }, {}, false},
        {"solid on counts of a plain look", [](StudioModel& m) { m.setSolid(true); }, {}, false},
        {"colour by depth on counts made for fog", [](StudioModel& m) { m.setDepthCue(DepthCue::Colour); },
         {.nearness = true}, true},
        {"solid on counts made for fog", [](StudioModel& m) { m.setSolid(true); }, {.nearness = true}, false},
        {"the light of a solid look",
         [](StudioModel& m) {
             m.setSolid(true);
             m.setLight({.yaw = 10, .pitch = 60});
         },
         {.nearest = true}, true},
        {"fog off", [](StudioModel& m) { m.setDepthCue(DepthCue::None); }, {}, true},
    };
    // Each case starts from Rossler with no orbit colour, turned by 30 and 10, so a camera exists
    // before the look is applied.
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioModel model;
        model.setFigure(figure("Rossler"));
        model.setColour(OrbitColour::None);
        model.turnBy(30, 10);
        c.look(model);
        EXPECT_EQ(countsHold(c.counted, model.settings()), c.holds);
    }
    // Without a camera there are no depth looks; colour by depth and a colour
    // by the orbit both take the palette, so one refuses the other.
    StudioModel model;
    model.setFigure(figure("Rossler"));
    model.setColour(OrbitColour::None);
    EXPECT_EQ(model.setSolid(true), Change::None);
    model.turnBy(30, 10);
    // Depth colour takes the palette, so colour by speed is refused. Fog frees the palette, speed
    // is then accepted, and depth colour is refused in turn.
    EXPECT_EQ(model.setDepthCue(DepthCue::Colour), Change::Retone);
    EXPECT_THROW(model.setColour(OrbitColour::Speed), render::UsageError);
    EXPECT_EQ(model.setDepthCue(DepthCue::Fog), Change::Retone);
    model.setColour(OrbitColour::Speed);
    EXPECT_THROW(model.setDepthCue(DepthCue::Colour), render::UsageError);
}

// Cases traced: "123<" shows 2 with both directions open. "1123<<" records 1 once, so two steps
// back reach 1 with nothing before it. "123<<4" drops 3, leaving nothing ahead.
TEST(PlaceHistory, BackAndForwardAsABrowserGoes)
{
    const HistoryCase cases[] = {
        {"one place", "1", 1, false, false},
        {"back once", "123<", 2, true, true},
        {"back past the first stays there", "12<<<", 1, false, true},
        {"forward after back", "123<<>", 2, true, true},
        {"forward past the last stays there", "12<>>>", 2, true, false},
        {"a new place drops what lay ahead", "123<<4", 4, true, false},
        {"the same place twice is kept once", "1123<<", 1, false, true},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceHistory history;
        Place shown;
        // back() and forward() return an empty optional at either end, and `shown` keeps its place
        // then, as the "past the first/last" cases need.
        for (const char* s = c.steps; *s; ++s) {
            if (*s == '<' || *s == '>') {
                if (const auto place = *s == '<' ? history.back() : history.forward())
                    shown = *place;
                continue;
            }
            // A digit becomes a seed. Figure and values are the same for every place, so places
            // differ only by seed.
            shown = Place{figure("Henon"), {1.4, 0.3}, static_cast<uint32_t>(*s - '0'), std::nullopt};
            history.record(shown);
        }
        EXPECT_EQ(shown.seed, c.shown);
        EXPECT_EQ(history.canGoBack(), c.canGoBack);
        EXPECT_EQ(history.canGoForward(), c.canGoForward);
    }
}

// After kMostPlaces + 20 records, the oldest place kept has seed 20, so seeds 0 to 19 were
// dropped.
TEST(PlaceHistory, KeepsTheNewestPlacesOnly)
{
    PlaceHistory history;
    for (uint32_t seed = 0; seed < PlaceHistory::kMostPlaces + 20; ++seed)
        history.record(Place{figure("Henon"), {1.4, 0.3}, seed, std::nullopt});
    EXPECT_EQ(history.size(), PlaceHistory::kMostPlaces);
    std::optional<Place> oldest;
    // Going back until back() is empty leaves the oldest place in `oldest`.
    while (const auto place = history.back())
        oldest = place;
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->seed, 20u);
}

// One screen: a figure framed at width by height under `view`, a pixel (x, y) that may be
// fractional, and a zoom factor.
struct ViewCase {
    const char* figure;
    int width, height;
    View view;
    double x, y;  // a pixel of the picture
    double factor;
};

// Each move must keep the plane point (u, v) found under the pixel. The tolerance grows with the
// point's size: for u = v = 0 it is 1e-9.
TEST(ViewMoves, MovesKeepThePointUnderTheCursorAndAgreeWithTheEngine)
{
    const ViewCase cases[] = {
        {"Henon", 800, 600, {0, 0, 1}, 100, 450, 2},
        {"Henon", 640, 480, {0.3, -0.1, 5}, 0, 0, 0.5},
        {"Hopalong", 1023, 577, {-2, 7, 0.25}, 1000.5, 3.25, 1.25},
        {"Lorenz Orbits (XZ)", 300, 900, {1, 20, 40}, 150, 899, 10},
        {"Bifurcation", 1200, 400, {3.5, 0.5, 3}, 17, 388, 0.8},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.figure);
        const render::FigureChoice choice = render::chooseFigure(c.figure, {});
        const render::Framing framing = framingOfSize(c.width, c.height);
        const ViewOnScreen screen{render::planeOf(choice, framing), framing, c.view};
        const auto [u, v] = screen.pointAt(c.x, c.y);
        const double tolerance = 1e-9 * (1 + std::fabs(u) + std::fabs(v));

        // zoomedAbout multiplies zoom by the factor. With the first case (zoom 1, factor 2), zoom
        // becomes 2 and the point under pixel (100, 450) stays there.
        const ViewOnScreen zoomed{screen.plane, framing, screen.zoomedAbout(c.x, c.y, c.factor)};
        EXPECT_DOUBLE_EQ(zoomed.view.zoom, c.view.zoom * c.factor);
        EXPECT_NEAR(zoomed.pointAt(c.x, c.y).first, u, tolerance);
        EXPECT_NEAR(zoomed.pointAt(c.x, c.y).second, v, tolerance);

        // A pan of 40 right and 25 up moves the point under the cursor by the same pixels.
        const ViewOnScreen panned{screen.plane, framing, screen.pannedBy(40, -25)};
        EXPECT_NEAR(panned.pointAt(c.x + 40, c.y - 25).first, u, tolerance);
        EXPECT_NEAR(panned.pointAt(c.x + 40, c.y - 25).second, v, tolerance);

        // centredOn brings the point to the picture's middle, e.g. (400, 300) for 800x600.
        const ViewOnScreen centred{screen.plane, framing, screen.centredOn(c.x, c.y)};
        EXPECT_NEAR(centred.pointAt(c.width / 2.0, c.height / 2.0).first, u, tolerance);
        EXPECT_NEAR(centred.pointAt(c.width / 2.0, c.height / 2.0).second, v, tolerance);

        // pixelAt must invert pointAt.
        EXPECT_NEAR(screen.pixelAt(u, v).first, c.x, 1e-6);
        EXPECT_NEAR(screen.pixelAt(u, v).second, c.y, 1e-6);

        // The engine puts the point at the middle of a pixel into that pixel.
        const ViewGrid grid = render::viewGrid(screen.plane, framing, 1, c.view);
        // floor(x) + 0.5 is the centre of the cursor's pixel, e.g. 1000.5 stays 1000.5 and 3.25
        // becomes 3.5. The engine's grid must map that point back onto the same centre.
        const auto [um, vm] = screen.pointAt(std::floor(c.x) + 0.5, std::floor(c.y) + 0.5);
        EXPECT_NEAR(screen.plane.canvasX(um) * grid.xScale + grid.xOffset, std::floor(c.x) + 0.5, 1e-6);
        EXPECT_NEAR(screen.plane.canvasY(vm) * grid.yScale + grid.yOffset, std::floor(c.y) + 0.5, 1e-6);
    }
}

// turnBy(0.001, 0) gives each figure a camera almost at the flat view. findPivot then supplies the
// middle the drags turn about.
TEST(ViewMoves, ATurningDragTakesTheNearSideOfTheFigureWithTheHand)
{
    // The figures' planes are drawn either way up; a drag right moves the
    // point nearest the eye right on the picture, a drag down moves it down.
    const render::Framing framing = framingOfSize(800, 600);
    for (const char* name : {"Lorenz Orbits (XY)", "Lorenz Orbits (XZ)", "Rossler"}) {
        SCOPED_TRACE(name);
        StudioModel model;
        model.setFigure(figure(name));
        model.turnBy(0.001, 0);
        model.findPivot();
        const render::Pivot middle = *model.settings().request.camera->pivot;
        const ViewOnScreen screen{planeOf(model.settings().request.choice, framing), framing, model.viewAt(framing)};
        struct Drag {
            double dx, dy;
        };
        for (const Drag drag : {Drag{12, 0}, Drag{0, 12}, Drag{-12, 0}, Drag{0, -12}}) {
            const auto [yaw, pitch] = turnOfDrag(screen.plane, drag.dx, drag.dy);
            const render::Camera camera{.yaw = yaw, .pitch = pitch, .pivot = middle};
            double u, v, nearness;
            // The point projected lies above the middle by a quarter of its size in z.
            render::projectionOf(camera).project(middle.x, middle.y, middle.z + middle.size / 4, u, v, nearness);
            const auto [x, y] = screen.pixelAt(u, v);
            const auto [x0, y0] = screen.pixelAt(middle.x, middle.y);
            // A positive dot product means the projected point moved in the direction of the drag
            // on the picture.
            EXPECT_GT((x - x0) * drag.dx + (y - y0) * drag.dy, 0) << drag.dx << "," << drag.dy;
            // Each drag is 12 pixels along one axis, so the turn's size must be 12 *
            // kDegreesPerPixel.
            EXPECT_NEAR(std::hypot(yaw, pitch), 12 * kDegreesPerPixel, 1e-12);
        }
    }
}

// With no view set, viewAt gives the window's framing from windowView. Once a view is set, viewAt
// returns it unchanged.
TEST(ViewMoves, TheWindowsFramingIsTheViewOfAModelWithoutOne)
{
    StudioModel model;
    const render::Framing framing = framingOfSize(800, 500);
    const View view = model.viewAt(framing);
    EXPECT_EQ(view, render::windowView(render::planeOf(model.settings().request.choice, framing), framing));
    model.setView(View{1, 2, 3});
    EXPECT_EQ(model.viewAt(framing), (View{1, 2, 3}));
}

}  // namespace
}  // namespace quillon::studio
