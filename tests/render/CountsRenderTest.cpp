/*
 * Checks the renders that keep a counts file beside the picture: continuing from kept counts,
 * retoning kept counts, and refusing kept counts whose text does not fit them. Each test compares
 * whole files byte for byte against a single fresh render of the same settings. Settings come from
 * two helpers. henon builds a small supersampled density render of Hénon. turnedLorenz resolves a
 * camera and a fitted view once, so runs of any length frame the figure alike. The flow is
 * renderKeepingCounts, then readStoredCounts, then continueToFile or retoneToFile; the settings
 * stored in the file carry the request forward.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "render/engine/CountsRender.h"
#include "render/image/UsageError.h"
#include "support/InTempDirectory.h"

namespace quillon::render {
namespace {

using testing::bytesOf;
using testing::saveBytes;

constexpr uint64_t kOrbit = uint64_t{1} << 20;  // one orbit of the growing plan

// 96x72 with supersampling 2 counts on a 192x144 grid, the size the size.exr refusal below quotes.
RenderSettings henon(uint64_t points, int threads, OrbitColour colour = OrbitColour::None)
{
    RenderSettings s;
    s.request.choice = chooseFigure("Henon", {});
    s.request.framing = {.width = 96, .height = 72};
    s.request.supersampling = 2;
    s.request.style = Style::Density;
    s.request.points = points;
    s.run.threads = threads;
    s.look.colour = colour;
    if (colour != OrbitColour::None)
        s.look.palette = PaletteSetting::given("ocean");
    resolveColourRange(s);
    return s;
}

// The Lorenz figure turned and fitted, with a depth look; its camera and
// view are found once, so that runs of any points see it alike.
RenderSettings turnedLorenz(uint64_t points, int threads, DepthCue cue, bool solid)
{
    // The static initializer resolves camera and fit once from kOrbit points. Each call then
    // copies it and changes only points, threads and depth look, so the framing never depends on
    // the point count being tested.
    static const RenderSettings framed = [] {
        RenderSettings s;
        s.request.choice = chooseFigure("Lorenz Orbits (XZ)", {});
        s.request.framing = {.width = 64, .height = 48};
        s.request.supersampling = 2;
        s.request.style = Style::Density;
        s.request.points = kOrbit;
        s.request.camera = Camera{.yaw = 60, .pitch = 20};
        s.request.fit = true;
        resolveSettings(s);
        return s;
    }();
    RenderSettings s = framed;
    s.request.points = points;
    s.run.threads = threads;
    s.look.depthCue = cue;
    s.look.solid = solid;
    return s;
}

// Counting on from kept counts gives the bytes of one run of all the points,
// in the counts file and in the picture, whichever threads count either run.
TEST(CountsRender, ContinuingEqualsOneRun)
{
    testing::InTempDirectory dir;
    struct Row {
        OrbitColour colour;
        uint64_t first, more;
        int firstThreads, moreThreads;
    };
    // The splits fall around orbit edges: 3 or 17 points past one, ending exactly on one, or 4000
    // points into the first. Threads differ between the two halves.
    const Row rows[] = {
        {OrbitColour::None, kOrbit + 3, 5000, 1, 2},
        {OrbitColour::None, 4000, kOrbit + 4000, 2, 1},  // the first orbit left unfinished
        {OrbitColour::Angle, kOrbit, kOrbit + 17, 2, 2},
        {OrbitColour::Speed, kOrbit + 1000, 30000, 1, 1},
        {OrbitColour::Age, 2 * kOrbit + 5, 3 * kOrbit, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " + " + std::to_string(row.more) + " by " +
                     (row.colour == OrbitColour::None ? "density" : orbitColourName(row.colour)));
        const RenderSettings whole = henon(row.first + row.more, 2, row.colour);
        renderKeepingCounts(whole, "whole.png", "whole.exr");

        // An empty picture path; only the kept counts file matters for this first part.
        renderKeepingCounts(henon(row.first, row.firstThreads, row.colour), "", "kept.exr");
        StoredCounts stored = readStoredCounts("kept.exr");
        ASSERT_EQ(stored.settings.request.points, row.first);
        // Continues from the settings stored in the file, changing only the thread count.
        RenderSettings on = stored.settings;
        on.run.threads = row.moreThreads;
        // stored is moved in; it is not read again after this call.
        const RenderResult result = continueToFile(std::move(stored), on, row.more, "kept.png");
        EXPECT_EQ(result.points, row.first + row.more);
        EXPECT_EQ(readStoredCounts("kept.exr").settings.request.points, row.first + row.more);
        // Both the rewritten counts file and the picture must equal the single run byte for byte.
        EXPECT_TRUE(bytesOf("kept.exr") == bytesOf("whole.exr"));
        EXPECT_TRUE(bytesOf("kept.png") == bytesOf("whole.png"));
    }
}

// A picture coloured again from kept counts is the picture a fresh render of
// that look draws, byte for byte; its text is the fresh one's and names the file.
TEST(CountsRender, RetoneEqualsFreshRender)
{
    testing::InTempDirectory dir;
    struct Row {
        OrbitColour colour;
        const char* tone;
        const char* palette;
        const char* background;
        int depth;
        double exposure;
    };
    const Row rows[] = {
        {OrbitColour::None, "log", "ember", "#000000", 8, 0},
        {OrbitColour::None, "eq", "ocean", "white", 16, 0},
        {OrbitColour::None, "flame", "ember", "#203040", 8, 1.5},
        {OrbitColour::Angle, "flame", "violet", "#000000", 16, -1},
        {OrbitColour::Speed, "log", "ember", "#102030", 8, 0.5},
        {OrbitColour::Turn, "eq", "ocean", "black", 8, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.tone) + " " + row.palette);
        // Counted once with two threads; only the look changes between retoning and the fresh
        // render.
        renderKeepingCounts(henon(kOrbit + 777, 2, row.colour), "", "counts.exr");
        const StoredCounts stored = readStoredCounts("counts.exr");

        RenderSettings look = henon(kOrbit + 777, 1, row.colour);
        look.look.tone = *toneCurveNamed(row.tone);
        look.look.controls = ToneControls::defaultsFor(*toneCurveNamed(row.tone));
        look.look.controls.exposure = row.exposure;
        look.look.palette = PaletteSetting::given(row.palette);
        look.look.background = ColourSetting::of(row.background);
        look.look.depth = row.depth;
        // Only the look fields are taken from the fresh settings, so the request itself comes from
        // the file.
        RenderSettings retoned = stored.settings;
        retoned.look.tone = look.look.tone;
        retoned.look.controls = look.look.controls;
        retoned.look.palette = look.look.palette;
        retoned.look.background = look.look.background;
        retoned.look.depth = look.look.depth;
        retoneToFile(stored, retoned, "retoned.png");

        const RenderResult fresh = render(look);
        TextChunks text = metadataOf(look, fresh.caption);
        // The fresh picture gets the same extra text entry retoning adds, naming the counts file,
        // so that the bytes can match.
        text.emplace_back("quillon:counts-file", "counts.exr");
        writePng("fresh.png", fresh.image, text);
        EXPECT_TRUE(bytesOf("retoned.png") == bytesOf("fresh.png"));
    }
}

// Counting on counts every depth grid the file holds, whatever the look it
// draws with: the grids of one run of all the points.
TEST(CountsRender, CountingOnKeepsTheDepthGrids)
{
    testing::InTempDirectory dir;
    struct Row {
        uint64_t first, more;
        DepthCue onCue;  // the look counting on draws with
        bool onSolid;
    };
    const Row rows[] = {
        {kOrbit + 3, 5000, DepthCue::Colour, true},
        {4000, kOrbit, DepthCue::None, false},  // the first orbit left unfinished; no grid shown
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " + " + std::to_string(row.more));
        // Both runs count with fog and solid, so the kept file holds depth grids. Counting on then
        // uses a different look, down to no depth cue at all in the second row.
        renderKeepingCounts(turnedLorenz(row.first + row.more, 2, DepthCue::Fog, true), "", "whole.exr");
        renderKeepingCounts(turnedLorenz(row.first, 1, DepthCue::Fog, true), "", "kept.exr");
        StoredCounts stored = readStoredCounts("kept.exr");
        RenderSettings on = stored.settings;
        on.look.depthCue = row.onCue;
        on.look.solid = row.onSolid;
        continueToFile(std::move(stored), on, row.more, "on.png");
        const CountsFileData whole = readCountsFile("whole.exr");
        const CountsFileData kept = readCountsFile("kept.exr");
        EXPECT_TRUE(kept.counts == whole.counts);
        // The grids must be present as well as equal, so an empty pair on both sides cannot pass.
        EXPECT_FALSE(kept.nearnessSums.empty() || kept.nearest.empty());
        EXPECT_TRUE(kept.nearnessSums == whole.nearnessSums);
        EXPECT_TRUE(kept.nearest == whole.nearest);
        // The continued picture must match a fresh render drawn with the look used for counting
        // on.
        renderToFile(turnedLorenz(row.first + row.more, 1, row.onCue, row.onSolid), "whole.png");
        EXPECT_TRUE(bytesOf("on.png") == bytesOf("whole.png"));
    }
}

// Counts files whose text does not make sense, or does not fit their grid,
// are refused with one line naming the file, before colouring or counting.
TEST(CountsRender, RefusesCountsThatDoNotFitTheirText)
{
    testing::InTempDirectory dir;
    // Colouring by age keeps value sums, which the colour.exr and sum.exr rows rely on.
    renderKeepingCounts(henon(5000, 1, OrbitColour::Age), "", "good.exr");
    const CountsFileData good = readCountsFile("good.exr");
    const auto with = [&](auto change) {
        CountsFileData data = good;
        change(data);
        return data;
    };
    const auto setText = [](CountsFileData& data, const std::string& key, const std::string& value) {
        for (auto& entry : data.text)
            if (entry.first == key)
                entry.second = value;
    };
    const auto dropText = [](CountsFileData& data, const std::string& key) {
        std::erase_if(data.text, [&](const auto& entry) { return entry.first == key; });
    };
    struct Row {
        const char* path;
        CountsFileData data;
        const char* reason;
    };
    const Row rows[] = {
        {"no-figure.exr", with([&](auto& d) { dropText(d, "quillon:figure"); }), "no quillon:figure"},
        {"no-caption.exr", with([&](auto& d) { dropText(d, "quillon:caption"); }), "lacks quillon:caption"},
        {"figure.exr", with([&](auto& d) { setText(d, "quillon:figure", "Nothing"); }), "\"Nothing\" is unknown"},
        {"seed.exr", with([&](auto& d) { setText(d, "quillon:seed", "-4"); }), "its text's quillon:seed"},
        {"points.exr", with([&](auto& d) { setText(d, "quillon:points", "1e30"); }), "quillon:points"},
        {"aa.exr", with([&](auto& d) { setText(d, "quillon:aa", "9"); }), "quillon:aa"},
        {"classic.exr", with([&](auto& d) { setText(d, "quillon:style", "classic"); }), "classic picture"},
        {"size.exr", with([&](auto& d) { setText(d, "quillon:size", "96x73"); }),
         "a grid of 192x144 does not fit its text: 96x73 with --aa 2 counts 192x146"},
        {"colour.exr", with([&](auto& d) { setText(d, "quillon:colour-by", "angle"); }),
         "its sums do not fit its colour by angle: it holds value sums"},
        {"no-colour.exr", with([&](auto& d) { dropText(d, "quillon:colour-by"); }),
         "do not fit its colour by density"},
        {"flat-depth.exr", with([&](auto& d) { d.nearest.assign(d.counts.size(), 1); }),
         "it holds depth grids, but its text sees the figure through no camera"},
        {"sum.exr", with([&](auto& d) {
             // Finds the first lit pixel; a 5000-point render always lights at least one. Its sum
             // is set to count × 65535 + 1, one more than the most its count allows.
             const size_t k = static_cast<size_t>(std::find_if(d.counts.begin(), d.counts.end(),
                                                               [](uint32_t c) { return c > 0; }) - d.counts.begin());
             d.valueSums[k] = uint64_t{d.counts[k]} * 65535 + 1;
         }),
         "damaged: the value sum of pixel"},
    };
    for (const Row& row : rows) {
        // Each file is well-formed as counts, so writing succeeds; only readStoredCounts, checking
        // the text against the grids, refuses it.
        writeCountsFile(row.path, row.data);
        try {
            readStoredCounts(row.path);
            ADD_FAILURE() << row.path << " was read";
        } catch (const UsageError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(std::string(row.path) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(row.reason), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }

    // The fixed plan's orbits depend on the points of the whole picture.
    RenderSettings fixed = henon(5000, 1);
    // With the fixed plan, orbits are laid out from the whole picture's point count, so counting
    // on cannot reproduce them.
    fixed.request.plan = kFixedPlan;
    renderKeepingCounts(fixed, "", "fixed.exr");
    StoredCounts stored = readStoredCounts("fixed.exr");
    const RenderSettings settings = stored.settings;
    EXPECT_THROW(continueToFile(std::move(stored), settings, 100, ""), UsageError);
    // The refusal leaves the kept file untouched, still recording 5000 points.
    EXPECT_EQ(readStoredCounts("fixed.exr").settings.request.points, 5000u);
}

}  // namespace
}  // namespace quillon::render
