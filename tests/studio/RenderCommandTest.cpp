// The command the export dialog shows: quillon-render, given it, reads back
// the very settings of the export, and writes the same file byte for byte.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "render/cli/Options.h"
#include "studio/model/RenderCommand.h"
#include "studio/model/StudioModel.h"
#include "support/InTempDirectory.h"

namespace quillon::studio {
namespace {

using namespace render;

// One studio export to replay through quillon-render: `edit` is applied to a fresh StudioModel,
// then width, height, points and supersampling go to pictureSettings. The name is only used in
// SCOPED_TRACE.
struct CommandCase {
    const char* name;
    std::function<void(StudioModel&)> edit;
    int width, height;
    uint64_t points;
    int supersampling;
};

// Each case moves a different group of settings the command line must carry: the defaults;
// parameters, seed and view; tone, controls, palette and background; colouring by speed on a
// figure whose name needs quoting; and the classic style. Only the third case uses supersampling
// 2.
const CommandCase kCases[] = {
    {"a figure at its defaults", [](StudioModel&) {}, 64, 48, 20'000, 1},
    {"parameters, seed and a view",
     [](StudioModel& m) {
         // The value has sixteen significant digits, so both the round trip and the byte
         // comparison depend on the command carrying it in full.
         m.setValue(0, 1.3712345678901234);
         m.setSeed(77);
         m.setView(View{0.25, -0.125, 3.5});
     },
     80, 60, 30'000, 1},
    {"a flame tone with its controls moved, white background",
     [](StudioModel& m) {
         m.setTone("flame");
         // The controls are copied first, so exposure and vibrancy are the only fields that differ
         // from the flame tone's own when they are set back as a whole.
         ToneControls c = m.settings().controls;
         c.exposure = 1.5;
         c.vibrancy = 0.25;
         m.setControls(c);
         m.setPalette("viridis");
         m.setBackground("#ffffff");
     },
     64, 64, 20'000, 2},
    {"coloured by speed, a label with a blank",
     [](StudioModel& m) {
         // The name holds blanks and brackets, so it must come back from the command line as one
         // word.
         m.setFigure(findFigure("Lorenz Orbits (XZ)"));
         m.setValue(2, 2.5);
         m.setColour(OrbitColour::Speed);
     },
     48, 64, 20'000, 1},
    {"the classic style", [](StudioModel& m) {
         m.setFigure(findFigure("Hopalong"));
         m.setStyle(Style::Classic);
     },
     64, 48, 20'000, 1},
};

// Builds the settings the studio would export for a case. It starts from a fresh model, so no
// case's edits leak into the next. `threads` is set after pictureSettings, so it overrides
// whatever the model chose.
RenderSettings exportOf(const CommandCase& c)
{
    StudioModel model;
    c.edit(model);
    RenderSettings s = model.pictureSettings(framingOfSize(c.width, c.height), c.points, c.supersampling);
    s.threads = 2;
    return s;
}

// The settings quillon-render takes from the arguments.
RenderSettings parsed(const std::vector<std::string>& arguments, std::string& output)
{
    // Runs the picture's arguments through quillon-render's own parser and planner, the same path
    // its main takes. The vector overload of CLI11's parse takes the arguments in reverse order,
    // hence `reversed`. A picture command must plan exactly one job, and `.at(0)` throws rather
    // than reads past an empty plan.
    Arguments a;
    auto app = commandLine(a);
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    app->parse(reversed);
    const Plan plan = planFor(a);
    EXPECT_EQ(plan.jobs.size(), 1u);
    output = plan.jobs.at(0).path;
    return plan.jobs.at(0).settings;
}

TEST(RenderCommand, QuillonRenderReadsBackTheExportsSettings)
{
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RenderSettings ours = exportOf(c);
        std::string output;
        // The command is built from the settings before readyForFile. The parsed result is then
        // compared with the readied settings, so quillon-render must arrive at the same readied
        // values on its own.
        const RenderSettings theirs = parsed(renderArguments(ours, "/tmp/out.png"), output);
        EXPECT_EQ(output, "/tmp/out.png");
        ours = readyForFile(ours);
        // What a picture keeps of its settings is all that makes it.
        EXPECT_EQ(metadataOf(theirs, "caption"), metadataOf(ours, "caption"));
        EXPECT_EQ(theirs.framing.frameWidth, ours.framing.frameWidth);
        EXPECT_EQ(theirs.framing.frameHeight, ours.framing.frameHeight);
        // The colour range is compared as well as the caption.
        EXPECT_EQ(theirs.colourRange, ours.colourRange);
    }
}

TEST(RenderCommand, ShellWordsComeBackAsGiven)
{
    // Each word holds something sh would otherwise split or interpret: blanks, brackets, `=`, `#`
    // and a single quote.
    const std::vector<std::string> words = {"--figure", "Lorenz Orbits (XZ)", "--param", "3rd parameter=2.5",
                                            "--background", "#102030", "-o", "it's here.png"};
    const std::string line = commandLineText(words);
    // `rfind` from position 0 is a starts-with test: the line must begin with the program's name
    // and a space.
    EXPECT_EQ(line.rfind("quillon-render ", 0), 0u);
    // The shell's own reading of the line, word by word.
    testing::InTempDirectory here;
    // The program name is cut off, but the space after it is kept. printf repeats its format for
    // each argument, so words.txt holds one word per line, exactly as sh split and unquoted the
    // line.
    std::ofstream("words.sh") << "printf '%s\\n'" << line.substr(std::string("quillon-render").size()) << "\n";
    // A non-zero result means sh failed or rejected the quoting, and nothing can be read back.
    ASSERT_EQ(std::system("sh words.sh > words.txt"), 0);
    std::ifstream in("words.txt");
    std::vector<std::string> back;
    for (std::string word; std::getline(in, word);)
        back.push_back(word);
    EXPECT_EQ(back, words);
}

// Reads the whole file as raw bytes. A missing or unreadable file gives an empty string, which is
// why each caller asserts non-empty before comparing.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RenderCommand, RunningTheCommandWritesTheExportByteForByte)
{
    testing::InTempDirectory here;
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const RenderSettings ours = exportOf(c);
        // The studio's side renders the readied settings in-process. The command is built from the
        // same unreadied settings, as in the first test.
        renderToFile(readyForFile(ours), "studio.png");
        const std::string line = commandLineText(renderArguments(ours, "command.png"));
        const std::string program = QUILLON_RENDER_PROGRAM;
        // QUILLON_RENDER_PROGRAM replaces the leading word `quillon-render`, so the binary under
        // test runs with exactly the quoted arguments, plus `-q`.
        ASSERT_EQ(std::system((program + line.substr(std::string("quillon-render").size()) + " -q").c_str()), 0)
            << line;
        const std::string made = bytesOf("command.png");
        // Without this check, two missing files would compare equal.
        ASSERT_FALSE(made.empty());
        // A plain boolean comparison keeps a failure from printing two binary files. The command
        // line is printed instead.
        EXPECT_TRUE(made == bytesOf("studio.png")) << line;
    }
}

// Videos: the command's plan is the export's, and quillon-render refuses
// what it cannot make in its own words.
struct VideoCase {
    // `fit` turns on fitting in the picture settings and clears their view before the arguments
    // are built. A null `refused` means the arguments must plan. Otherwise planning must throw a
    // UsageError whose message contains that text.
    const char* name;
    int width, height;
    bool fit;
    std::function<void(StudioModel&, VideoSettings&)> edit;
    const char* refused = nullptr;  // a part of quillon-render's refusal
};

// The first four cases must plan. The last three must be refused: a width of 63 ("even"), a morph
// of a parameter the figure lacks ("Prandtl"), and a zoom flight combined with fitting ("--fit").
const VideoCase kVideoCases[] = {
    {"a growing density video, its length and rate", 64, 48, false, [](StudioModel&, VideoSettings& v) {
         v.seconds = 0.25;
         v.fps = 12;
     }},
    {"a flight, eased, with the title", 64, 48, false,
     [](StudioModel& m, VideoSettings& v) {
         m.setView(View{0.1, 0.2, 1.5});
         v.seconds = 0.2;
         v.fps = 10;
         v.title = true;
         v.motion.zoomTo = View{0.6312345678901, 0.1875, 12.5};
         v.motion.ease = true;
     }},
    {"two parameters sliding, each frame fitted", 64, 48, true,
     [](StudioModel&, VideoSettings& v) {
         v.seconds = 0.3;
         v.fps = 10;
         // Each morph names a parameter and two values, so parameters "a" and "b" both slide over
         // the video.
         v.motion.morphs = {{"a", 1.3, 1.4}, {"b", 0.3, 0.25}};
         v.motion.fitFrames = true;
     }},
    {"the classic style", 64, 48, false, [](StudioModel& m, VideoSettings& v) {
         m.setStyle(Style::Classic);
         v.seconds = 0.2;
         v.fps = 10;
     }},
    {"odd sides", 63, 48, false, [](StudioModel&, VideoSettings&) {}, "even"},
    {"a morph of a parameter the figure lacks", 64, 48, false,
     [](StudioModel&, VideoSettings& v) { v.motion.morphs = {{"Prandtl", 1, 2}}; }, "Prandtl"},
    {"a flight and a fit", 64, 48, true, [](StudioModel&, VideoSettings& v) { v.motion.zoomTo = View{0, 0, 4}; },
     "--fit"},
};

TEST(RenderCommand, QuillonRenderPlansTheVideoExportAsAsked)
{
    for (const VideoCase& c : kVideoCases) {
        SCOPED_TRACE(c.name);
        StudioModel model;
        VideoSettings video;
        c.edit(model, video);
        RenderSettings ours = model.pictureSettings(framingOfSize(c.width, c.height), 20'000, 1);
        // With fit on and no view, the frame is decided by fitting rather than by the model's
        // view.
        if (c.fit) {
            ours.fit = true;
            ours.view.reset();
        }
        const std::vector<std::string> arguments = videoArguments(ours, video, "out.mp4");
        if (c.refused) {
            // planOfArguments must throw. If it returns, the case fails and shows the command that
            // slipped through. `continue` then skips the plan checks, which need a plan.
            try {
                planOfArguments(arguments);
                ADD_FAILURE() << "not refused: " << commandLineText(arguments);
            } catch (const UsageError& e) {
                EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
            }
            continue;
        }
        const Plan plan = planOfArguments(arguments);
        // A video plan carries `video`. Without it, the dereferences below would be invalid, hence
        // ASSERT rather than EXPECT.
        ASSERT_TRUE(plan.video.has_value());
        ASSERT_EQ(plan.jobs.size(), 1u);
        EXPECT_EQ(plan.jobs[0].path, "out.mp4");
        EXPECT_EQ(plan.video->seconds, video.seconds);
        EXPECT_EQ(plan.video->fps, video.fps);
        EXPECT_EQ(plan.video->title, video.title);
        EXPECT_EQ(plan.video->motion, video.motion);
        // The studio side is readied and its fit resolved before the captions are compared, so the
        // planned job must already hold a resolved fit.
        ours = readyForFile(ours);
        if (ours.fit)
            resolveFit(ours);
        EXPECT_EQ(videoMetadata(plan.jobs[0].settings, *plan.video, "caption"),
                  videoMetadata(ours, video, "caption"));
    }
}

TEST(RenderCommand, RunningTheVideoCommandWritesTheExportByteForByte)
{
    testing::InTempDirectory here;
    StudioModel model;
    model.setView(View{0.1, 0.2, 1.5});
    VideoSettings video;
    video.seconds = 0.2;
    video.fps = 10;
    video.motion.zoomTo = View{0.6, 0.18, 6};
    const std::vector<std::string> arguments =
        videoArguments(model.pictureSettings(framingOfSize(64, 48), 20'000, 1), video, "studio.mp4");
    // The studio's side plans the arguments and makes studio.mp4 in-process. The command runs the
    // same arguments with only the output path changed.
    const Plan plan = planOfArguments(arguments);
    makeVideo(plan.jobs.at(0).settings, *plan.video, plan.jobs.at(0).path);
    std::string line = commandLineText(arguments);
    // The 10 is the length of "studio.mp4". Only its first occurrence in the line is replaced.
    line.replace(line.find("studio.mp4"), 10, "command.mp4");
    const std::string program = QUILLON_RENDER_PROGRAM;
    ASSERT_EQ(std::system((program + line.substr(std::string("quillon-render").size()) + " -q").c_str()), 0)
        << line;
    const std::string made = bytesOf("command.mp4");
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(made == bytesOf("studio.mp4")) << line;
}

}  // namespace
}  // namespace quillon::studio
