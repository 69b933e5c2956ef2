#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "render/jobs/Job.h"
#include "render/engine/Bands.h"
#include "render/video/Video.h"

namespace quillon::render {

namespace {

class QuietStage : public JobStage {
public:
    explicit QuietStage(const Control& control) : control_(control) {}
    const Control& control() const override { return control_; }
    void finish() override {}

private:
    Control control_;
};

// What every picture of a job tells when it is written: the seed it was
// drawn from, its caption, and a warning (and status) when nothing of the
// figure fell inside the frame.
int told(const RenderResult& result, const RenderSettings& s, const std::string& file, const Telling& tell,
         JobSink& sink)
{
    // A share of the orbits may well light nothing; the merge tells whether the picture is empty.
    const bool share = s.run.shard.has_value();
    if (tell.randomSeed)
        sink.note("random seed " + std::to_string(*tell.randomSeed) + " (again: --random " +
                  std::to_string(*tell.randomSeed) + ")");
    if (tell.caption)
        sink.result(result.caption);
    if (result.litPixels > 0 || share)
        return kJobDone;
    sink.note("warning: nothing of " + s.request.choice.figure->name + " fell inside the frame; " + file +
              " is empty");
    return kJobNothing;
}

std::string styleName(const RenderSettings& s) { return s.request.style == Style::Classic ? "classic" : "density"; }

// Runs the work of a stage and finishes it.
template <typename Work>
RenderResult staged(JobSink& sink, const Control& control, const std::string& what, uint64_t total,
                    const std::string& unit, Work&& work)
{
    const std::unique_ptr<JobStage> stage = sink.stage(control, what, total, unit);
    RenderResult result = work(stage->control());
    stage->finish();
    return result;
}

int runPicture(const PictureJob& job, const Control& control, JobSink& sink)
{
    RenderSettings s = job.settings;
    resolveSettings(s);
    // A picture too large to hold is counted once a band (twice without room
    // for its scratch file): the progress runs over every counting.
    const std::optional<BandPlan> bands = bandPlan(s, job.path);
    const std::string inBands = bands ? ", " + std::to_string(bands->bands) + " bands" : "";
    // A stereo picture counts its points once for each eye.
    const uint64_t eyes = s.request.stereo == Stereo::None ? 1 : 2;
    const uint64_t total = bands ? s.request.points * static_cast<uint64_t>(bands->sweeps()) : s.request.points * eyes;
    const RenderResult result =
        staged(sink, control, s.request.choice.figure->name + " (" + styleName(s) + inBands + ")", total, "points",
               [&](const Control& c) {
                   return bands ? renderInBands(s, job.path, *bands, c) : renderToFile(s, job.path, c);
               });
    return told(result, s, job.path, job.tell, sink);
}

int runVideo(const VideoJob& job, const Control& control, JobSink& sink)
{
    RenderSettings s = job.settings;
    resolveSettings(s);
    const std::optional<VideoSettings::Part>& part = job.video.part;
    const RenderResult result =
        staged(sink, control, s.request.choice.figure->name + " (" + styleName(s) + (part ? " video part)" : " video)"),
               part ? part->last - part->first + 1 : job.video.frames(), "frames",
               [&](const Control& c) { return makeVideo(s, job.video, job.path, c); });
    return told(result, s, job.path, job.tell, sink);
}

int runSaveCounts(const SaveCountsJob& job, const Control& control, JobSink& sink)
{
    RenderSettings s = job.settings;
    resolveSettings(s);
    // A share's progress is told of about its part of the points.
    const std::optional<OrbitShare>& share = s.run.shard;
    const uint64_t points = share ? shareOf(share->index, s.request.points, share->count) -
                                        shareOf(share->index - 1, s.request.points, share->count)
                                  : s.request.points;
    const std::string what = share ? " (density, share " + std::to_string(share->index) + " of " +
                                         std::to_string(share->count) + ")"
                                   : " (density)";
    const RenderResult result =
        staged(sink, control, s.request.choice.figure->name + what, points, "points",
               [&](const Control& c) { return renderKeepingCounts(s, job.picturePath, job.countsPath, c); });
    return told(result, s, job.picturePath.empty() ? job.countsPath : job.picturePath, job.tell, sink);
}

int runRetone(const RetoneJob& job, const Control& control, JobSink& sink)
{
    const RenderResult result =
        staged(sink, control, job.settings.request.choice.figure->name + " (density)", 0, "points",
               [&](const Control&) { return retoneToFile(*job.stored, job.settings, job.path); });
    return told(result, job.settings, job.path, job.tell, sink);
}

int runContinue(const ContinueJob& job, const Control& control, JobSink& sink)
{
    const std::string countsPath = job.stored->path;
    const RenderResult result =
        staged(sink, control, job.settings.request.choice.figure->name + " (density)", job.more, "points",
               [&](const Control& c) {
                   return continueToFile(std::move(*job.stored), job.settings, job.more, job.picturePath, c);
               });
    return told(result, job.settings, job.picturePath.empty() ? countsPath : job.picturePath, job.tell, sink);
}

int runMergeCounts(const MergeCountsJob& job, const Control& control, JobSink& sink)
{
    const CheckedShares shares = checkedShares(job.shares);
    const RenderSettings& s = shares.settings;
    const RenderResult result =
        staged(sink, control, s.request.choice.figure->name + " (density, shares added)", shares.paths.size(),
               "files", [&](const Control& c) {
                   return mergeToFiles(s, shares.caption, shares.paths, job.picturePath, job.countsPath, c);
               });
    return told(result, s, job.picturePath.empty() ? job.countsPath : job.picturePath, job.tell, sink);
}

int runJoinVideo(const JoinVideoJob& job, const Control& control, JobSink& sink)
{
    const std::vector<VideoPart> parts = checkedParts(job.parts);
    const RenderSettings& s = parts.front().settings;
    const RenderResult result =
        staged(sink, control, s.request.choice.figure->name + " (" + styleName(s) + " video, parts joined)",
               parts.front().video.frames(), "frames",
               [&](const Control& c) { return joinVideoParts(parts, job.path, c); });
    return told(result, s, job.path, job.tell, sink);
}

}  // namespace

std::unique_ptr<JobStage> QuietSink::stage(const Control& job, const std::string&, uint64_t, const std::string&)
{
    return std::make_unique<QuietStage>(job);
}

RenderResult writePicture(const RenderSettings& settings, const std::string& path, const Control& control,
                          JobSink& sink)
{
    return staged(sink, control, settings.request.choice.figure->name, settings.request.points, "points",
                  [&](const Control& c) { return renderToFile(settings, path, c); });
}

std::string timeText(double seconds)
{
    const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

int runJob(const Job& job, const Control& control, JobSink& sink)
{
    return std::visit(
        [&](const auto& j) -> int {
            using J = std::decay_t<decltype(j)>;
            // Settings are checked here, once, whoever made the job; the
            // engine takes them as they are.
            if constexpr (requires { j.settings; })
                checkSettings(j.settings);
            if constexpr (std::is_same_v<J, PictureJob>)
                return runPicture(j, control, sink);
            else if constexpr (std::is_same_v<J, VideoJob>)
                return runVideo(j, control, sink);
            else if constexpr (std::is_same_v<J, SaveCountsJob>)
                return runSaveCounts(j, control, sink);
            else if constexpr (std::is_same_v<J, RetoneJob>)
                return runRetone(j, control, sink);
            else if constexpr (std::is_same_v<J, ContinueJob>)
                return runContinue(j, control, sink);
            else if constexpr (std::is_same_v<J, MergeCountsJob>)
                return runMergeCounts(j, control, sink);
            else if constexpr (std::is_same_v<J, JoinVideoJob>)
                return runJoinVideo(j, control, sink);
            else if constexpr (std::is_same_v<J, StatsJob>)
                return runStats(j, control, sink);
            else if constexpr (std::is_same_v<J, SearchJob>)
                return runSearch(j, control, sink);
            else if constexpr (std::is_same_v<J, SurveyJob>)
                return runSurvey(j, control, sink);
            else
                return runVariations(j, control, sink);
        },
        job);
}

}  // namespace quillon::render
