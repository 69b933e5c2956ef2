/*
 * Runs the modes of quillon-render that follow and judge orbits rather than only drawing them.
 * runOrbitCommand dispatches on the command's mode to one of four runs: statistics for each chosen
 * figure, repeated draws until one interesting figure is kept, a search that keeps a count of
 * figures as numbered files with an HTML contact sheet, or a survey that tallies why draws were
 * rejected. Every run builds its render settings through the command's settingsFor and prints its
 * reports as lines or as JSON through print. Pictures are drawn through writePicture, which shows
 * progress, and text files are written through writeText.
 */
#include "render/cli/OrbitCommand.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "render/analysis/ContactSheet.h"
#include "render/image/OutputFile.h"
#include "render/cli/Progress.h"
#include "render/analysis/StatsReport.h"
#include "render/image/UsageError.h"

namespace quillon::render {

namespace {

namespace fs = std::filesystem;

// The exit status of the interesting and search runs when fewer figures are kept than were wanted;
// success returns 0.
constexpr int kExitNothingFound = 3;

// The text goes to the OutputFile's temporary path first, and commit is reached only when the
// stream shows no failure after closing; a failed write throws before commit.
void writeText(const std::string& path, const std::string& text)
{
    OutputFile file(path);
    std::ofstream out(file.tempPath(), std::ios::binary);
    out << text;
    // Closing before the test means a failure while flushing the last bytes is caught as well.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write \"" + file.tempPath() + "\"");
    file.commit();
}

// The render reports each count of points done through the Control callback, which moves the
// progress display; finish runs only after renderToFile returns, so a throwing render skips it.
void writePicture(const RenderSettings& s, const std::string& path, bool quiet)
{
    Progress progress(s.choice.figure->name, s.points, quiet);
    renderToFile(s, path, Control([&](uint64_t done) { progress.reached(done); }));
    progress.finish();
}

void print(const Report& report, bool json)
{
    std::cout << (json ? reportJson(report) : reportLines(report));
}

// Builds the options that repeat a kept draw. The seed is always included and the figure only when
// the command named one; seed 42 with no figure gives "--random 42".
std::string againText(const Candidate& c, const RenderFigure* figure)
{
    return "--random " + std::to_string(c.seed) + (figure ? " --figure \"" + figure->name + "\"" : "");
}

// Each choice gets its settings, its orbit statistics and a report, and when an output path is
// given, its picture too.
int runStats(const OrbitCommand& c)
{
    for (size_t k = 0; k < c.choices.size(); ++k) {
        const RenderSettings s = c.settingsFor(c.choices[k]);
        const OrbitStats stats = orbitStats(s, c.options);
        // A blank line separates consecutive text reports; JSON reports get none between them.
        if (k > 0 && !c.json)
            std::cout << '\n';
        print(statsReport(s.choice.figure->name, captionOf(s.choice), stats), c.json);
        if (!c.output.empty())
            writePicture(s, c.output, c.quiet);
    }
    return 0;
}

// Copies the command's search fields into a request, with the number wanted and the draw limit
// chosen by the caller: 1 and maxDraws for an interesting run, count and maxDraws × count for a
// search.
SearchRequest searchOf(const OrbitCommand& c, size_t wanted, uint64_t maxDraws)
{
    return {.figure = c.figure,
            .seed = c.seed,
            .wanted = wanted,
            .maxDraws = maxDraws,
            .interest = c.interest,
            .options = c.options,
            .threads = c.threads,
            .settingsFor = c.settingsFor};
}

// The message names the figure that was searched when one was named, and otherwise the slide
// show's figures.
std::string notFound(const OrbitCommand& c, uint64_t draws)
{
    return "no interesting " + (c.figure ? c.figure->name : std::string("slide-show figure")) + " in " +
           std::to_string(draws) + " draws from seed " + std::to_string(c.seed) +
           " (--max-draws, --min-exponent, --min-lit, --max-lit and the dimensions set how hard to look)";
}

// Asks the search for one kept candidate within maxDraws. It prints the number of draws and the
// seed, then either the full statistics report or just the figure and caption. The picture is then
// drawn to -o, or else to the default path for the kept figure.
int runInteresting(const OrbitCommand& c)
{
    const SearchResult found = searchInteresting(searchOf(c, 1, c.maxDraws));
    if (found.kept.empty()) {
        std::cerr << "quillon-render: " << notFound(c, found.draws) << '\n';
        return kExitNothingFound;
    }
    const Candidate& kept = found.kept.front();
    Report report = {{"draws", std::to_string(found.draws), true}, {"seed", std::to_string(kept.seed), true}};
    if (c.stats) {
        const Report more = statsReport(kept.settings.choice.figure->name, kept.caption, kept.stats);
        report.insert(report.end(), more.begin(), more.end());
    } else {
        report.push_back({"figure", kept.settings.choice.figure->name});
        report.push_back({"caption", kept.caption});
    }
    print(report, c.json);
    // The hint for rerunning the draw goes to stderr, so stdout holds only the report, which
    // matters for JSON.
    std::cerr << "quillon-render: kept draw " << found.draws << " (again: " << againText(kept, c.figure) << ")\n";
    // With --stats and no -o, nothing is drawn; any -o draws the picture even with --stats.
    if (!c.stats || !c.output.empty())
        writePicture(kept.settings, c.output.empty() ? c.defaultOutput(kept.settings.choice.figure) : c.output,
                     c.quiet);
    return 0;
}

// Joins the stem's bare file name, a three-digit number and the extension: stem "out/moth", k 7
// and ".png" give "moth-007.png". The folder is left off because the caller joins it and the
// contact sheet links the bare name.
std::string numberedName(const fs::path& stem, size_t k, const char* extension)
{
    char number[16];
    std::snprintf(number, sizeof number, "-%03zu", k);
    return stem.filename().string() + number + extension;
}

// The output path sets both the folder and the stem of the numbered files. Each candidate that the
// search reports through request.kept is drawn, gets a caption file and a contact-sheet entry, and
// is printed. Afterwards, index.html in the same folder lists every entry.
int runSearch(const OrbitCommand& c)
{
    // For example, -o shots/moth.png gives the folder "shots" and the stem "shots/moth", so the
    // files are shots/moth-001.png, shots/moth-001.txt and so on.
    const fs::path output = c.output.empty() ? fs::path(c.defaultOutput(c.figure)) : fs::path(c.output);
    const fs::path folder = output.parent_path();
    const fs::path stem = output.parent_path() / output.stem();
    // Told before the search, not after it has found the first figure.
    if (!folder.empty() && !fs::is_directory(folder))
        throw UsageError("no folder \"" + folder.string() + "\" for the pictures of the search");
    std::vector<SheetEntry> sheet;
    Progress progress("search", c.count, c.quiet, "figures");
    // The draw limit grows with the count: a maxDraws of 200 and a count of 10 allow 2000 draws in
    // all.
    SearchRequest request = searchOf(c, static_cast<size_t>(c.count), c.maxDraws * c.count);
    request.kept = [&](const Candidate& kept) {
        // k is one more than the entries already on the sheet, so each call's files take the next
        // number, starting at 1.
        const size_t k = sheet.size() + 1;
        const std::string picture = numberedName(stem, k, ".png");
        const RenderSettings& s = kept.settings;
        // Drawn quietly, so each picture's own progress stays hidden under the search's progress
        // of figures.
        writePicture(s, (folder / picture).string(), true);
        // The caption file holds the caption between CRLF line breaks.
        writeText((folder / numberedName(stem, k, ".txt")).string(), "\r\n" + kept.caption + "\r\n\r\n");
        sheet.push_back({.picture = picture,
                         .caption = kept.caption,
                         .exponent = kept.stats.largestExponent(),
                         .perUnitTime = kept.stats.perUnitTime,
                         .kaplanYorke = kept.stats.kaplanYorke,
                         .boxDimension = kept.stats.box ? std::optional<double>(kept.stats.box->dimension)
                                                        : std::nullopt});
        // --stats or --json prints the full report headed by the picture's path; otherwise one
        // line gives the path and the caption.
        if (c.stats || c.json) {
            Report report = {{"picture", (folder / picture).string()}};
            const Report more = statsReport(s.choice.figure->name, kept.caption, kept.stats);
            report.insert(report.end(), more.begin(), more.end());
            if (k > 1 && !c.json)
                std::cout << '\n';
            print(report, c.json);
        } else {
            std::cout << (folder / picture).string() << ": " << kept.caption << '\n';
        }
        progress.advance(1);
    };
    // The kept callback runs inside this call, so sheet and the files are filled as the search
    // goes.
    const SearchResult found = searchInteresting(request);
    progress.finish();
    const std::string title = "QUILLON: " + std::to_string(found.kept.size()) + " figures of " +
                              (c.figure ? c.figure->name : std::string("the slide show")) + " from seed " +
                              std::to_string(c.seed);
    // The contact sheet is written even when fewer figures were kept than asked for, and lists
    // only those kept.
    writeText((folder / "index.html").string(), contactSheet(title, sheet));
    std::cerr << "quillon-render: " << found.kept.size() << " figures in " << found.draws << " draws from seed "
              << c.seed << "; contact sheet " << (folder / "index.html").string() << '\n';
    // A short search still keeps its files and sheet, but it ends with kExitNothingFound.
    if (found.kept.size() < c.count) {
        std::cerr << "quillon-render: " << notFound(c, found.draws) << " after the first " << found.kept.size()
                  << '\n';
        return kExitNothingFound;
    }
    return 0;
}

// Takes the named figure alone or every slide-show figure, has surveyDraws judge count draws of
// each, and prints one row per figure. Each row gives the draws, the share rejected and the count
// for each rejecting verdict.
int runSurvey(const OrbitCommand& c)
{
    std::vector<const RenderFigure*> figures;
    for (const RenderFigure& f : renderFigures())
        if (c.figure ? &f == c.figure : f.inSlideShow)
            figures.push_back(&f);
    // Progress counts draws across all figures: 5 figures with a count of 100 give 500.
    Progress progress("survey", figures.size() * c.count, c.quiet, "draws");
    const std::vector<SurveyRow> rows =
        surveyDraws(figures, c.seed, c.count, c.settingsFor, c.interest, c.options, c.threads,
                    Control([&](uint64_t judged) { progress.reached(judged); }));
    progress.finish();
    // The rejecting verdicts in column order; row.verdicts is indexed by each verdict's underlying
    // value.
    constexpr Verdict kRejections[] = {Verdict::Escaped, Verdict::LeftFrame, Verdict::Periodic,
                                       Verdict::NotChaotic, Verdict::WeakExponent, Verdict::TooLittleLit,
                                       Verdict::TooMuchLit, Verdict::LowDimension, Verdict::HighDimension};
    // One buffer is reused for every formatted cell; snprintf cuts any cell to its 64 bytes.
    char cell[64];
    if (!c.json) {
        std::snprintf(cell, sizeof cell, "%-20s %6s %9s", "figure", "draws", "rejected");
        std::cout << cell;
        for (const Verdict v : kRejections) {
            std::snprintf(cell, sizeof cell, " %14s", verdictName(v));
            std::cout << cell;
        }
        std::cout << '\n';
    }
    for (const SurveyRow& row : rows) {
        if (c.json) {
            Report report = {{"figure", row.figure->name},
                             {"draws", std::to_string(row.draws), true},
                             {"rejected", reportNumber(row.rejected(), 4), true}};
            for (const Verdict v : kRejections)
                report.push_back({verdictName(v), std::to_string(row.verdicts[static_cast<size_t>(v)]), true});
            print(report, true);
            continue;
        }
        // The text table shows the rejected share to two decimals, and each verdict count
        // right-aligned in 14 columns under its name.
        std::snprintf(cell, sizeof cell, "%-20s %6llu %9.2f", row.figure->name.c_str(),
                      static_cast<unsigned long long>(row.draws), row.rejected());
        std::cout << cell;
        for (const Verdict v : kRejections) {
            std::snprintf(cell, sizeof cell, " %14llu",
                          static_cast<unsigned long long>(row.verdicts[static_cast<size_t>(v)]));
            std::cout << cell;
        }
        std::cout << '\n';
    }
    return 0;
}

}  // namespace

// Each mode has its own run; the final return 0 is reached only by a mode value that none of the
// cases names.
int runOrbitCommand(const OrbitCommand& c)
{
    switch (c.mode) {
    case OrbitCommand::Mode::Stats: return runStats(c);
    case OrbitCommand::Mode::Interesting: return runInteresting(c);
    case OrbitCommand::Mode::Search: return runSearch(c);
    case OrbitCommand::Mode::Survey: return runSurvey(c);
    }
    return 0;
}

}  // namespace quillon::render
