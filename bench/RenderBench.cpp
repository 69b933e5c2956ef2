#include "RenderBench.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BareMaps.h"
#include "HistogramBench.h"
#include "render/engine/Bands.h"
#include "render/kinds/OrbitColouring.h"
#include "render/engine/CountsRender.h"
#include "render/engine/Render.h"
#include "render/analysis/Search.h"
#include "render/image/PngFile.h"
#include "render/video/Video.h"

namespace quillon::bench {

render::RenderSettings densitySettings(const char* figure, int width, int height, uint64_t points, int threads)
{
    render::RenderSettings s;
    s.request.choice = render::chooseFigure(figure, {});
    s.request.framing = {.width = width, .height = height};
    s.request.style = render::Style::Density;
    s.request.points = points;
    s.run.threads = threads;
    return s;
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kTrials = 3;  // alternating between the two loops; the median ratio is reported

// Points per second of the renderer's density counting.
double countingRate(const render::RenderSettings& s)
{
    const auto start = Clock::now();
    const render::DensityCounter counter = render::countPicture(s);
    const double seconds = secondsSince(start);
    if (counter.counts().empty())
        std::printf("(nothing counted)\n");
    return static_cast<double>(s.request.points) / seconds;
}

// The same work written as one bare loop: the map's step with the figure's
// default parameters, the point to its pixel of a 1024 x 768 frame shown at
// the picture's size, one more hit in a uint32 histogram; one orbit.
template <typename Map>
double bareRate(uint64_t points, int width, int height)
{
    constexpr BareCanvas canvas = Map::canvas;
    const auto start = Clock::now();
    std::vector<uint32_t> histogram(static_cast<size_t>(width) * height, 0);
    const double offsetX = 1024 * 15.0 / canvas.qx, offsetY = 768 * 15.0 / canvas.qy;
    const float toPixelX = static_cast<float>(width / (1024 * 15.0));
    const float toPixelY = static_cast<float>(height / (768 * 15.0));
    Map map;
    double x = 0, y = 0;
    if constexpr (requires { Map::kStart; })
        x = y = Map::kStart;
    uint32_t random = 12345;
    for (uint64_t k = 0; k < points; ++k) {
        const BarePoint p = map.step(x, y, random);
        const float px = static_cast<float>(p.u * canvas.kx + offsetX) * toPixelX;
        const float py = static_cast<float>(p.v * canvas.ky + offsetY) * toPixelY;
        if (px >= 0 && py >= 0 && px < width && py < height)
            ++histogram[static_cast<size_t>(py) * width + static_cast<size_t>(px)];
    }
    const double seconds = secondsSince(start);
    if (histogram[0] == 12345)  // keeps the loop from being dropped
        std::printf(" ");
    return static_cast<double>(points) / seconds;
}

// A bare loop (loop(points) counts that many points) on `threads` threads at
// once, each its own share of the points and its own histogram: what the
// machine's cores give side by side.
template <typename Loop>
double bareThreadsRate(Loop loop, uint64_t points, int threads)
{
    const auto start = Clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([=] { loop(points / threads); });
    for (std::thread& t : running)
        t.join();
    return static_cast<double>(points) / secondsSince(start);
}

template <typename Map>
void printRatio(const char* name, const char* figure, int width, int height, uint64_t points)
{
    const render::RenderSettings s = densitySettings(figure, width, height, points, 1);
    std::vector<std::pair<double, double>> trials;
    for (int k = 0; k < kTrials; ++k)
        trials.emplace_back(countingRate(s), bareRate<Map>(points, width, height));
    std::sort(trials.begin(), trials.end(),
              [](const auto& p, const auto& q) { return p.first / p.second < q.first / q.second; });
    const auto [counted, bare] = trials[kTrials / 2];
    std::printf("render %s density 1 thread (%dx%d) points/s: %.3g\n", name, width, height, counted);
    std::printf("bare %s density (%dx%d) points/s: %.3g\n", name, width, height, bare);
    std::printf("render %s density 1 thread (%dx%d): ratio %.2f\n", name, width, height, counted / bare);
}

// The machine's own price of a colour: four Henon orbits side by side (as
// the renderer runs them), counted as the bare loop counts, and with Speed
// each point's speed also summed per pixel as the renderer sums it (its
// step's length on the canvas, the root in Single precision, scaled and
// clamped to 0..1, in 1/65535ths, into a grid of uint64 beside the counts).
template <bool Speed>
double bareFourRate(uint64_t points, int width, int height)
{
    constexpr BareCanvas canvas = HenonMap::canvas;
    const auto start = Clock::now();
    std::vector<uint32_t> counts(static_cast<size_t>(width) * height, 0);
    std::vector<uint64_t> sums(Speed ? counts.size() : 0, 0);
    const double low = 0, scale = 1 / 300.0;
    BarePoint last[HenonPixels::kOrbits] = {};
    HenonPixels orbits(width, height);
    orbits.run(
        points,
        [&](uint32_t pixel, int l, const BarePoint& p) {
            ++counts[pixel];
            if constexpr (Speed) {
                const double dx = (p.u - last[l].u) * canvas.kx, dy = (p.v - last[l].v) * canvas.ky;
                const double t = (__builtin_sqrtf(static_cast<float>(dx * dx + dy * dy)) - low) * scale;
                sums[pixel] += static_cast<uint64_t>(std::min(std::max(t, 0.0), 1.0) * 65535 + 0.5);
                last[l] = p;
            }
        },
        [&](int l, const BarePoint& p) {
            if constexpr (Speed)
                last[l] = p;
        });
    const double seconds = secondsSince(start);
    if (counts[0] == 12345 || (Speed && sums[0] == 12345))  // keeps the loop from being dropped
        std::printf(" ");
    return static_cast<double>(points) / seconds;
}

// Counting with a colour by the orbit against counting the density alone,
// in the same run, one thread each.
void printColourRatio(quillon::OrbitColour colour)
{
    render::RenderSettings density = densitySettings("Henon", 1024, 768, 100'000'000, 1);
    render::RenderSettings coloured = density;
    coloured.look.colour = colour;
    render::resolveColourRange(coloured);
    std::vector<double> ratios;
    for (int k = 0; k < kTrials; ++k) {
        const double alone = countingRate(density);
        ratios.push_back(countingRate(coloured) / alone);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("render henon colour-by %s 1 thread: ratio %.2f (of the density row)\n",
                render::orbitColourName(colour), ratios[kTrials / 2]);
}

// Seconds a whole density picture takes (counting and colouring).
double pictureSeconds(const render::RenderSettings& s)
{
    const auto start = Clock::now();
    const render::RenderResult result = render::render(s);
    const double seconds = secondsSince(start);
    if (result.litPixels == 0)
        std::printf("(nothing lit)\n");
    return seconds;
}

// A Lorenz orbit turned by the camera against the same orbit counted flat,
// in the same run, one thread each: the projection and the depth grids'
// cost; and a solid picture made whole against the flat picture made whole.
void printDepthRatios()
{
    render::RenderSettings flat = densitySettings("Lorenz Orbits (XZ)", 1024, 768, 100'000'000, 1);
    render::RenderSettings turned = flat;
    turned.request.camera = render::Camera{.yaw = 30, .pitch = 20};
    render::resolveCamera(turned);
    render::RenderSettings solid = turned;
    solid.look.solid = true;
    std::vector<double> depth, lit;
    for (int k = 0; k < kTrials; ++k) {
        const double alone = countingRate(flat);
        depth.push_back(countingRate(turned) / alone);
        const double flatPicture = pictureSeconds(flat);
        lit.push_back(flatPicture / pictureSeconds(solid));
    }
    std::sort(depth.begin(), depth.end());
    std::sort(lit.begin(), lit.end());
    std::printf("render lorenz 3d density 1 thread: ratio %.2f (of the flat row)\n", depth[kTrials / 2]);
    std::printf("render lorenz solid 1 thread: ratio %.2f (of the flat picture)\n", lit[kTrials / 2]);
}

// How long a long call goes on once its control is told to stop, in
// milliseconds: the call runs on a thread of its own, well under way (it
// would take hours), then is told.
double stopLatencyMs(const std::function<void(const render::Control&)>& call)
{
    const render::Control control;
    std::thread work([&] {
        try {
            call(control);
        } catch (const render::Stopped&) {
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto told = Clock::now();
    control.stop();
    work.join();
    return secondsSince(told) * 1e3;
}

}  // namespace

void printStopRows()
{
    const auto endless = [](const char* figure, render::Style style) {
        render::RenderSettings s = densitySettings(figure, 1024, 768, 1'000'000'000'000, 2);
        s.request.style = style;
        return s;
    };
    render::SearchRequest search{.figure = render::findFigure("Henon"), .seed = 3, .maxDraws = 1'000'000,
                                 .threads = 2};
    search.interest.minExponent = 100;  // no draw passes: the search goes on
    search.settingsFor = [&](const render::FigureChoice& choice) {
        render::RenderSettings s = densitySettings("Henon", 320, 240, 2'000'000, 1);
        s.request.choice = choice;
        return s;
    };
    struct Row {
        const char* name;
        std::function<void(const render::Control&)> call;
    };
    const Row rows[] = {
        {"counting", [&](const render::Control& c) { render::countPicture(endless("Henon", render::Style::Density), c); }},
        {"classic", [&](const render::Control& c) { render::renderClassic(endless("Lorenz", render::Style::Classic), c); }},
        {"diagram", [&](const render::Control& c) { render::renderClassic(endless("Bifurcation", render::Style::Classic), c); }},
        {"orbit", [&](const render::Control& c) {
             render::orbitStats(endless("Lorenz", render::Style::Density), {.steps = 1'000'000'000'000}, c);
         }},
        {"search", [&](const render::Control& c) { render::searchInteresting(search, c); }},
    };
    double worst = 0;
    std::string each;
    for (const Row& row : rows) {
        std::vector<double> times;
        for (int k = 0; k < kTrials; ++k)
            times.push_back(stopLatencyMs(row.call));
        std::sort(times.begin(), times.end());
        worst = std::max(worst, times[kTrials / 2]);
        char text[64];
        std::snprintf(text, sizeof text, "%s%s %.1f", each.empty() ? "" : ", ", row.name, times[kTrials / 2]);
        each += text;
    }
    std::printf("render stop after told ms: %.1f (the slowest median: %s)\n", worst, each.c_str());
}

void printRenderRows(const std::string& only)
{
    // With a name, only the rows whose name holds it (for profiling one).
    const auto wanted = [&only](const char* name) { return only.empty() || std::string(name).find(only) != std::string::npos; };
    if (wanted("henon"))
        printRatio<HenonMap>("henon", "Henon", 1024, 768, 200'000'000);
    for (const quillon::OrbitColour colour : {quillon::OrbitColour::Speed, quillon::OrbitColour::Angle})
        if (wanted("colour"))
            printColourRatio(colour);
    if (wanted("colour")) {
        std::vector<double> ratios;
        for (int k = 0; k < kTrials; ++k)
            ratios.push_back(bareFourRate<true>(100'000'000, 1024, 768) / bareFourRate<false>(100'000'000, 1024, 768));
        std::sort(ratios.begin(), ratios.end());
        std::printf("bare henon colour-by speed, 4 orbits: ratio %.2f (of its density loop)\n", ratios[kTrials / 2]);
    }
    if (wanted("lorenz"))
        printDepthRatios();
    if (wanted("henon"))
        printRatio<HenonMap>("henon", "Henon", 4096, 3072, 200'000'000);
    if (wanted("chaos game"))
        printRatio<SierpinskiMap>("chaos game", "Sierpi", 1024, 768, 100'000'000);
    if (wanted("hopalong"))
        printRatio<HopalongMap>("hopalong", "Hopalong", 1024, 768, 50'000'000);
    if (wanted("threeply"))
        printRatio<ThreeplyMap>("threeply", "Threeply", 1024, 768, 20'000'000);
    if (wanted("lorenz"))
        printRatio<LorenzXZMap>("lorenz", "Lorenz Orbits (XZ)", 1024, 768, 100'000'000);
    if (wanted("histogram"))
        printHistogramRows();
    if (!only.empty() && !wanted("threads"))
        return;

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The bare loop's speedup in the same trial is the limit: two cores of a
    // virtual machine may give well under twice one core, and vary from one
    // minute to the next.
    std::vector<std::array<double, 3>> speedups;
    for (int k = 0; k < kTrials; ++k) {
        const double one = countingRate(densitySettings("Henon", 4096, 3072, 1'000'000'000, 1));
        const double all = countingRate(densitySettings("Henon", 4096, 3072, 1'000'000'000, cores));
        const auto bare = [](uint64_t n) { return bareRate<HenonMap>(n, 4096, 3072); };
        const auto four = [](uint64_t n) { return bareFourRate<false>(n, 4096, 3072); };
        const double bareAll = bareThreadsRate(bare, 500'000'000, cores) / bare(500'000'000);
        const double fourAll = bareThreadsRate(four, 1'000'000'000, cores) / four(1'000'000'000);
        speedups.push_back({all / one, bareAll, fourAll});
    }
    std::sort(speedups.begin(), speedups.end(),
              [](const auto& p, const auto& q) { return p[0] / p[1] < q[0] / q[1]; });
    const auto [speedup, bareSpeedup, fourSpeedup] = speedups[kTrials / 2];
    std::printf("render henon threads speedup (%d threads): %.2f\n", cores, speedup);
    std::printf("bare henon threads speedup (%d threads): %.2f\n", cores, bareSpeedup);
    // Four orbits side by side already keep one core busy: what a second
    // thread adds to them is what the renderer's lanes can expect.
    std::printf("bare henon 4 orbits threads speedup (%d threads): %.2f\n", cores, fourSpeedup);
    std::printf("render henon threads speedup (%d threads): ratio %.2f (of the bare loop's), %.2f (of the 4 orbits')\n",
                cores, speedup / bareSpeedup, speedup / fourSpeedup);

    // A poster from the settings to the file, as the command draws it.
    const auto start = Clock::now();
    const render::RenderSettings s = densitySettings("Henon", 4096, 3072, 1'000'000'000, cores);
    const render::RenderResult result = render::render(s);
    const auto path = std::filesystem::temp_directory_path() / "quillon-bench-poster.png";
    render::writePng(path.string(), result.image, render::metadataOf(s, result.caption));
    const double seconds = secondsSince(start);
    std::printf("render henon 1e9 points 4096x3072 with png seconds: %.2f (%.0f kB)\n", seconds,
                std::filesystem::file_size(path) / 1024.0);
    std::filesystem::remove(path);
    printRetoneRows();
    printStopRows();
    printBandRows();
}

void printRetoneRows()
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const auto path = std::filesystem::temp_directory_path() / "quillon-bench-retone.png";

    // A poster's counts kept, and coloured again from the file with another
    // look: reading the counts, the colouring and the PNG, no counting.
    const auto counts = std::filesystem::temp_directory_path() / "quillon-bench-counts.exr";
    const auto keepStart = Clock::now();
    render::renderKeepingCounts(densitySettings("Henon", 4096, 3072, 100'000'000, cores), "", counts.string());
    std::printf("render henon 1e8 points 4096x3072 keeping counts seconds: %.2f (%.0f kB)\n",
                secondsSince(keepStart), std::filesystem::file_size(counts) / 1024.0);
    std::vector<double> retones;
    for (int k = 0; k < kTrials; ++k) {
        const auto retoneStart = Clock::now();
        const render::StoredCounts stored = render::readStoredCounts(counts.string());
        render::RenderSettings look = stored.settings;
        look.look.tone = render::ToneCurve::Flame;
        look.look.controls = render::ToneControls::defaultsFor(render::ToneCurve::Flame);
        look.look.palette = render::PaletteSetting::given("ocean");
        render::retoneToFile(stored, look, path.string());
        retones.push_back(secondsSince(retoneStart));
    }
    std::sort(retones.begin(), retones.end());
    std::printf("render retone 4096x3072 seconds: %.2f\n", retones[kTrials / 2]);
    std::filesystem::remove(path);
    std::filesystem::remove(counts);
}

void printMotionRows()
{
    // Frames a second of a moving 1280x720 density video, 1e7 points a frame,
    // every core counting; the frames as movingFrames hands them to ffmpeg.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    render::RenderSettings s = densitySettings("Henon", 1280, 720, 10'000'000, cores);
    s.look.depth = 8;
    struct Row {
        const char* name;
        render::Motion motion;
    };
    const Row rows[] = {
        {"morph", render::Motion{.morphs = {{"a", 1.2, 1.4}}}},
        {"zoom path", render::Motion{.zoomTo = render::View{.centerX = 0.63, .centerY = 0.19, .zoom = 300}}},
    };
    for (const Row& row : rows) {
        const render::VideoSettings video{.seconds = 1, .fps = 24, .motion = row.motion};
        uint64_t frames = 0;
        const auto start = Clock::now();
        render::movingFrames(s, video, [&](const std::vector<uint8_t>&) { ++frames; });
        std::printf("render henon %s 1280x720 1e7 points a frame (%d threads) frames/s: %.1f\n", row.name, cores,
                    static_cast<double>(frames) / secondsSince(start));
    }
}

void printBandRows()
{
    // A poster made in four bands against the same poster made whole: each
    // band runs every orbit again, so the aim is at most four countings of
    // the whole picture plus a tenth, for the scratch file and the tone.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const render::RenderSettings s = densitySettings("Henon", 4096, 3072, 300'000'000, cores);
    const auto path = std::filesystem::temp_directory_path() / "quillon-bench-bands.png";
    constexpr int kBands = 4;
    std::vector<double> counting, whole, banded;
    for (int k = 0; k < kTrials; ++k) {
        auto start = Clock::now();
        render::countPicture(s);
        counting.push_back(secondsSince(start));
        start = Clock::now();
        render::renderToFile(s, path.string());
        whole.push_back(secondsSince(start));
        start = Clock::now();
        render::renderInBands(s, path.string(), render::BandPlan{.bands = kBands, .rows = 3072 / kBands});
        banded.push_back(secondsSince(start));
    }
    for (auto* times : {&counting, &whole, &banded})
        std::sort(times->begin(), times->end());
    const double count = counting[kTrials / 2], made = whole[kTrials / 2], bands = banded[kTrials / 2];
    std::printf("render henon 3e8 points 4096x3072 counting seconds: %.2f\n", count);
    std::printf("render henon 3e8 points 4096x3072 whole poster seconds: %.2f\n", made);
    std::printf("render henon 3e8 points 4096x3072 in %d bands seconds: %.2f\n", kBands, bands);
    std::printf("render banded poster cost against bands x counting: %.2f\n", bands / (kBands * count));
    std::filesystem::remove(path);
}

}  // namespace quillon::bench
