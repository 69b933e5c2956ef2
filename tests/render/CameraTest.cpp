// Figures seen through a camera: level, it changes nothing; turns compose;
// a fit frames the turned figure; the depth grids do not depend on threads
// or bands; a solid sphere is lit on the side facing its light.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Projection.h"
#include "render/engine/Render.h"
#include "render/record/OptionValues.h"

namespace quillon::render {
namespace {

RenderSettings turnedOf(const char* figure, std::optional<Camera> camera, uint64_t points = 400'000)
{
    RenderSettings s;
    s.request.choice = chooseFigure(figure, {});
    s.request.style = Style::Density;
    s.request.framing = framingFor(std::nullopt, std::nullopt, Size{160, 120});
    s.request.points = points;
    s.request.camera = camera;
    s.run.threads = 1;
    resolveSettings(s);
    return s;
}

std::vector<uint32_t> countsOf(const RenderSettings& s)
{
    const DensityCounter counter = countPicture(s);
    return {counter.counts().begin(), counter.counts().end()};
}

TEST(Camera, LevelSeesTheFlatPictureExactly)
{
    // A row of three variables and typed flows, with and without the depth grids.
    for (const char* figure : {"Lorenz Orbits (XZ)", "Lorenz Orbits (XY)", "Rossler", "Thomas"}) {
        SCOPED_TRACE(figure);
        const RenderSettings flat = turnedOf(figure, std::nullopt);
        RenderSettings level = turnedOf(figure, Camera{});
        EXPECT_EQ(countsOf(level), countsOf(flat));
        level.look.solid = true;
        level.look.depthCue = DepthCue::Fog;
        EXPECT_EQ(countsOf(level), countsOf(flat));
        // A whole turn, and a turn given as its negative, are level too.
        EXPECT_EQ(countsOf(turnedOf(figure, Camera{.yaw = 360, .pitch = -720})), countsOf(flat));
    }
}

TEST(Camera, TurnsCompose)
{
    const auto product = [](const Rotation& a, const Rotation& b) { return a * b; };
    const auto expectNear = [](const Rotation& r, const Rotation& s, double within) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(r.m[i][j], s.m[i][j], within) << i << "," << j;
    };
    const Rotation identity;
    // Quarter turns are exact; any turn then its opposite is the identity.
    expectNear(product(Rotation::of(90, 0, 0), Rotation::of(-90, 0, 0)), identity, 0);
    expectNear(product(Rotation::of(0, 90, 0), Rotation::of(0, -90, 0)), identity, 0);
    expectNear(product(Rotation::of(0, 0, 270), Rotation::of(0, 0, 90)), identity, 0);
    expectNear(product(Rotation::of(37.5, 0, 0), Rotation::of(-37.5, 0, 0)), identity, 1e-15);
    expectNear(product(Rotation::of(20, 0, 0), Rotation::of(33, 0, 0)), Rotation::of(53, 0, 0), 1e-15);
    // Yaw first, then pitch, then roll.
    expectNear(Rotation::of(30, 40, 50),
               product(Rotation::of(0, 0, 50), product(Rotation::of(0, 40, 0), Rotation::of(30, 0, 0))), 1e-15);

    // Where points go, about the pivot (1, 2, 3): yaw 90 turns the right
    // side away, pitch 90 turns the top towards the eye.
    struct Case {
        double yaw, pitch, roll;
        double point[3];
        double u, v, nearness;
    };
    const Case cases[] = {
        {90, 0, 0, {2, 2, 3}, 1, 2, 0.5 - 0.25},
        {0, 90, 0, {1, 3, 3}, 1, 2, 0.5 + 0.25},
        {0, 0, 90, {2, 2, 3}, 1, 3, 0.5},
        {-90, 0, 0, {1, 2, 4}, 0, 2, 0.5},
    };
    for (const Case& c : cases) {
        const double pivot[3] = {1, 2, 3};
        const Projection p = Projection::of(Rotation::of(c.yaw, c.pitch, c.roll), pivot, 0, 0.25, false);
        double u, v, nearness;
        p.project(c.point[0], c.point[1], c.point[2], u, v, nearness);
        EXPECT_DOUBLE_EQ(u, c.u) << c.yaw << " " << c.pitch << " " << c.roll;
        EXPECT_DOUBLE_EQ(v, c.v);
        EXPECT_DOUBLE_EQ(nearness, c.nearness);
    }
    // Perspective: the near side larger, the far side smaller, the eye's own
    // side off every picture.
    const double origin[3] = {0, 0, 0};
    const Projection p = Projection::of(Rotation{}, origin, 4, 1, false);
    double u, v, nearness;
    p.project(1, 0, 2, u, v, nearness);
    EXPECT_DOUBLE_EQ(u, 2);
    p.project(1, 0, -4, u, v, nearness);
    EXPECT_DOUBLE_EQ(u, 0.5);
    p.project(1, 0, 5, u, v, nearness);
    EXPECT_FALSE(std::isfinite(u));
}

TEST(Camera, TheFitFramesTheTurnedFigure)
{
    for (const Camera& camera : {Camera{.yaw = 90}, Camera{.yaw = 40, .pitch = 70, .roll = 30},
                                Camera{.yaw = -120, .pitch = 20, .perspective = 1.2}}) {
        for (const char* figure : {"Lorenz Orbits (YZ)", "Aizawa"}) {
            SCOPED_TRACE(figure);
            RenderSettings s = turnedOf(figure, camera);
            s.request.fit = true;
            resolveFit(s);
            const std::vector<uint32_t> counts = countsOf(s);
            uint64_t all = 0;
            int left = 160, right = 0, top = 120, bottom = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x)
                    if (const uint32_t n = counts[static_cast<size_t>(y) * 160 + x]) {
                        all += n;
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            // Nearly every point on the picture, spanning it one way or the other.
            EXPECT_GT(static_cast<double>(all), 0.99 * static_cast<double>(s.request.points));
            EXPECT_TRUE(right - left > 120 || bottom - top > 90) << left << " " << right << " " << top << " " << bottom;
        }
    }
}

TEST(Camera, DepthGridsDoNotDependOnThreadsOrBands)
{
    RenderSettings s = turnedOf("Rossler", Camera{.yaw = 50, .pitch = 30, .perspective = 2}, 3'000'000);
    s.look.depthCue = DepthCue::Fog;
    s.look.solid = true;
    const DensityCounter one = countPicture(s);
    s.run.threads = 3;
    const DensityCounter three = countPicture(s);
    const auto same = [](const auto& a, const auto& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    const CountGrids& a = one.grids();
    const CountGrids& b = three.grids();
    ASSERT_FALSE(a.nearness.empty());
    ASSERT_FALSE(a.nearest.empty());
    EXPECT_TRUE(same(a.counts, b.counts));
    EXPECT_TRUE(same(a.nearness, b.nearness));
    EXPECT_TRUE(same(a.nearest, b.nearest));
    // A band of rows holds exactly those rows of the whole.
    const DensityCounter band = countPicture(s, {}, RowBand{40, 90});
    const size_t from = 40 * 160, to = 90 * 160;
    EXPECT_TRUE(std::equal(band.grids().nearness.begin(), band.grids().nearness.end(), a.nearness.begin() + from,
                           a.nearness.begin() + to));
    EXPECT_TRUE(std::equal(band.grids().nearest.begin(), band.grids().nearest.end(), a.nearest.begin() + from,
                           a.nearest.begin() + to));
    // So do the pictures: fog and solid from one thread and from three.
    EXPECT_EQ(densityPicture(s, a.view(), "", s.request.points).image.samples,
              densityPicture(s, b.view(), "", s.request.points).image.samples);
}

TEST(Camera, ASolidSphereIsLitOnTheSideFacingItsLight)
{
    // A sphere's near half as the counting leaves it: one hit a pixel, the
    // nearest point's nearness rising to the middle.
    constexpr int kSide = 81;
    std::vector<uint32_t> counts(kSide * kSide, 0), nearest(kSide * kSide, 0);
    const double radius = 36;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = x - 40, dy = y - 40, r2 = radius * radius - dx * dx - dy * dy;
            if (r2 <= 0)
                continue;
            counts[y * kSide + x] = 1;
            nearest[y * kSide + x] = nearestValue(0.5 + std::sqrt(r2) / (2 * radius));
        }
    const Palette white = *Palette::named("grey");
    struct Case {
        LightDirection light;
        int brightX, brightY;  // a point on the lit side
        int darkX, darkY;      // and its opposite
    };
    const Case cases[] = {
        {{.yaw = -60, .pitch = 0}, 12, 40, 68, 40},  // from the left
        {{.yaw = 60, .pitch = 0}, 68, 40, 12, 40},   // from the right
        {{.yaw = 0, .pitch = 60}, 40, 12, 40, 68},   // from above
        {{.yaw = 0, .pitch = -60}, 40, 68, 40, 12},  // from below
    };
    for (const Case& c : cases) {
        Colouring look{.palette = &white, .depthLook = {.solid = true, .light = c.light, .relief = 2 * radius}};
        const Image image = colourise(CountsView{.counts = counts.data(), .nearest = nearest.data()}, kSide, kSide,
                                      1, look);
        const auto light = [&](int x, int y) { return image.at(x, y)[0] + image.at(x, y)[1] + image.at(x, y)[2]; };
        EXPECT_GT(light(c.brightX, c.brightY), light(c.darkX, c.darkY) + 60)
            << c.light.yaw << "," << c.light.pitch << ": " << light(c.brightX, c.brightY) << " against "
            << light(c.darkX, c.darkY);
        EXPECT_EQ(light(1, 1), 0);  // nothing counted there
    }
}

}  // namespace
}  // namespace quillon::render
