// Settings drawn at random go through a picture's text and through the
// command line and come back as they were: the text they write again is the
// same, so a replay or the command makes the same file. The table's rows are
// what both walk.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <random>

#include "render/cli/Options.h"
#include "render/record/SettingsText.h"
#include "support/InTempDirectory.h"

namespace quillon::render {
namespace {

// Seeded by each test, so the same settings come out on every run. uniform_real_distribution never
// returns high.
class Draw {
public:
    explicit Draw(uint32_t seed) : random_(seed) {}
    double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    int whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return between(0, 1) < p; }
    template <typename T>
    const T& of(const std::vector<T>& items)
    {
        // items must not be empty, or the range would run from 0 to -1.
        return items[static_cast<size_t>(whole(0, static_cast<int>(items.size()) - 1))];
    }

private:
    std::mt19937 random_;
};

// Typed figures, kept in files named as the command line names them.
const char* const kTypedFigures[] = {
    "name: Typed Map\nparam: a = -1.4 from -2 to 2\nparam: b = 1.6 from 1 to 2\n"
    "x' = sin(a * y) + cos(a * x)\ny' = sin(b * x) + 0.7 * cos(b * y)\nstart: x = 0.1\nview: 0 0 5\n",
    "name: Typed Flow\nparam: c = 5.7 from 4 to 7\ndx/dt = -y - z\ndy/dt = x + 0.2 * y\n"
    "dz/dt = 0.2 + z * (x - c)\ndt: 0.02\nstart: x = 1, y = 1\nshow: x z\nview: fit\n",
};

// Files go in the current folder under the slug the command line looks for. This must run inside
// the test's temporary folder.
void writeTypedFigures()
{
    for (const char* text : kTypedFigures)
        std::ofstream(slug(typedFigure(text)->name) + ".qfig") << text;
}

// A figure with values near its defaults, given or drawn at random.
FigureChoice drawChoice(Draw& d)
{
    // About 15% take a typed figure. The rest take one of the built-in figures at indices 0 to 37.
    const RenderFigure& figure = d.chance(0.15) ? *typedFigure(kTypedFigures[d.whole(0, 1)])
                                                : renderFigures()[static_cast<size_t>(d.whole(0, 37))];
    // Of figures that can draw at random, 30% do so, and half of those draw from any figure.
    if (figure.can(Ability::RandomDraw) && d.chance(0.3))
        return drawRandom(d.chance(0.5) ? &figure : nullptr, static_cast<uint32_t>(d.whole(0, 0xFFFFFF)));
    std::vector<std::string> settings;
    for (const RenderParameter& p : figure.parameters) {
        // Values are 90-110% of the default, or one of the listed choices. roundTripText writes a
        // value that reads back exactly.
        const double value = p.choices.empty() ? p.defaultValue * d.between(0.9, 1.1) : d.of(p.choices);
        settings.push_back(p.label + "=" + roundTripText(value));
    }
    return chooseFigure(figure, settings);
}

// Settings as a command line can give them: the growing plan, no counts
// file, the colour range of the orbit.
RenderSettings drawSettings(Draw& d)
{
    RenderSettings s;
    Request& r = s.request;
    r.choice = drawChoice(d);
    // A random draw brings its own seed, so the seed written agrees with the values drawn.
    r.seed = r.choice.randomSeed.value_or(static_cast<uint32_t>(d.whole(0, 0xFFFFFF)));
    r.framing = {.frameWidth = d.whole(200, 1600), .frameHeight = d.whole(200, 1200)};
    r.framing.width = d.whole(16, 96);
    r.framing.height = d.whole(16, 96);
    // With a scale, the size follows the frame: 800×600 at 0.1 gives 80×60.
    if (d.chance(0.3)) {
        r.scale = d.of(std::vector<double>{0.05, 0.1});
        r.framing.width = static_cast<int>(std::round(r.framing.frameWidth * r.scale));
        r.framing.height = static_cast<int>(std::round(r.framing.frameHeight * r.scale));
    }
    if (d.chance(0.5)) {
        // Half get a view: the window view of the figure's plane, zoomed 0.5 to 40 times and moved
        // sideways.
        View v = windowView(planeOf(r.choice, r.framing), r.framing);
        v.zoom = d.between(0.5, 40);
        v.centerX += d.between(-0.1, 0.1);
        r.view = v;
    }
    // Classic is chosen only for 30%, and never for a figure that cannot draw it.
    r.style = d.chance(0.7) || r.choice.figure->cannot(Ability::Classic) ? Style::Density : Style::Classic;
    const bool density = r.style == Style::Density;
    r.points = static_cast<uint64_t>(d.whole(1000, 50'000));
    if (r.choice.figure->can(Ability::Passes) && d.chance(0.2)) {
        r.passes = static_cast<uint64_t>(d.whole(1, 3));
        // Passes replace the points drawn above by the count the passes imply.
        r.points = pointsOfPasses(r.choice, *r.passes);
    }
    Look& l = s.look;
    if (density) {
        r.supersampling = d.whole(1, 3);
        l.tone = d.of(std::vector<ToneCurve>{ToneCurve::Log, ToneCurve::Equalized, ToneCurve::Flame});
        l.controls = ToneControls::defaultsFor(l.tone);
        for (const ToneControlRow& c : toneControlRows())
            if (d.chance(0.3))
                l.controls.*c.member = d.between(std::max(c.low, -2.0), std::min(c.high, 3.0));
        std::vector<OrbitColour> colours;
        for (const OrbitColour c : {OrbitColour::None, OrbitColour::Speed, OrbitColour::Angle, OrbitColour::Turn,
                                    OrbitColour::Map, OrbitColour::Age}) {
            // checkColourFor throws UsageError for colours the figure cannot take, so only
            // accepted ones are drawn from.
            try {
                checkColourFor(r.choice, c);
                colours.push_back(c);
            } catch (const UsageError&) {
            }
        }
        l.colour = d.of(colours);
        // dusk.txt is the palette file the first test writes before drawing.
        l.palette = d.chance(0.2) ? PaletteSetting::given("dusk.txt") : PaletteSetting::given(d.of(Palette::names()));
        l.depth = d.chance(0.3) ? 16 : 8;
        if (r.choice.figure->can(Ability::Depth) && d.chance(0.6)) {
            Camera camera{.yaw = d.between(-180, 180), .pitch = d.between(-90, 90)};
            if (d.chance(0.3))
                camera.roll = d.between(-30, 30);
            if (d.chance(0.3))
                camera.perspective = d.between(0.6, 5);
            r.camera = camera;
            r.stereo = d.of(std::vector<Stereo>{Stereo::None, Stereo::None, Stereo::Anaglyph, Stereo::Pair});
            l.depthCue = d.of(std::vector<DepthCue>{DepthCue::None, DepthCue::Fog, DepthCue::Colour});
            if (l.depthCue == DepthCue::Colour)
                l.colour = OrbitColour::None;
            l.solid = d.chance(0.4);
            if (d.chance(0.5))
                l.light = {.yaw = d.between(-90, 90), .pitch = d.between(0, 80)};
        }
    }
    l.background = ColourSetting::of(d.chance(0.5) ? d.of(std::vector<std::string>{"white", "Navy", "#102030"})
                                                    : "#000000");
    s.run.threads = 1;
    return s;
}

// The settings quillon-render makes of a job's command line.
Plan planOfCommand(const Job& job)
{
    Arguments a;
    const auto app = commandLine(a);
    const std::vector<std::string> words = argumentsOf(job);
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    app->parse(reversed);
    return planFor(a);
}

// 120 draws from seed 27. Each is resolved first, so both round trips start from settings already
// settled.
TEST(SettingsTable, RandomSettingsComeBackThroughPictureTextAndTheCommandLine)
{
    testing::InTempDirectory here;
    // The palette file drawSettings may name as dusk.txt.
    std::ofstream("dusk.txt") << "# dusk\n0 #0b1030\n0.4 180 40 90\n1 #ffe8c0\n";
    writeTypedFigures();
    Draw d(27);
    for (int k = 0; k < 120; ++k) {
        RenderSettings s = drawSettings(d);
        resolveSettings(s);
        const std::string caption = captionOf(s.request.choice);
        const TextChunks text = metadataOf(s, caption);
        // The command line is traced, so a failing draw can be run again by hand.
        SCOPED_TRACE(commandLineText(argumentsOf(PictureJob{.settings = s, .path = "p.png"})));

        // The picture's text: read back, it writes the same text again.
        const RenderSettings back = settingsFrom(text);
        EXPECT_EQ(metadataOf(back, caption), text);
        EXPECT_EQ(back.look.palette, s.look.palette);

        // The command line: the same text, so the same file.
        const Plan plan = planOfCommand(PictureJob{.settings = s, .path = "p.png"});
        ASSERT_EQ(plan.jobs.size(), 1u);
        const auto& job = std::get<PictureJob>(plan.jobs[0]);
        EXPECT_EQ(job.path, "p.png");
        EXPECT_EQ(metadataOf(job.settings, caption), text);
    }
}

// 40 draws from seed 7. Only the Lorenz draws turn the camera, and a turntable drops any zoom
// target.
TEST(SettingsTable, VideoSettingsComeBackThroughTheirTagAndTheCommandLine)
{
    testing::InTempDirectory here;
    Draw d(7);
    for (int k = 0; k < 40; ++k) {
        RenderSettings s;
        const bool turned = d.chance(0.3);
        s.request.choice = chooseFigure(turned ? "Lorenz Orbits (XY)" : d.chance(0.5) ? "Henon" : "Hopalong", {});
        s.request.framing = {.width = 2 * d.whole(8, 40), .height = 2 * d.whole(8, 30)};
        s.request.style = d.chance(0.5) ? Style::Density : Style::Classic;
        s.request.points = 20'000;
        VideoSettings v;
        v.seconds = d.of(std::vector<double>{0.5, 1, 2.25});
        v.fps = d.of(std::vector<double>{10, 24, 30});
        v.title = d.chance(0.5);
        if (d.chance(0.4))
            v.motion.zoomTo = View{d.between(-0.5, 0.5), d.between(-0.2, 0.2), d.between(2, 20)};
        else if (turned)
            v.motion.morphs = {{"pitch", d.between(-30, 0), d.between(0, 30)}};
        else if (d.chance(0.6))
            v.motion.morphs = {{"a", d.between(0.3, 0.5), d.between(0.6, 0.8)}};
        if (turned) {
            s.request.style = Style::Density;
            s.request.camera = Camera{.yaw = d.between(0, 90), .pitch = 10};
            v.motion.turntable = d.chance(0.5);
            if (v.motion.turntable)
                v.motion.zoomTo.reset();
        }
        // Easing is set only when something moves.
        v.motion.ease = v.motion.moving() && d.chance(0.5);
        if (!v.motion.morphs.empty() && d.chance(0.5)) {
            // Fitting each frame is drawn only with morphs, and it turns on fit for the settings
            // as well.
            v.motion.fitFrames = true;
            s.request.fit = true;
        }
        resolveSettings(s);
        const VideoJob job{.settings = s, .video = v, .path = "v.mp4"};
        SCOPED_TRACE(commandLineText(argumentsOf(job)));

        const TextChunks text = videoMetadata(s, v, "caption");
        const auto back = videoSettingsFrom(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(videoMetadata(settingsFrom(text), *back, "caption"), text);

        const Plan plan = planOfCommand(job);
        ASSERT_EQ(plan.jobs.size(), 1u);
        const auto& made = std::get<VideoJob>(plan.jobs[0]);
        EXPECT_EQ(made.path, "v.mp4");
        EXPECT_EQ(videoMetadata(made.settings, made.video, "caption"), text);
    }
}

// Every row that has options shows them in --help, in the rows' order, and
// every key a row writes is read back by a row.
TEST(SettingsTable, EveryOptionIsInTheHelpAndEveryKeyIsRead)
{
    Arguments a;
    const std::string help = commandLine(a)->help();
    size_t at = 0;
    for (const PictureRow& row : pictureRows())
        for (const OptionEntry& entry : row.options) {
            // The search starts where the last row's option was found, so the help must keep the
            // rows' order. A match followed by neither a space nor a comma is the start of a
            // longer name and is skipped.
            size_t found = help.find(entry.longName(), at);
            while (found != std::string::npos && help[found + entry.longName().size()] != ' ' &&
                   help[found + entry.longName().size()] != ',')
                found = help.find(entry.longName(), found + 1);
            ASSERT_NE(found, std::string::npos) << entry.longName() << " is not in --help after its row before";
            at = found;
        }
    // A row writes a key only if it also reads it, and the reverse.
    for (const PictureRow& row : pictureRows())
        EXPECT_EQ(row.toText == nullptr, row.fromText == nullptr) << row.name;
}

}  // namespace
}  // namespace quillon::render
