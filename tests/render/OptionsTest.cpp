// The command line's rules: argument vectors parsed by the program's own option
// table, and the settings, files, videos, orbit modes and one-line refusals
// they make before anything is drawn.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/cli/Options.h"
#include "render/record/OptionValues.h"
#include "render/kinds/FigureChoice.h"
#include "render/image/UsageError.h"

namespace quillon::render {
namespace {

namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// The Henon caption exactly as the caption file holds it, so rows can give it to --caption and
// expect the same text as the file's second line.
const char* const kHenon = "Henon      a = 1.4   b = 0.3";
// The one refusal shared by every row that names two sources for the figure; it lists --replay
// with the others.
const char* const kOneSource = "give one of --figure, --caption, --from, --random and --replay";

// Each test stands in a folder of its own holding a caption file of two
// captions (five lines, as the program writes them), a folder "pics", and an
// "ffmpeg" the videos' check finds on the PATH.
class Options : public ::testing::Test {
protected:
    // Each test moves into a fresh temporary folder so that relative names in the rows
    // ("captions.txt", "pics", "missing/h.png") resolve there; the old working directory is saved
    // first so TearDown can return to it.
    void SetUp() override
    {
        previous_ = fs::current_path();
        // mkdtemp fills in the trailing XXXXXX in place, so it needs the string's own writable
        // buffer; a null result stops this test's setup through ASSERT_NE.
        std::string name = (fs::temp_directory_path() / "quillon-options-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
        fs::current_path(folder_);
        // Binary mode keeps the CRLF endings as written. The file holds an empty line, the Henon
        // caption, an empty line, the Lozi caption and an empty line, which is why a row expects
        // "it has 5" lines.
        std::ofstream("captions.txt", std::ios::binary)
            << "\r\n" << kHenon << "\r\n\r\nLozi      a = 1.7   b = 0.5\r\n\r\n";
        // "pics" gives rows an existing folder to write into, and to name as -o so the refusal
        // "names a folder, not a file" can be checked.
        fs::create_directories("pics");
        fs::create_directories("bin");
        std::ofstream("bin/ffmpeg") << "#!/bin/sh\n";
        ::chmod("bin/ffmpeg", 0755);
        // The previous PATH is kept, as "" if it was unset, and PATH is replaced by the test's bin
        // folder alone.
        const char* path = std::getenv("PATH");
        path_ = path ? path : "";
        ::setenv("PATH", (folder_ / "bin").c_str(), 1);
    }
    // PATH and the working directory are restored before the folder is removed, so nothing still
    // runs inside the folder being deleted.
    void TearDown() override
    {
        ::setenv("PATH", path_.c_str(), 1);
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

private:
    // previous_ is the working directory before the test; folder_ is the temporary one made for
    // it.
    fs::path previous_, folder_;
    std::string path_;
};

// Parses words through the program's own option table, with commandLine binding its options to a
// so that the parse fills a. A CLI::ParseError from the parser is not caught here.
void parse(Arguments& a, const Words& words)
{
    const auto app = commandLine(a);
    // The program name goes first because the parser skips argv[0]; the pointers refer into words,
    // which outlives the parse call.
    std::vector<const char*> argv = {"quillon-render"};
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    app->parse(static_cast<int>(argv.size()), argv.data());
}

// Gives each call a fresh Arguments, so no option carries over from an earlier row.
Arguments parsed(const Words& words)
{
    Arguments a;
    parse(a, words);
    return a;
}

// Joins words with single spaces, as the failure message of a row: {"--figure", "henon"} gives
// "--figure henon".
std::string joined(const Words& words)
{
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The one line a command line is refused with, or "(accepted)".
std::string refusal(const Words& words)
{
    // Only a UsageError from planFor is turned into text; a CLI::ParseError from parsing passes
    // through, so every row given here must be one the parser itself accepts.
    try {
        planFor(parsed(words));
    } catch (const UsageError& e) {
        return e.what();
    }
    return "(accepted)";
}

// %g keeps six significant digits and drops trailing zeros, so 1.4 prints "1.4", 2.0 prints "2"
// and 0.5 prints "0.5", as the expected summaries are written.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The settings in one line: figure and values | count | framing | seed | look.
std::string summary(const RenderSettings& s)
{
    // The values are paired by index with the figure's parameters, giving for example "Henon a=1.4
    // b=0.3".
    std::string out = s.request.choice.figure->name;
    for (size_t k = 0; k < s.request.choice.values.size(); ++k)
        out += " " + s.request.choice.figure->parameters[k].label + "=" + number(s.request.choice.values[k]);
    const Framing& f = s.request.framing;
    // A pass count is shown in brackets only when one is set, as in "classic 15000 (3 passes)".
    return out + (s.request.style == Style::Classic ? " | classic " : " | density ") + std::to_string(s.request.points) +
           (s.request.passes ? " (" + std::to_string(*s.request.passes) + " passes)" : "") + " | frame " +
           sizeText(f.frameWidth, f.frameHeight) + " size " + sizeText(f.width, f.height) + " scale " +
           number(s.request.scale) + " | seed " + std::to_string(s.request.seed) + " | " + toneCurveName(s.look.tone) +
           " " + s.look.palette.name() + " " + s.look.background.text() + " depth " + std::to_string(s.look.depth) +
           " aa " + std::to_string(s.request.supersampling);
}

// The settings, file and telling of a picture's job (a video's, a counts file's).
const RenderSettings& settingsOf(const Job& job)
{
    // The requires-expression checks at compile time whether the job kind has a settings member;
    // kinds without one throw logic_error. The reference points into job, so the job must outlive
    // its use.
    return std::visit(
        [](const auto& j) -> const RenderSettings& {
            if constexpr (requires { j.settings; })
                return j.settings;
            else
                throw std::logic_error("no settings");
        },
        job);
}

// Only video and picture jobs have a path here; std::get throws bad_variant_access for any other
// kind.
std::string pathOf(const Job& job)
{
    if (const auto* video = std::get_if<VideoJob>(&job))
        return video->path;
    return std::get<PictureJob>(job).path;
}

// Job kinds without a tell member give a default Telling, which the tests read as no random seed.
Telling tellingOf(const Job& job)
{
    return std::visit(
        [](const auto& j) -> Telling {
            if constexpr (requires { j.tell; })
                return j.tell;
            else
                return {};
        },
        job);
}

// What a picture gets when no framing, seed or look is given: a 1024x768 frame at scale 1, seed 1,
// log tone, the ember palette on black, depth 8 and no supersampling.
const char* const kDefaults = " | frame 1024x768 size 1024x768 scale 1 | seed 1 | log ember #000000 depth 8 aa 1";

// Each row must be refused with exactly its message; the rows are grouped by what they get wrong.
TEST_F(Options, RefusalsAreOneLineNamingTheOption)
{
    struct Row {
        Words words;
        std::string message;
    };
    const Row rows[] = {
        // where the figure comes from
        {{}, "name a figure: --figure, --caption, --from, --random or --replay (--help)"},
        {{"--figure", "henon", "--caption", kHenon}, kOneSource},
        {{"--replay", "nothing.png", "--random", "3"}, kOneSource},
        {{"--caption", kHenon, "--param", "a=1"}, "--param needs --figure"},
        {{"--random", "--figure", "henon", "--param", "a=1"},
         "--random draws the parameters; --param cannot set them as well"},
        // caption files
        {{"--figure", "henon", "--line", "2"}, "--line and --all read a caption file given with --from"},
        {{"--from", "captions.txt", "--line", "2", "--all"},
         "--line picks one caption and --all takes every one; give one of them"},
        {{"--from", "captions.txt", "--line", "9"}, "\"captions.txt\" has no line 9 (it has 5)"},
        // counts and seeds
        {{"--figure", "henon", "--points", "1e7", "--passes", "2"},
         "--points and --passes both set the count; give one of them"},
        {{"--figure", "henon", "--points", "2.5"}, "--points \"2.5\" is not a whole number"},
        {{"--figure", "henon", "--points", "2e15"}, "--points 2e15 is more than 10^15"},
        {{"--figure", "bifurcation", "--passes", "3"}, "the bifurcation diagram has no passes; give --points"},
        // framing, style and look
        {{"--figure", "henon", "--frame", "800by600"}, "--frame \"800by600\" is not WIDTHxHEIGHT"},
        {{"--figure", "henon", "--scale", "x2"}, "--scale \"x2\" is not a number"},
        {{"--figure", "henon", "--style", "pencil"}, "--style \"pencil\" is neither classic nor density"},
        {{"--figure", "henon", "--aa", "2"},
         "--aa and --depth are for --style density; a classic picture is 8-bit, a point a pixel"},
        // videos
        {{"--figure", "henon", "--seconds", "2"}, "--seconds, --fps, --title, --zoom-to, --morph, --turntable and --ease are for --video"},
        {{"--figure", "henon", "--video", "v.mp4", "-o", "v.png"},
         "--video and --output both name the file; give one of them"},
        {{"--figure", "henon", "--video", "v.mp4", "--title", "--no-title"}, "give one of --title and --no-title"},
        // the file written
        {{"--figure", "henon", "-o", "missing/h.png"}, "cannot write in missing: No such file or directory"},
        {{"--figure", "henon", "-o", "captions.txt/h.png"}, "cannot write in captions.txt: Not a directory"},
        {{"--figure", "henon", "-o", "pics"}, "pics: names a folder, not a file"},
        // the orbit modes
        {{"--figure", "henon", "--stats", "--min-lit", "0.1"}, "--min-lit is for --interesting, --search and --survey"},
        {{"--figure", "henon", "--style", "density", "--size", "2000x2000", "-j", "1", "--memory", "32M"},
         "a 2000x2000 picture would need 64 MiB of memory even in bands of one row, more than the 32 MiB allowed"},
        {{"--figure", "henon", "--memory", "8M"}, "--memory \"8M\" is not a size from 16M to 1024T (such as 2G or 512M)"},
        {{"--figure", "henon", "--memory", "lots"}, "--memory \"lots\" is not a size from 16M to 1024T (such as 2G or 512M)"},
        {{"--survey", "2", "--max-dimension", "2.5"}, "--max-dimension \"2.5\" is not a dimension from 0 to 2"},
        {{"--survey", "2", "--max-lit", "nan"}, "--max-lit \"nan\" is not a part of the frame from 0 to 1"},
        {{"--survey", "2", "--min-dimension", "1.6", "--max-dimension", "1.5"}, "--min-dimension is above --max-dimension: no map could be kept"},
        {{"--survey", "2", "--min-lit", "0.6", "--max-lit", "0.5"}, "--min-lit is above --max-lit: no figure could be kept"},
        {{"--random", "1", "--interesting", "--max-draws", "1000001"}, "--max-draws 1000001 is more than 1000000"},
        {{"--figure", "henon", "--stats", "--steps", "999"},
         "--steps 999 is below 1000: too few for ten blocks of an estimate"},
        {{"--search", "1001"}, "--search 1001 is more than 1000"},
        {{"--from", "captions.txt", "--all", "--stats", "-o", "s.png"},
         "--stats of several captions draws no pictures; leave out -o"},
        {{"--figure", "henon", "--stats", "-o", "missing/s.png"}, "cannot write in missing: No such file or directory"},
        {{"--search", "2", "--figure", "henon", "--style", "pencil"},
         "--style \"pencil\" is neither classic nor density"},
        // variations
        {{"--figure", "henon", "--variations", "0"}, "--variations 0 is not above 0"},
        {{"--figure", "henon", "--variations", "101"}, "--variations 101 is more than 100"},
        {{"--figure", "henon", "--variations", "4", "--nudge", "0"},
         "--nudge \"0\" is not a part of the random range above 0 and up to 1"},
        {{"--figure", "henon", "--nudge", "0.1"}, "--nudge and --sweep are for --variations"},
        {{"--figure", "henon", "--variations", "4", "--sweep", "q=1:2"}, "--sweep: Henon has no parameter \"q\""},
        {{"--figure", "henon", "--variations", "4", "--stats"},
         "--variations draws its own grid; leave out --stats, --interesting, --search and --survey"},
        {{"--from", "captions.txt", "--all", "--variations", "4"},
         "--variations shows the neighbours of one figure; --all draws several"},
        {{"--figure", "sierpi", "--variations", "4"}, "Sierpi has no parameters to vary"},
    };
    // On a mismatch the command line is printed with the failure.
    for (const Row& row : rows)
        EXPECT_EQ(refusal(row.words), row.message) << joined(row.words);
}

// A flag's value is a yes or a no; anything else is refused by the parser,
// in its own words, rather than thrown past it.
TEST_F(Options, FlagValues)
{
    // An empty refusal marks a row as accepted, and fit is checked only for those rows.
    const struct {
        Words words;
        std::string refusal;  // empty: accepted
        // The later of two --fit options wins, and an integer too large for any type is still read
        // by its sign: the positive one gives yes, the negative one no.
        bool fit;
    } rows[] = {
        {{"--figure", "henon", "--fit"}, "", true},
        {{"--figure", "henon", "--fit=yes"}, "", true},
        {{"--figure", "henon", "--fit=no"}, "", false},
        {{"--figure", "henon", "--fit=0"}, "", false},
        {{"--figure", "henon", "--fit", "--fit=no"}, "", false},
        {{"--figure", "henon", "--fit=no", "--fit"}, "", true},
        {{"--figure", "henon", "--fit=99999999999999999999"}, "", true},
        {{"--figure", "henon", "--fit=-99999999999999999999"}, "", false},
        {{"--figure", "henon", "--fit=abc"}, "Could not convert: --fit = abc", false},
        {{"--figure", "henon", "--fit=--ft"}, "Could not convert: --fit = --ft", false},
        {{"--figure", "henon", "--video", "v.mp4", "--title=maybe"}, "Could not convert: --title = maybe", false},
    };
    // This test only parses, without planFor, so a refusal here comes from the parser itself, as
    // with "--title=maybe".
    for (const auto& row : rows) {
        Arguments a;
        std::string refused;
        try {
            parse(a, row.words);
        } catch (const CLI::ParseError& e) {
            refused = e.what();
        }
        EXPECT_EQ(refused, row.refusal) << joined(row.words);
        if (row.refusal.empty()) {
            // given("--fit") reports what the flag was set to after the parse.
            EXPECT_EQ(a.settings.given("--fit"), row.fit) << joined(row.words);
        }
    }
}

// Without a count, classic gives 20000000 points and density 100000000. Three passes of 5000 Henon
// points give 15000. --from without --line reads Lozi, the file's second caption. A frame of
// 800x600 at scale 2 gives a size of 1600x1200. -n 1e6 gives the count 1000000.
TEST_F(Options, SettingsOfTheFigureNamed)
{
    const std::string henon = "Henon a=1.4 b=0.3 | classic 20000000";
    const std::pair<Words, std::string> rows[] = {
        {{"--figure", "henon"}, henon + kDefaults},
        {{"--figure", "henon", "--param", "b=0.25", "--style", "density"},
         std::string("Henon a=1.4 b=0.25 | density 100000000") + kDefaults},
        // A Henon pass is 5000 points.
        {{"--figure", "henon", "--passes", "3"},
         std::string("Henon a=1.4 b=0.3 | classic 15000 (3 passes)") + kDefaults},
        {{"--from", "captions.txt", "--points", "5e5", "--seed", "77"},
         "Lozi a=1.7 b=0.5 | classic 500000 | frame 1024x768 size 1024x768 scale 1 | seed 77 | log ember #000000 "
         "depth 8 aa 1"},
        {{"--figure", "henon", "--frame", "800x600", "--scale", "2"},
         henon + " | frame 800x600 size 1600x1200 scale 2 | seed 1 | log ember #000000 depth 8 aa 1"},
        {{"--figure", "henon", "--style", "density", "--tone", "eq", "--palette", "ocean", "--background", "#102030",
          "--depth", "16", "--aa", "2", "-n", "1e6"},
         "Henon a=1.4 b=0.3 | density 1000000 | frame 1024x768 size 1024x768 scale 1 | seed 1 | eq ocean #102030 "
         "depth 16 aa 2"},
    };
    for (const auto& [words, settings] : rows) {
        const Plan plan = planFor(parsed(words));
        // Every one of these command lines makes exactly one job; ASSERT stops the row before
        // jobs[0] is read.
        ASSERT_EQ(plan.jobs.size(), 1u) << joined(words);
        EXPECT_EQ(summary(settingsOf(plan.jobs[0])), settings) << joined(words);
        // None of these rows uses --random, so no random seed is told with the picture.
        EXPECT_FALSE(tellingOf(plan.jobs[0]).randomSeed) << joined(words);
    }

    // A random draw's seed is told with the picture and seeds its pass colours;
    // --seed is only for parameters given.
    const Plan random = planFor(parsed({"--random", "4321", "--figure", "henon", "--seed", "9", "-j", "3"}));
    ASSERT_EQ(random.jobs.size(), 1u);
    // value_or(0) makes an empty seed fail the comparison instead of throwing.
    EXPECT_EQ(tellingOf(random.jobs[0]).randomSeed.value_or(0), 4321u);
    EXPECT_EQ(settingsOf(random.jobs[0]).request.choice.figure->name, "Henon");
    // The random seed, 4321, becomes the request's seed; --seed 9 does not replace it.
    EXPECT_EQ(settingsOf(random.jobs[0]).request.seed, 4321u);
    // -j 3 sets the thread count to 3.
    EXPECT_EQ(settingsOf(random.jobs[0]).run.threads, 3);
}

// A file name comes from the figure's name in lower case, with spaces turned into hyphens and
// brackets dropped. --all numbers its files from 001 after the stem of the caption file or of -o,
// in -o's folder. Frames are seconds times rate: 20 × 30 = 600 and 2.5 × 24 = 60.
TEST_F(Options, FilesAndVideosMade)
{
    struct Row {
        Words words;
        std::string paths;
        std::string video;  // seconds, rate, title and frames; empty: pictures
    };
    const Row rows[] = {
        {{"--figure", "Lorenz Orbits (XY)"}, "lorenz-orbits-xy.png", ""},
        {{"--from", "captions.txt"}, "lozi.png", ""},
        {{"--from", "captions.txt", "--all"}, "captions-001.png captions-002.png", ""},
        {{"--from", "captions.txt", "--all", "-o", "pics/k.png"}, "pics/k-001.png pics/k-002.png", ""},
        {{"--figure", "henon", "--video", "v.mp4"}, "v.mp4", "20 s at 30 fps, no title, 600 frames"},
        {{"--from", "captions.txt", "--all", "--video", "pics/v.webm", "--seconds", "2.5", "--fps", "24", "--title"},
         "pics/v-001.webm pics/v-002.webm", "2.5 s at 24 fps, title, 60 frames"},
    };
    for (const Row& row : rows) {
        const Plan plan = planFor(parsed(row.words));
        Words paths;
        for (const Job& job : plan.jobs)
            paths.push_back(pathOf(job));
        EXPECT_EQ(joined(paths), row.paths) << joined(row.words);
        // Only the first job's video settings are checked; at(0) throws if a plan has no jobs.
        const auto* video = std::get_if<VideoJob>(&plan.jobs.at(0));
        const VideoSettings v = video ? video->video : VideoSettings{};
        EXPECT_EQ(video ? number(v.seconds) + " s at " + number(v.fps) + " fps, " +
                                   (v.title ? "title, " : "no title, ") + std::to_string(v.frames()) + " frames"
                             : "",
                  row.video)
            << joined(row.words);
    }
}

// A density picture is written with renderToFile so that --replay can read its settings back from
// made.png.
TEST_F(Options, ReplayedSettingsUnderTheOptionsGiven)
{
    RenderSettings made;
    made.request.choice = chooseFigure("henon", {"a=1.3"});
    made.request.style = Style::Density;
    made.request.points = 2000;
    // A frame of 800x600 at scale 0.5 gives the 400x300 size the replayed summaries expect.
    made.request.framing = framingFor(Size{800, 600}, 0.5, std::nullopt);
    made.request.scale = 0.5;
    made.request.seed = 5;
    made.look.tone = ToneCurve::Equalized;
    made.look.palette = PaletteSetting::given("ocean");
    renderToFile(made, "made.png");

    // The seed and look made above: no background was set, so it replays as #000000, and the
    // equalized tone is named "eq".
    const std::string look = " | seed 5 | eq ocean #000000 depth 8 aa 1";
    // --style classic replaces the replayed 2000 points with classic's 20000000. --scale 2 keeps
    // the 800x600 frame and gives 1600x1200. A new --frame comes back at scale 1, and 2 passes of
    // 5000 give 10000.
    const std::pair<Words, std::string> rows[] = {
        {{}, "density 2000 | frame 800x600 size 400x300 scale 0.5" + look},
        {{"--points", "3000"}, "density 3000 | frame 800x600 size 400x300 scale 0.5" + look},
        // A style given brings its own count.
        {{"--style", "classic"}, "classic 20000000 | frame 800x600 size 400x300 scale 0.5" + look},
        // The replayed frame at another scale or size.
        {{"--scale", "2"}, "density 2000 | frame 800x600 size 1600x1200 scale 2" + look},
        {{"--frame", "400x400", "--passes", "2"},
         "density 10000 (2 passes) | frame 400x400 size 400x400 scale 1" + look},
        {{"--palette", "ember", "--tone", "log", "--background", "white", "--seed", "8", "--aa", "3"},
         "density 2000 | frame 800x600 size 400x300 scale 0.5 | seed 8 | log ember white depth 8 aa 3"},
    };
    // Each row's options are given after "--replay made.png", so they override what the file
    // replays.
    for (const auto& [options, settings] : rows) {
        Words words = {"--replay", "made.png"};
        words.insert(words.end(), options.begin(), options.end());
        const Plan plan = planFor(parsed(words));
        ASSERT_EQ(plan.jobs.size(), 1u) << joined(words);
        // a=1.3 comes from the picture made; b is Henon's 0.3.
        EXPECT_EQ(summary(settingsOf(plan.jobs[0])), "Henon a=1.3 b=0.3 | " + settings) << joined(words);
        // The file written is named after the figure, not after the file replayed.
        EXPECT_EQ(pathOf(plan.jobs[0]), "henon.png") << joined(words);
    }
}

// An orbit mode's job in one line: mode, stats, json | figure | seed |
// wanted | draws | exponent, lit | steps | picture.
std::string orbitJobText(const Job& job)
{
    // Fields that a job kind does not set keep these defaults: wanted 1, draws 200, steps 0 and no
    // picture.
    std::string mode, figures, picture;
    bool stats = false, json = false;
    uint64_t wanted = 1, draws = 200, steps = 0;
    Interest interest;
    // Mode 0 is stats, 1 a search, 2 a search with a sheet, 3 a survey.
    if (const auto* j = std::get_if<StatsJob>(&job)) {
        mode = "0";
        stats = true;
        json = j->json;
        for (const RenderSettings& s : j->figures)
            figures += (figures.empty() ? "" : " ") + s.request.choice.figure->name;
        steps = j->options.steps;
        picture = j->picturePath;
    } else if (const auto* j = std::get_if<SearchJob>(&job)) {
        mode = j->sheet ? "2" : "1";
        stats = j->stats;
        json = j->json;
        const SearchRequest& r = j->request;
        // A search with no figure is shown as "slide show" with its seed.
        figures = (r.figure ? r.figure->name : "slide show") + " " + std::to_string(r.seed);
        wanted = r.wanted;
        // Draws are shown per figure wanted, so --max-draws 50 with one wanted shows 50.
        draws = r.maxDraws / r.wanted;
        interest = r.interest;
        steps = r.options.steps;
        picture = j->output;
    } else {
        const SurveyJob& s = std::get<SurveyJob>(job);
        mode = "3";
        json = s.json;
        // Only a survey of exactly one figure is shown by name; any other is a slide show.
        figures = (s.figures.size() == 1 ? s.figures[0]->name : "slide show") + " " + std::to_string(s.seed);
        // A survey's wanted column is its draws for each figure; its draws column stays at 200.
        wanted = s.drawsEach;
        interest = s.interest;
        steps = s.options.steps;
    }
    // A threshold not asked for is the family's.
    const auto asked = [](const std::optional<double>& v) { return v ? number(*v) : std::string("family"); };
    // std::to_string on a bool prints 1 or 0.
    return mode + " " + std::to_string(stats) + " " + std::to_string(json) + " | " + figures + " | " +
           std::to_string(wanted) + " | " + std::to_string(draws) + " | " + asked(interest.minExponent) + " " +
           asked(interest.minLit) + " | " + std::to_string(steps) + " | " + picture;
}

// --all with --json makes one stats job over both captions. --steps 1e5 gives 100000. --search 3
// wants three figures on a sheet. --survey without --random keeps seed 1.
TEST_F(Options, OrbitModes)
{
    // mode, stats, json | figure | seed | wanted | draws | exponent, lit | steps | picture
    const std::pair<Words, std::string> rows[] = {
        {{"--from", "captions.txt", "--all", "--json"}, "0 1 1 | Henon Lozi | 1 | 200 | family family | 0 | "},
        {{"--figure", "lorenz", "--stats", "--steps", "1e5", "-o", "pics/l.png"},
         "0 1 0 | Lorenz Orbits (XY) | 1 | 200 | family family | 100000 | pics/l.png"},
        {{"--random", "5", "--interesting"}, "1 0 0 | slide show 5 | 1 | 200 | family family | 0 | "},
        {{"--random", "5", "--figure", "henon", "--interesting", "--stats", "--min-exponent", "0.2", "--min-lit",
          "0.01", "--max-draws", "50"},
         "1 1 0 | Henon 5 | 1 | 50 | 0.2 0.01 | 0 | "},
        {{"--search", "3", "--random", "11", "--figure", "lozi"}, "2 0 0 | Lozi 11 | 3 | 200 | family family | 0 | "},
        // A survey draws the same unless given a seed.
        {{"--survey", "4"}, "3 0 0 | slide show 1 | 4 | 200 | family family | 0 | "},
        {{"--survey", "4", "--random", "9"}, "3 0 0 | slide show 9 | 4 | 200 | family family | 0 | "},
    };
    for (const auto& [words, command] : rows) {
        Arguments a;
        parse(a, words);
        // Parsing and planning are separate here so that the Arguments stay available after the
        // plan is made.
        const Plan plan = planFor(a);
        ASSERT_EQ(plan.jobs.size(), 1u) << joined(words);
        EXPECT_EQ(orbitJobText(plan.jobs[0]), command) << joined(words);
    }

    // The figures a search keeps are drawn with the picture options given.
    Arguments a;
    // A search keeps figures and draws them with the picture options given here: the density
    // style, the ocean palette and a 64x48 size.
    parse(a, {"--search", "2", "--figure", "henon", "--style", "density", "--size", "64x48", "--palette", "ocean"});
    const SearchJob search = std::get<SearchJob>(planFor(a).jobs.at(0));
    // settingsFor puts those options onto a kept figure: --size sets the size while the frame
    // stays at its 1024x768 default, and density brings its own 100000000 points.
    EXPECT_EQ(summary(search.request.settingsFor(chooseFigure("henon", {}))),
              "Henon a=1.4 b=0.3 | density 100000000 | frame 1024x768 size 64x48 scale 1 | seed 1 | log ocean #000000 "
              "depth 8 aa 1");
}

}  // namespace
}  // namespace quillon::render
