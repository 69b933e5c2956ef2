// The studio's controller on the offscreen platform: what goes wrong reaches
// the window as a message, a search told to stop ends soon with "Stopped
// looking", and a controller destroyed while its work runs stops it, writes
// no file and hands nothing back.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "studio/controller/StudioController.h"
#include "support/InTempDirectory.h"

namespace quillon::studio {
namespace {

constexpr int kWaitMs = 30000;  // only ever reached when something is broken
// Work told to stop ends within milliseconds; this leaves room for a loaded machine.
constexpr double kStopSeconds = 2;

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An export of many points: it runs until it is stopped.
// A picture of Henon at 320x240 of so many points.
render::PictureJob henonExport(const std::string& path, uint64_t points)
{
    render::RenderSettings s;
    s.request.choice = render::chooseFigure("Henon", {});
    s.request.framing = {.width = 320, .height = 240};
    s.request.points = points;
    return {.settings = s, .path = path};
}

render::PictureJob longExport(const std::string& path) { return henonExport(path, 2'000'000'000); }

struct FailureCase {
    const char* name;
    std::function<void(StudioController&)> act;
    const char* title;
    const char* says;  // a part of the message
};

TEST(StudioController, WhatGoesWrongReachesTheWindowAsAMessage)
{
    testing::InTempDirectory here;
    const FailureCase cases[] = {
        {"fitting an orbit that escapes (a job that fails)",
         [](StudioController& c) {
             c.setValue(0, 5);
             c.fitView();
         },
         "Fit the Orbit", "The orbit cannot be framed: the orbit has no finite points to frame"},
        {"an export into a folder that is not there",
         [](StudioController& c) {
             c.startExport("Export Picture", henonExport("nowhere/x.png", 1000));
         },
         "Export Picture", "cannot write in nowhere"},
        {"a second export while one runs",
         [](StudioController& c) {
             c.startExport("Export Picture", longExport("long.png"));
             EXPECT_FALSE(c.readyToExport("Export Video"));
             c.cancelExport();
         },
         "Export Video", "An export is under way"},
        {"a search through the diagram",
         [](StudioController& c) {
             c.setFigure(render::findFigure("Bifurcation"));
             c.lookForInteresting();
             EXPECT_FALSE(c.searching());
         },
         "Interesting", "no random parameters"},
        {"a file that is not there", [](StudioController& c) { c.openPath("missing.png"); }, "Open", "missing.png"},
        {"a caption QUILLON did not write", [](StudioController& c) { c.openCaption("Nothing at all"); }, "Caption",
         "is not a caption QUILLON wrote"},
        {"a background that is no colour", [](StudioController& c) { c.setBackground("greenish"); }, "Background",
         "\"greenish\" is no colour"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioController controller;
        controller.setBudget(100'000);
        QSignalSpy failed(&controller, &StudioController::failed);
        c.act(controller);
        ASSERT_TRUE(failed.count() > 0 || failed.wait(kWaitMs));
        EXPECT_EQ(failed.first().at(0).toString(), c.title);
        EXPECT_TRUE(failed.first().at(1).toString().contains(c.says)) << failed.first().at(1).toString().toStdString();
        // An export under way ends before the next case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.exporting(); }, kWaitMs));
    }
}

TEST(StudioController, ASearchToldToStopEndsSoonWithStoppedLooking)
{
    StudioController controller;
    QSignalSpy messages(&controller, &StudioController::message);
    QSignalSpy ended(&controller, &StudioController::jobEnded);
    const Place before = controller.model().place();
    controller.lookForInteresting();
    ASSERT_TRUE(controller.searching());
    EXPECT_EQ(messages.last().at(0).toString(), "Looking for an interesting figure…");
    // Stopped at once, long before a draw is judged whole (a picture of a
    // million points at least): the search cannot have found one.
    const auto asked = Clock::now();
    controller.lookForInteresting();  // the button reads "Stop"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.searching(); }, kWaitMs));
    EXPECT_LT(secondsSince(asked), kStopSeconds);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.first().at(0).value<StudioController::Job>(), StudioController::Job::Search);
    EXPECT_EQ(messages.last().at(0).toString(), "Stopped looking");
    EXPECT_EQ(controller.model().place(), before);
}

// Interesting on five families finds a figure and frames it; Random on a
// figure whose draws often escape never leaves the view black.
TEST(StudioController, InterestingAndRandomFindFramedFigures)
{
    const auto litOf = [](const StudioController& c) {
        const render::RenderSettings s = c.model().pictureSettings(framingOfSize(320, 240), 1'000'000, 1);
        return render::judgePicture(s).lit;
    };
    for (const char* name : {"Henon", "Hopalong", "Threeply", "Tetras", "Lorenz Orbits (XY)"}) {
        SCOPED_TRACE(name);
        StudioController controller;
        controller.setBudget(100'000);
        controller.setFigure(render::findFigure(name));
        QSignalSpy messages(&controller, &StudioController::message);
        controller.lookForInteresting();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.searching(); }, kWaitMs));
        EXPECT_TRUE(messages.last().at(0).toString().startsWith("Found at draw")) << messages.last().at(0).toString().toStdString();
        ASSERT_TRUE(controller.model().settings().request.view.has_value());
        EXPECT_GT(litOf(controller), 0.01);
    }
    StudioController controller;
    controller.setBudget(100'000);
    controller.setFigure(render::findFigure("Eqn 3"));
    for (int k = 0; k < 4; ++k) {
        const std::vector<double> before = controller.model().settings().request.choice.values;
        controller.setRandom();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.searching(); }, kWaitMs));
        EXPECT_NE(controller.model().settings().request.choice.values, before);
        const render::RenderSettings s = controller.model().pictureSettings(framingOfSize(320, 240), 100'000, 1);
        EXPECT_NE(render::followOrbit(s, {.steps = 20'000}).outcome, render::Outcome::Escaped);
        EXPECT_GT(litOf(controller), 0.002);
    }
}

struct DestroyCase {
    const char* name;
    std::function<void(StudioController&)> start;
    const char* unwritten;  // a file the work would have written
};

TEST(StudioController, DestroyedWhileWorkRunsItStopsAndHandsNothingBack)
{
    testing::InTempDirectory here;
    const DestroyCase cases[] = {
        {"a search", [](StudioController& c) { c.lookForInteresting(); }, nullptr},
        {"an export", [](StudioController& c) { c.startExport("Export Picture", longExport("poster.png")); },
         "poster.png"},
        {"a fit and a search at once",
         [](StudioController& c) {
             c.fitView();
             c.lookForInteresting();
         },
         nullptr},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_unique<StudioController>();
        controller->setBudget(100'000);
        int late = 0;
        bool gone = false;
        QObject listener;
        const auto count = [&] { late += gone; };
        QObject::connect(controller.get(), &StudioController::message, &listener, count);
        QObject::connect(controller.get(), &StudioController::failed, &listener, count);
        QObject::connect(controller.get(), &StudioController::jobEnded, &listener, count);
        QObject::connect(controller.get(), &StudioController::modelChanged, &listener, count);
        c.start(*controller);
        QTest::qWait(30);
        const auto asked = Clock::now();
        gone = true;
        controller.reset();
        EXPECT_LT(secondsSince(asked), kStopSeconds);
        // The results queued as it went are dropped with it.
        QTest::qWait(200);
        EXPECT_EQ(late, 0);
        if (c.unwritten) {
            EXPECT_FALSE(QFileInfo::exists(c.unwritten));
        }
    }
}

// The preview counting on and on ends when told: Stop ends it where it
// stands (the status says "stopped"), Keep going off ends it at its goal
// (reached long ago here, the status says "done"), and nothing is counted
// after either.
TEST(StudioController, StopAndKeepGoingOffEndThePreviewsCount)
{
    struct Case {
        const char* what;
        std::function<void(StudioController&)> end;
        const char* says;
    };
    const Case cases[] = {
        {"Stop", [](StudioController& c) { c.stopPreview(); }, "· stopped"},
        {"Keep going off", [](StudioController& c) { c.setKeepGoing(false); }, "· done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StudioController controller;
        controller.setPreviewSize([] { return QSize(320, 240); });
        controller.setBudget(100'000);
        QString status;
        QObject::connect(&controller, &StudioController::previewStatus, &controller,
                         [&](const QString& text) { status = text; });
        controller.setKeepGoing(true);
        controller.restartPreview();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.lastFrame().points > 3'000'000; }, kWaitMs));
        ASSERT_FALSE(controller.lastFrame().done);
        c.end(controller);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.lastFrame().done; }, kWaitMs));
        EXPECT_TRUE(status.endsWith(c.says)) << status.toStdString();
        const uint64_t points = controller.lastFrame().points;
        QTest::qWait(300);
        EXPECT_EQ(controller.lastFrame().points, points);
    }
}

// A new view's young count is shown under the last picture, moved to the new
// view, until a picture as good to look at comes and replaces it.
TEST(StudioController, ANewViewKeepsTheLastPictureUntilItsCountIsAsGood)
{
    StudioController controller;
    controller.setPreviewSize([] { return QSize(800, 600); });
    std::vector<std::pair<uint64_t, bool>> frames;  // points, replaces
    QObject::connect(&controller, &StudioController::frameReady, &controller,
                     [&](const QImage&, const ViewOnScreen&, bool replaces) {
                         frames.emplace_back(controller.lastFrame().points, replaces);
                     });
    controller.restartPreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.lastFrame().done; }, kWaitMs));
    frames.clear();
    controller.moveView([](const ViewOnScreen& s) { return s.pannedBy(40, 10); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.empty() && controller.lastFrame().done; }, kWaitMs));
    ASSERT_GE(frames.size(), 2u);
    // The first picture of the new view is a speckle: the last one stays.
    EXPECT_FALSE(frames.front().second);
    EXPECT_TRUE(frames.back().second);
    // Once replaced, every later picture of the same count replaces too.
    const auto first = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.second; });
    EXPECT_TRUE(std::all_of(first, frames.end(), [](const auto& f) { return f.second; }));
}

}  // namespace
}  // namespace quillon::studio
