// Every long call stops when its control is told to, whatever it is doing
// (counting, drawing, writing in bands or to a video, following an orbit,
// searching, surveying), and leaves no file of its own behind; files it was
// given stay as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "render/analysis/Search.h"
#include "render/engine/Bands.h"
#include "render/engine/CountsRender.h"
#include "render/jobs/Job.h"
#include "render/video/Video.h"
#include "support/InTempDirectory.h"

namespace quillon::render {
namespace {

namespace fs = std::filesystem;

RenderSettings endless(const char* figure, Style style)
{
    RenderSettings s;
    s.request.choice = chooseFigure(figure, {});
    s.request.framing = {.width = 64, .height = 48};
    s.request.style = style;
    s.request.points = 1'000'000'000'000;
    s.run.threads = 2;
    return s;
}

// Judged by a rule no draw passes, the draws go on to the end.
SearchRequest endlessSearch()
{
    SearchRequest r{.figure = findFigure("Henon"), .seed = 3, .maxDraws = 1'000'000, .threads = 2};
    r.interest.minExponent = 100;
    r.settingsFor = [](const FigureChoice& choice) {
        RenderSettings s = endless("Henon", Style::Density);
        s.request.choice = choice;
        s.request.points = 100'000;
        return s;
    };
    return r;
}

struct Case {
    const char* name;
    std::function<void(const Control&)> run;  // throws Stopped, or returns false
};

TEST(Control, EveryLongCallStopsWhenToldAndLeavesNoFile)
{
    testing::InTempDirectory here;
    RenderSettings small = endless("Henon", Style::Density);
    small.request.points = 5000;
    renderKeepingCounts(small, "", "kept.exr");
    const std::string kept = testing::bytesOf("kept.exr");
    const Case cases[] = {
        {"counting", [](const Control& c) {
             DensityCounter counter(countRequest(endless("Hopalong", Style::Density)));
             // Counting reports a stop by returning false rather than throwing, so that is turned
             // into Stopped here and the harness can treat every case the same way.
             if (!counter.countTo(1'000'000'000'000, c))
                 throw Stopped();
         }},
        {"a density picture", [](const Control& c) { renderToFile(endless("Henon", Style::Density), "d.png", c); }},
        {"a classic picture", [](const Control& c) { renderToFile(endless("Lozi", Style::Classic), "c.png", c); }},
        {"the diagram, classic", [](const Control& c) {
             RenderSettings s = endless("Bifurcation", Style::Classic);
             s.request.framing = {.width = 1000, .height = 300};
             renderToFile(s, "b.png", c);
         }},
        {"a picture in bands", [](const Control& c) {
             RenderSettings s = endless("Henon", Style::Density);
             // Four bands of 12 rows exactly cover the 48 rows of the frame.
             renderInBands(s, "bands.png", BandPlan{.bands = 4, .rows = 12}, c);
         }},
        {"a video", [](const Control& c) {
             VideoSettings v{.seconds = 100, .fps = 10};
             RenderSettings s = endless("Henon", Style::Density);
             s.request.points = 1'000'000'000;
             makeVideo(s, v, "v.mp4", c);
         }},
        {"counts kept", [](const Control& c) {
             renderKeepingCounts(endless("Henon", Style::Density), "k.png", "k.exr", c);
         }},
        {"counts counted on", [](const Control& c) {
             // This reads the file made before the cases and counts on from it; the check after
             // each case demands that kept.exr stays byte for byte as it was.
             StoredCounts stored = readStoredCounts("kept.exr");
             const RenderSettings s = stored.settings;
             continueToFile(std::move(stored), s, 1'000'000'000'000, "on.png", c);
         }},
        {"an orbit followed", [](const Control& c) {
             orbitStats(endless("Henon", Style::Density), {.steps = 1'000'000'000'000}, c);
         }},
        {"a search", [](const Control& c) { searchInteresting(endlessSearch(), c); }},
        {"a survey", [](const Control& c) {
             const SearchRequest r = endlessSearch();
             surveyDraws({r.figure}, 1, 1'000'000, r.settingsFor, r.interest, {}, 2, c);
         }},
        {"a job", [](const Control& c) {
             QuietSink sink;
             runJob(PictureJob{.settings = endless("Henon", Style::Density), .path = "job.png"}, c, sink);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh control, so a stop given to an earlier case cannot carry over
        // into this one.
        const Control control;
        // The worker thread writes this flag and the test reads it only after join, which orders
        // the two.
        bool stopped = false;
        std::thread work([&] {
            try {
                k.run(control);
            } catch (const Stopped&) {
                stopped = true;
            }
        });
        // Well under way (the work would take hours), then told; how soon it
        // stops is quillon-bench's to measure.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        control.stop();
        work.join();
        // A call that returns normally instead of throwing Stopped leaves the flag false, and the
        // case fails.
        EXPECT_TRUE(stopped);
        // Any entry other than kept.exr fails the case, whether it is a finished output, a partial
        // one or a scratch file.
        for (const auto& entry : fs::directory_iterator("."))
            EXPECT_EQ(entry.path().filename(), "kept.exr") << "left " << entry.path();
        EXPECT_EQ(testing::bytesOf("kept.exr"), kept);
    }
}

}  // namespace
}  // namespace quillon::render
