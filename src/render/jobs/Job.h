// The work the programs do, as plain values: a picture, a video, counts kept,
// coloured again or counted on, statistics, a search and a survey. One
// function runs any of them and takes the control object that stops it and
// hears its progress; the command line makes jobs of its options, the studio
// builds them directly, and either can write the command line that makes
// the same files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/analysis/Search.h"
#include "render/analysis/Variations.h"
#include "render/engine/Control.h"
#include "render/engine/CountsRender.h"
#include "render/record/Settings.h"
#include "render/record/VideoSettings.h"
#include "render/video/VideoParts.h"

namespace quillon::render {

// What a picture's job tells besides its file: its caption, and the seed a
// random draw came from, so that it can be drawn again.
struct Telling {
    bool caption = true;
    std::optional<uint32_t> randomSeed;
};

struct PictureJob {
    RenderSettings settings;
    std::string path;
    Telling tell;
};

struct VideoJob {
    RenderSettings settings;
    VideoSettings video;
    std::string path;
    Telling tell;
};

// A density picture's counts kept in a counts file, and the picture too
// when it has a path.
struct SaveCountsJob {
    RenderSettings settings;
    std::string countsPath;
    std::string picturePath;
    Telling tell;
};

// A picture of kept counts in another look, without counting.
struct RetoneJob {
    std::shared_ptr<const StoredCounts> stored;
    RenderSettings settings;  // the stored ones but for the look
    std::string path;
    Telling tell;
};

// More points counted into kept counts, written back over their file. The
// run takes the counts over (a large file's are not held twice).
struct ContinueJob {
    std::shared_ptr<StoredCounts> stored;
    RenderSettings settings;
    uint64_t more = 0;
    std::string picturePath;  // empty: no picture
    Telling tell;
};

// The counts files of the shares of one picture (--shard) added up: the
// picture, the counts, or both, as one machine would have made them.
struct MergeCountsJob {
    std::vector<std::string> shares;
    std::string picturePath;  // empty: no picture
    std::string countsPath;   // empty: no counts file
    Telling tell;
};

// The parts of one video (--frames) joined into the video.
struct JoinVideoJob {
    std::vector<std::string> parts;
    std::string path;
    Telling tell;
};

// What each figure's orbit does; its picture too when a path is given.
struct StatsJob {
    std::vector<RenderSettings> figures;
    StatsOptions options;
    bool json = false;
    std::string picturePath;
};

// Interesting figures among random draws: the first one (and its picture),
// or `wanted` of them with their pictures, captions and a contact sheet.
struct SearchJob {
    bool sheet = false;  // a search of several, with the contact sheet
    SearchRequest request;
    bool stats = false;  // the statistics of what is kept
    bool json = false;
    // The picture, or the stem of a search's files; empty: the figure's
    // name (a search's: "search").
    std::string output;
};

// How many random draws of each figure are turned down, and why.
struct SurveyJob {
    std::vector<const RenderFigure*> figures;
    uint32_t seed = 1;
    uint64_t drawsEach = 1;
    SettingsFor settingsFor;
    Interest interest;
    StatsOptions options;
    int threads = 1;
    bool json = false;
};

// Neighbours of a figure as a grid of small pictures, and their captions.
struct VariationsJob {
    RenderSettings settings;  // the centre's at one cell's size; with fit, every cell shares the centre's frame
    VariationRequest request;
    std::string output;
};

using Job = std::variant<PictureJob, VideoJob, SaveCountsJob, RetoneJob, ContinueJob, MergeCountsJob, JoinVideoJob,
                         StatsJob, SearchJob, SurveyJob, VariationsJob>;

// A stretch of a job's work told in its own units (a picture's points, a
// video's frames, a search's figures).
class JobStage {
public:
    virtual ~JobStage() = default;
    // The control the stage is told through; it stops with the job.
    virtual const Control& control() const = 0;
    // The stage ended as it should.
    virtual void finish() = 0;
};

// Where a job's results go: the command line prints them, the studio shows them.
class JobSink {
public:
    virtual ~JobSink() = default;
    // A line of results (the command line's standard output).
    virtual void result(const std::string& line) = 0;
    // A note on the work (its standard error): a seed to draw again with, a
    // warning, what was kept.
    virtual void note(const std::string& line) = 0;
    virtual std::unique_ptr<JobStage> stage(const Control& job, const std::string& what, uint64_t total,
                                            const std::string& unit) = 0;
};

// A sink that keeps nothing and tells a stage's progress to the job's own
// control, for work whose results are its files.
class QuietSink : public JobSink {
public:
    void result(const std::string&) override {}
    void note(const std::string&) override {}
    std::unique_ptr<JobStage> stage(const Control& job, const std::string&, uint64_t, const std::string&) override;
};

// The exit statuses a job ends with when it does not fail.
inline constexpr int kJobDone = 0;
inline constexpr int kJobNothing = 3;  // nothing inside the frame, or nothing found

// Runs the job: its files written whole (never half, nor at all when it is
// stopped), its results told to the sink. Returns kJobDone or kJobNothing;
// throws UsageError for what cannot be done as asked, Stopped when told to
// stop, and std::runtime_error when the work fails.
int runJob(const Job& job, const Control& control, JobSink& sink);

// The arguments of quillon-render that make the same files, after the
// program's name; options left at their defaults are left out.
std::vector<std::string> argumentsOf(const Job& job);
// The arguments quoted for a POSIX shell where they need it, after "quillon-render".
std::string commandLineText(const std::vector<std::string>& arguments);

// The shares of a merge, checked before any is added (MergeJobs.cpp): of
// one request, each share held once, none missing. Throws UsageError of one
// line naming the file at fault, or the shares missing.
struct CheckedShares {
    RenderSettings settings;  // the whole picture's
    std::string caption;
    std::vector<std::string> paths;  // in the order of their shares
};
CheckedShares checkedShares(const std::vector<std::string>& paths);
// The parts of a video, checked as shares are, in the order of their frames.
std::vector<VideoPart> checkedParts(const std::vector<std::string>& paths);

// The stats, interesting, search and survey jobs (OrbitJobs.cpp).
int runStats(const StatsJob& job, const Control& control, JobSink& sink);
int runSearch(const SearchJob& job, const Control& control, JobSink& sink);
int runSurvey(const SurveyJob& job, const Control& control, JobSink& sink);
int runVariations(const VariationsJob& job, const Control& control, JobSink& sink);

// A picture written with a stage of its own, named by its figure.
RenderResult writePicture(const RenderSettings& settings, const std::string& path, const Control& control,
                          JobSink& sink);

// "0:04", "59:59", "1:02:05": minutes and seconds, hours when needed,
// rounded up so that "0:00" means done; for progress told to a person.
std::string timeText(double seconds);

}  // namespace quillon::render
