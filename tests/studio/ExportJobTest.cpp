// The studio's exports as jobs: the command each shows makes the same file
// byte for byte, its words come back from the shell as given, and a job the
// renderer cannot make is refused in the renderer's own words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "render/jobs/Job.h"
#include "render/record/SettingsText.h"
#include "studio/model/ExportFraming.h"
#include "studio/model/StudioModel.h"
#include "support/InTempDirectory.h"

namespace quillon::studio {
namespace {

using namespace render;

// Reads the whole file in binary mode; a missing file gives an empty string, which the callers
// check with ASSERT_FALSE(made.empty()).
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs quillon-render on the job's command line with its file renamed.
void runCommand(const Job& job, const std::string& from, const std::string& to)
{
    // Every word equal to from is replaced, so the command writes to a second file while the job's
    // own file stays for comparison.
    std::vector<std::string> words = argumentsOf(job);
    for (std::string& word : words)
        if (word == from)
            word = to;
    const std::string line = commandLineText(words);
    const std::string program = QUILLON_RENDER_PROGRAM;
    // The line begins with quillon-render. That prefix is cut off and QUILLON_RENDER_PROGRAM is
    // put in its place, with -q appended. ASSERT_EQ returns only from this function, so a failed
    // command leaves the caller to find an empty or missing output file.
    ASSERT_EQ(std::system((program + line.substr(std::string("quillon-render").size()) + " -q").c_str()), 0) << line;
}

// edit changes a freshly made model; the sides, points and supersampling go to exportSettings.
struct PictureCase {
    const char* name;
    std::function<void(StudioModel&)> edit;
    int width, height;
    uint64_t points;
    int supersampling;
};

// Each case edits a fresh model, runs the export job in process to studio.png, then runs the shown
// command to command.png, and the two files must be identical.
TEST(ExportJob, TheCommandShownMakesThePictureByteForByte)
{
    const PictureCase cases[] = {
        {"a figure at its defaults", [](StudioModel&) {}, 64, 48, 20'000, 1},
        {"parameters, seed and a view",
         [](StudioModel& m) {
             // A value with many significant digits requires the command line to carry the
             // parameter without losing any of them, or the bytes would differ.
             m.setValue(0, 1.3712345678901234);
             m.setSeed(77);
             m.setView(View{0.25, -0.125, 3.5});
         },
         80, 60, 30'000, 1},
        {"a flame tone with its controls moved, white background",
         [](StudioModel& m) {
             m.setTone("flame");
             // The controls are read after setTone, changed in two fields and written back, so the
             // others keep what setTone left.
             ToneControls c = m.settings().look.controls;
             c.exposure = 1.5;
             c.vibrancy = 0.25;
             m.setControls(c);
             m.setPalette("viridis");
             m.setBackground("#ffffff");
         },
         64, 64, 20'000, 2},
        {"coloured by speed in the default palette, a label with a blank",
         [](StudioModel& m) {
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
        {"a figure turned by a drag, in perspective, fog and solid, its middle found by the preview",
         [](StudioModel& m) {
             m.setFigure(findFigure("Rossler"));
             m.turnBy(35, -20);
             m.setCamera(Camera{.yaw = 35, .pitch = -20, .roll = 10, .perspective = 4});
             // findPivot runs after turnBy and setCamera, so it sees the camera as last set.
             m.findPivot();
             m.setDepthCue(DepthCue::Fog);
             m.setSolid(true);
             m.setLight({.yaw = 20, .pitch = 50});
         },
         64, 48, 30'000, 1},
    };
    testing::InTempDirectory here;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioModel model;
        c.edit(model);
        // The preview and the export share one framing.
        const Framing framing = framingOfSize(c.width, c.height);
        const PictureJob job{.settings = exportSettings(model, framing, framing, c.points, c.supersampling),
                             .path = "studio.png"};
        // A figure seen in depth says how it is turned.
        const std::string line = commandLineText(argumentsOf(job));
        // --camera must be in the command exactly when the model holds a camera.
        EXPECT_EQ(line.find("--camera") != std::string::npos, model.settings().request.camera.has_value()) << line;
        QuietSink sink;
        // The in-process job writes studio.png first; the command then writes command.png. Both
        // files are overwritten by each case.
        runJob(job, Control(), sink);
        runCommand(job, "studio.png", "command.png");
        const std::string made = bytesOf("command.png");
        ASSERT_FALSE(made.empty());
        // Comparing with == inside EXPECT_TRUE makes a mismatch print the command line and not the
        // file bytes.
        EXPECT_TRUE(made == bytesOf("studio.png")) << commandLineText(argumentsOf(job));
    }
}

TEST(ExportJob, ShellWordsComeBackAsGiven)
{
    const std::vector<std::string> words = {"--figure", "Lorenz Orbits (XZ)", "--param", "3rd parameter=2.5",
                                            "--background", "#102030", "-o", "it's here.png"};
    const std::string line = commandLineText(words);
    // rfind at position 0 returning 0 means the line starts with the program name and a blank.
    EXPECT_EQ(line.rfind("quillon-render ", 0), 0u);
    // The shell's own reading of the line, word by word.
    testing::InTempDirectory here;
    // The script gives every word after the program name to printf '%s\n', which prints each
    // argument the shell produced on its own line. Words with blanks, parentheses, a # and an
    // apostrophe must all come back unchanged.
    std::ofstream("words.sh") << "printf '%s\\n'" << line.substr(std::string("quillon-render").size()) << "\n";
    ASSERT_EQ(std::system("sh words.sh > words.txt"), 0);
    std::ifstream in("words.txt");
    std::vector<std::string> back;
    // Reading back line by line works only because no word here holds a line break.
    for (std::string word; std::getline(in, word);)
        back.push_back(word);
    EXPECT_EQ(back, words);
}

struct VideoCase {
    const char* name;
    int width, height;
    bool fit;
    std::function<void(StudioModel&, VideoSettings&)> edit;
    // When refused is set, the job must throw and nothing is compared.
    const char* refused = nullptr;  // a part of the renderer's refusal
};

TEST(ExportJob, TheVideoCommandShownMakesTheVideoOrIsRefusedAlike)
{
    const VideoCase cases[] = {
        {"a flight, eased, with the title", 64, 48, false,
         [](StudioModel& m, VideoSettings& v) {
             m.setView(View{0.1, 0.2, 1.5});
             v.seconds = 0.2;
             v.fps = 10;
             v.title = true;
             // A target with many digits requires the command to carry the view to full precision
             // for the files to match.
             v.motion.zoomTo = View{0.6312345678901, 0.1875, 12.5};
             v.motion.ease = true;
         }},
        {"two parameters sliding, each frame fitted", 64, 48, true,
         [](StudioModel&, VideoSettings& v) {
             v.seconds = 0.3;
             v.fps = 10;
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
    };
    testing::InTempDirectory here;
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioModel model;
        VideoSettings video;
        c.edit(model, video);
        // pictureSettings is used here, so the video takes the model's own framing at the given
        // size.
        VideoJob job{.settings = model.pictureSettings(framingOfSize(c.width, c.height), 20'000, 1),
                     .video = video,
                     .path = "studio.mp4"};
        // Fitting is turned on and the view dropped, so the frames are fitted instead of framed by
        // a fixed view.
        if (c.fit) {
            job.settings.request.fit = true;
            job.settings.request.view.reset();
        }
        QuietSink sink;
        // runJob must throw a UsageError whose text contains the fragment; reaching the next line
        // records a failure that shows the command that should have been refused.
        if (c.refused) {
            try {
                runJob(job, Control(), sink);
                ADD_FAILURE() << "not refused: " << commandLineText(argumentsOf(job));
            } catch (const UsageError& e) {
                EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
            }
            continue;
        }
        runJob(job, Control(), sink);
        // As for pictures, the command writes a second file, which must equal the job's byte for
        // byte.
        runCommand(job, "studio.mp4", "command.mp4");
        const std::string made = bytesOf("command.mp4");
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == bytesOf("studio.mp4")) << commandLineText(argumentsOf(job));
    }
}

}  // namespace
}  // namespace quillon::studio
