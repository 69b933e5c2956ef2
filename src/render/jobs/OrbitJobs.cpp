// The statistics of figures, the search for interesting ones and the survey
// of how many draws are turned down: results as lines or JSON, pictures,
// captions and a contact sheet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "render/analysis/ContactSheet.h"
#include "render/analysis/StatsReport.h"
#include "render/image/OutputFile.h"
#include "render/image/PngFile.h"
#include "render/image/UsageError.h"
#include "render/jobs/Job.h"

namespace quillon::render {

namespace {

namespace fs = std::filesystem;

// The text goes to an unnamed temporary and reaches path only through commit. Closing before the
// check makes a failed flush count too. On failure the throw leaves the temporary to the
// destructor, so the old file stays.
void writeText(const std::string& path, const std::string& text)
{
    OutputFile file(path, OutputFile::Temporary::Unnamed);
    std::ofstream out(file.tempPath(), std::ios::binary);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write \"" + path + "\"");
    file.commit();
}

// A report as lines or as one JSON line; the sink takes whole lines.
void tell(JobSink& sink, const Report& report, bool json)
{
    // Each piece between newlines is one result, and the last piece ends where find gives npos. So
    // "a\nb\n" gives a and b with no empty line after, "a\n\nb" gives a, an empty line and b, and
    // empty text gives nothing.
    std::string text = json ? reportJson(report) : reportLines(report);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        sink.result(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
}

std::string againText(const Candidate& c, const SearchRequest& r)
{
    // A draw that chose its own figure is made again by that figure's name alone. Any other is
    // made again by its seed, with --figure when the search held one figure.
    if (r.figureOfDraw)
        return "--sprott " + c.settings.request.choice.figure->name;
    return "--random " + std::to_string(c.seed) + (r.figure ? " --figure \"" + r.figure->name + "\"" : "");
}

// What was searched: a figure, a space of figures, or the slide show's.
std::string searched(const SearchRequest& r, const char* otherwise)
{
    return r.figureOfDraw ? r.spaceName : r.figure ? r.figure->name : std::string(otherwise);
}

std::string notFound(const SearchRequest& r, uint64_t draws)
{
    return "no interesting " + searched(r, "slide-show figure") + " in " +
           std::to_string(draws) + " draws from seed " + std::to_string(r.seed) +
           " (--max-draws, --min-exponent, --min-lit, --max-lit, the dimensions and --min-contrast set how hard to look)";
}

std::string defaultOutput(const RenderFigure* figure) { return (figure ? slug(figure->name) : "search") + ".png"; }

std::string numberedName(const fs::path& stem, size_t k, const char* extension)
{
    // %03zu pads k to at least three digits: with a stem out/run, 7 gives run-007 and 1234 gives
    // run-1234. Only the file name is returned; the caller joins the folder.
    char number[16];
    std::snprintf(number, sizeof number, "-%03zu", k);
    return stem.filename().string() + number + extension;
}

int runInteresting(const SearchJob& job, const Control& control, JobSink& sink)
{
    const SearchResult found = searchInteresting(job.request, control);
    // Nothing kept writes no file and tells why in a note.
    if (found.kept.empty()) {
        sink.note(notFound(job.request, found.draws));
        return kJobNothing;
    }
    const Candidate& kept = found.kept.front();
    Report report = {{"draws", std::to_string(found.draws), true}, {"seed", std::to_string(kept.seed), true}};
    if (job.stats) {
        const Report more = statsReport(kept.settings.request.choice.figure->name, kept.caption, kept.stats);
        report.insert(report.end(), more.begin(), more.end());
    } else {
        report.push_back({"figure", kept.settings.request.choice.figure->name});
        report.push_back({"caption", kept.caption});
    }
    tell(sink, report, job.json);
    sink.note("kept draw " + std::to_string(found.draws) + " (again: " + againText(kept, job.request) + ")");
    // A stats search writes a picture only when an output is named. Any other search writes one,
    // to the figure's default name when no output is named.
    if (!job.stats || !job.output.empty())
        writePicture(kept.settings, job.output.empty() ? defaultOutput(kept.settings.request.choice.figure) : job.output,
                     control, sink);
    return kJobDone;
}

int runSheet(const SearchJob& job, const Control& control, JobSink& sink)
{
    const fs::path output = job.output.empty() ? fs::path(job.request.figureOfDraw ? slug(job.request.spaceName) + ".png"
                                                                                   : defaultOutput(job.request.figure))
                                               : fs::path(job.output);
    // The numbered files and index.html share the output's folder: runs/x.png gives
    // runs/x-001.png, runs/x-001.txt and runs/index.html. A bare x.png writes them in the working
    // folder.
    const fs::path folder = output.parent_path();
    const fs::path stem = output.parent_path() / output.stem();
    // Told before the search, not after it has found the first figure.
    if (!folder.empty() && !fs::is_directory(folder))
        throw UsageError("no folder \"" + folder.string() + "\" for the pictures of the search");
    std::vector<SheetEntry> sheet;
    // The stage counts kept figures out of wanted. The search runs on the stage's control made
    // quiet, so progress is told only by reached in kept.
    const std::unique_ptr<JobStage> stage = sink.stage(control, "search", job.request.wanted, "figures");
    // The pictures found are written as they are kept, each without a
    // progress of its own.
    QuietSink quiet;
    SearchRequest request = job.request;
    // Called once for each figure kept, in order, so k, one more than the entries so far, numbers
    // the files from 1.
    request.kept = [&](const Candidate& kept) {
        const size_t k = sheet.size() + 1;
        const std::string picture = numberedName(stem, k, ".png");
        writePicture(kept.settings, (folder / picture).string(), stage->control().quiet(), quiet);
        writeText((folder / numberedName(stem, k, ".txt")).string(), "\r\n" + kept.caption + "\r\n\r\n");
        // The sheet names the picture without its folder, and index.html, written in that same
        // folder, finds it by that name.
        sheet.push_back({.picture = picture,
                         .caption = kept.caption,
                         .exponent = kept.stats.largestExponent(),
                         .perUnitTime = kept.stats.perUnitTime,
                         .kaplanYorke = kept.stats.kaplanYorke,
                         .boxDimension = kept.picture ? kept.picture->dimension : std::nullopt,
                         .why = kept.reason});
        if (job.stats || job.json) {
            Report report = {{"picture", (folder / picture).string()}};
            const Report more = statsReport(kept.settings.request.choice.figure->name, kept.caption, kept.stats);
            report.insert(report.end(), more.begin(), more.end());
            if (k > 1 && !job.json)
                sink.result("");
            tell(sink, report, job.json);
        } else {
            sink.result((folder / picture).string() + ": " + kept.caption);
        }
        stage->control().reached(k);
    };
    const SearchResult found = searchInteresting(request, stage->control().quiet());
    stage->finish();
    const std::string title = "QUILLON: " + std::to_string(found.kept.size()) + " figures of " +
                              searched(job.request, "the slide show") +
                              " from seed " + std::to_string(job.request.seed);
    // The contact sheet is written whatever the count kept, even none. A search that falls short
    // keeps the pictures it wrote and ends with kJobNothing.
    writeText((folder / "index.html").string(), contactSheet(title, sheet));
    sink.note(std::to_string(found.kept.size()) + " figures in " + std::to_string(found.draws) + " draws from seed " +
              std::to_string(job.request.seed) + "; contact sheet " + (folder / "index.html").string());
    if (found.kept.size() < job.request.wanted) {
        sink.note(notFound(job.request, found.draws) + " after the first " + std::to_string(found.kept.size()));
        return kJobNothing;
    }
    return kJobDone;
}

}  // namespace

int runStats(const StatsJob& job, const Control& control, JobSink& sink)
{
    // Every figure's picture goes to the one picturePath, so with several figures each overwrites
    // the one before and the last figure's remains.
    for (size_t k = 0; k < job.figures.size(); ++k) {
        const RenderSettings& s = job.figures[k];
        const OrbitStats stats = orbitStats(s, job.options, control.quiet());
        if (k > 0 && !job.json)
            sink.result("");
        tell(sink, statsReport(s.request.choice.figure->name, captionOf(s.request.choice), stats), job.json);
        if (!job.picturePath.empty())
            writePicture(s, job.picturePath, control, sink);
    }
    return kJobDone;
}

int runSearch(const SearchJob& job, const Control& control, JobSink& sink)
{
    return job.sheet ? runSheet(job, control, sink) : runInteresting(job, control, sink);
}

int runSurvey(const SurveyJob& job, const Control& control, JobSink& sink)
{
    // The stage counts every draw of every figure: 5 figures at 200 draws each make 1000.
    const std::unique_ptr<JobStage> stage =
        sink.stage(control, "survey", job.figures.size() * job.drawsEach, "draws");
    const std::vector<SurveyRow> rows = surveyDraws(job.figures, job.seed, job.drawsEach, job.settingsFor,
                                                    job.interest, job.options, job.threads, stage->control());
    stage->finish();
    // The order here sets the order of the table's columns and of the JSON keys; a verdict not
    // listed is not shown.
    constexpr Verdict kRejections[] = {Verdict::Escaped, Verdict::LeftFrame, Verdict::Periodic,
                                       Verdict::NotChaotic, Verdict::WeakExponent, Verdict::TooLittleLit,
                                       Verdict::TooMuchLit, Verdict::LowDimension, Verdict::HighDimension,
                                       Verdict::Noise};
    // A cell holds 63 characters. %-20s pads a name to 20 but does not cut a longer one, which
    // pushes the rest of its row right.
    char cell[64];
    if (!job.json) {
        std::snprintf(cell, sizeof cell, "%-20s %6s %9s", "figure", "draws", "rejected");
        std::string line = cell;
        for (const Verdict v : kRejections) {
            std::snprintf(cell, sizeof cell, " %14s", verdictName(v));
            line += cell;
        }
        sink.result(line);
    }
    for (const SurveyRow& row : rows) {
        if (job.json) {
            Report report = {{"figure", row.figure->name},
                             {"draws", std::to_string(row.draws), true},
                             {"rejected", reportNumber(row.rejected(), 4), true}};
            for (const Verdict v : kRejections)
                report.push_back({verdictName(v), std::to_string(row.verdicts[static_cast<size_t>(v)]), true});
            tell(sink, report, true);
            continue;
        }
        std::snprintf(cell, sizeof cell, "%-20s %6llu %9.2f", row.figure->name.c_str(),
                      static_cast<unsigned long long>(row.draws), row.rejected());
        std::string line = cell;
        for (const Verdict v : kRejections) {
            std::snprintf(cell, sizeof cell, " %14llu",
                          static_cast<unsigned long long>(row.verdicts[static_cast<size_t>(v)]));
            line += cell;
        }
        sink.result(line);
    }
    return kJobDone;
}

}  // namespace quillon::render

