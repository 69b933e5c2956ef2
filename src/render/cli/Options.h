// The quillon-render command line: its option table (the program's own
// options, which name the figure and the job, and the settings' options from
// SettingsTable.h) with --help, and the rules that turn the options given into
// jobs. Every refusal is a UsageError of one line (naming the option at
// fault), found before anything is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/image/UsageError.h"
#include "render/kinds/CaptionFile.h"
#include "render/jobs/Job.h"
#include "render/record/SettingsTable.h"

namespace CLI {
class App;
}

namespace quillon::render {

// The exit statuses.
inline constexpr int kExitFailed = 1;        // a run that failed while working
inline constexpr int kExitUsage = 2;         // refused: options, values, inputs, no ffmpeg
inline constexpr int kExitNothingDrawn = 3;  // nothing inside the frame, or nothing found

// The command line as given; empty texts are options not given.
struct Arguments {
    // What is drawn from.
    std::string figure;
    std::string formula;  // a figure file
    std::string sprott;   // a code of Sprott's
    const RenderFigure* typed = nullptr;  // the figure those two define, once read
    std::vector<std::string> params;
    std::string caption;
    std::string from;
    int line = 0;
    bool all = false;
    bool random = false;  // --random, with or without its seed
    std::string randomSeed;
    std::string replay;
    // What is made.
    std::string saveCounts, retone, continueCounts;  // counts files
    std::vector<std::string> merge;  // shares' counts files, or parts of a video
    std::string output, video;
    bool quiet = false;
    bool list = false;
    bool listPalettes = false;
    // The orbit modes.
    bool stats = false, json = false, interesting = false;
    std::string search, survey;
    std::string minExponent, minLit, maxLit, minDimension, maxDimension, minContrast, maxDraws, steps;
    std::string variations, nudge, sweep;
    // The settings' options.
    GivenOptions settings;
};

// The option table, --help and --version, filling the arguments as it parses.
std::unique_ptr<CLI::App> commandLine(Arguments& arguments);

// The jobs the arguments ask for (besides --list and --palettes), in order.
struct Plan {
    std::vector<Job> jobs;
};

// Reads the files named (captions, a replayed picture or video, counts) and
// checks every option against the others. Throws UsageError.
Plan planFor(const Arguments& arguments);

// A setting refused by the renderer, told by the option that gives it.
std::string inOptionTerms(const SettingError& error);

// Refuses an output file that could not be made: a name ending in a folder,
// or a folder that is missing or not writable. Throws UsageError.
void checkOutputFile(const std::string& path);

}  // namespace quillon::render