namespace quillon::render {

// Every variation is rendered at the centre's size and copied into one grid, row by row. The grid
// is then written as one PNG, and each cell's caption is told in the same order.
int runVariations(const VariationsJob& job, const Control& control, JobSink& sink)
{
    constexpr int kGap = 4;
    constexpr uint16_t kGapGrey = 0x20;
    RenderSettings centre = job.settings;
    // Fit is resolved once on the centre, so every cell takes its frame; only the colour range is
    // resolved again for each cell's figure.
    resolveFit(centre);
    const std::vector<FigureChoice> choices = variationsOf(job.request);
    const int count = static_cast<int>(choices.size());
    // Columns are the square root of the count rounded up, and rows are as many as the count
    // needs. 10 variations make 4 columns and 3 rows; cells of 200 by 150 then make a grid of
    // 4·200+5·4 = 820 by 3·150+4·4 = 466.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    const int w = centre.request.framing.width, h = centre.request.framing.height;
    Image grid = Image::blank(columns * w + (columns + 1) * kGap, rows * h + (rows + 1) * kGap, centre.look.depth);
    // The gap grey is given on an 8-bit scale and scaled to the grid's largest sample: 32 where
    // that is 255, 8224 where it is 65535.
    const uint16_t grey = static_cast<uint16_t>(kGapGrey * grid.maxSample() / 255);
    std::fill(grid.samples.begin(), grid.samples.end(), grey);
    const std::unique_ptr<JobStage> stage = sink.stage(control, "variations", choices.size(), "pictures");
    for (int k = 0; k < count; ++k) {
        RenderSettings cell = centre;
        cell.request.choice = choices[static_cast<size_t>(k)];
        resolveColourRange(cell);
        const RenderResult picture = render(cell, stage->control().quiet());
        // Cell k sits at column k % columns and row k / columns, each after a gap. With 4 columns,
        // k = 5 is at left 4 + (w + 4) and top 4 + (h + 4).
        const int left = kGap + (k % columns) * (w + kGap), top = kGap + (k / columns) * (h + kGap);
        for (int y = 0; y < h; ++y)
            std::copy_n(picture.image.at(0, y), static_cast<size_t>(w) * 3, grid.at(left, top + y));
        sink.result(std::to_string(k + 1) + ": " + picture.caption);
        stage->control().reached(static_cast<uint64_t>(k + 1));
    }
    stage->finish();
    // Nothing is written until every cell is rendered. write() makes an error naming the /proc
    // path name the final path instead.
    OutputFile file(job.output, OutputFile::Temporary::Unnamed);
    file.write([&](const std::string& to) { writePng(to, grid, {}); });
    file.commit();
    sink.note(std::to_string(count) + " variations of " + job.request.centre.figure->name + " in " + job.output +
              ", row by row (--caption with a line above draws one)");
    return kJobDone;
}

}  // namespace quillon::render
