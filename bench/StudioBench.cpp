// The studio's preview as a user feels it: from a parameter change to the
// first picture (at 1280x800) and from a new look to the picture coloured
// again (at 1920x1080), for a few figures, median of several changes each;
// from a turn of the camera to the first picture of the figure turned (at
// 1280x800), with the time the first turn of a figure takes to find its middle;
// then, counting at full speed, the interface thread's longest wait and, for
// a few figures and colour modes, the preview's counting rate against the
// command line's for the same settings and points.
//
//   build/quillon-studio-bench
//   build/quillon-studio-bench --counting ["Lorenz by turn"]   the counting rows only
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QElapsedTimer>
#include <QEventLoop>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "render/engine/Render.h"
#include "studio/controller/PreviewWorker.h"
#include "studio/model/StudioModel.h"

using namespace quillon;

namespace {

constexpr int kChanges = 9;

// Milliseconds from a request to its first picture on the interface thread
// (pictures of earlier requests still on their way do not count).
double firstPictureMs(studio::PreviewWorker& worker, const render::RenderSettings& s)
{
    QEventLoop loop;
    uint64_t generation = 0;
    const auto connection = QObject::connect(&worker, &studio::PreviewWorker::frameReady, &loop,
                                             [&](const studio::PreviewFrame& frame) {
                                                 if (frame.generation == generation)
                                                     loop.quit();
                                             });
    QElapsedTimer timer;
    timer.start();
    generation = worker.recount(s, s.request.points, false);
    loop.exec();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

// Milliseconds to colour counts again in another look, as the preview's
// thread does for a new look.
double retoneMs(const render::CountGrids& grids, const render::RenderSettings& look)
{
    QElapsedTimer timer;
    timer.start();
    const QImage picture =
        studio::PreviewWorker::pictureOf(grids, look.request.framing.width, look.request.framing.height, look);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 + 0 * picture.width();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


// Counts a request on and on for `seconds`, on every core, while the
// interface thread ticks every millisecond and takes every frame as the
// window does (a copy of its picture). The longest wait between two ticks
// beyond the millisecond, and the preview's counting rate as its status
// tells it: the points of the picture it shows when stopped at the end, over
// the seconds they took.
struct FullSpeed {
    double stallMs = 0;
    double pointsPerSecond = 0;
    uint64_t points = 0;  // counted by the last picture
    double cpuSeconds = 0;  // the process's processor time meanwhile
};

// Processor seconds the process has had: a machine others share takes turns
// from the counting, never processor time.
double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

FullSpeed countFullSpeed(studio::PreviewWorker& worker, const render::RenderSettings& s, double seconds,
                         bool ticking)
{
    FullSpeed result;
    const double cpuBefore = cpuSeconds();
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    if (!ticking) {  // a look ten times a second only, to end on time
        ticks.setTimerType(Qt::CoarseTimer);
        ticks.setInterval(100);
    }
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.stallMs = std::max(result.stallMs, static_cast<double>(now - last) / 1e6 - ticks.interval());
        last = now;
        if (now > seconds * 1e9)
            loop.quit();
    });
    QImage shown;
    uint64_t generation = 0;
    const auto connection = QObject::connect(&worker, &studio::PreviewWorker::frameReady, &loop,
                                             [&](const studio::PreviewFrame& frame) {
                                                 shown = frame.image.copy();
                                                 if (frame.generation == generation && frame.seconds > 0.5 &&
                                                     frame.points > frame.from) {
                                                     result.points = frame.points;
                                                     result.pointsPerSecond =
                                                         static_cast<double>(frame.points - frame.from) / frame.seconds;
                                                 }
                                             });
    ticks.start(ticking ? 1 : 100);
    generation = worker.recount(s, studio::kPreviewPoints, true);
    loop.exec();
    ticks.stop();
    // Stopped, the count shows its last picture: the points it reached and
    // when, to the moment.
    QObject::disconnect(connection);
    bool stopped = false;
    QObject::connect(&worker, &studio::PreviewWorker::frameReady, &loop, [&](const studio::PreviewFrame& frame) {
        if (frame.generation != generation || !frame.done)
            return;
        stopped = true;
        result.points = frame.points;
        result.pointsPerSecond = static_cast<double>(frame.points - frame.from) / frame.seconds;
        loop.quit();
    });
    worker.stop();
    if (!stopped)
        loop.exec();
    result.cpuSeconds = cpuSeconds() - cpuBefore;
    return result;
}

// Points a second of the command line's density picture of the settings, at
// their points, counted as quillon-render counts them: at once, on every
// core, no picture until the end. It counts at the preview's niceness, so
// that both rates are the engine's on a machine others share too.
struct CommandLineRate {
    double pointsPerSecond = 0;
    double cpuSeconds = 0;
};

CommandLineRate commandLineRate(const render::RenderSettings& s)
{
    double seconds = 0;
    const double cpuBefore = cpuSeconds();
    std::thread counting([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), studio::PreviewWorker::kCountingNiceness);
        QElapsedTimer timer;
        timer.start();
        render::RenderSettings resolved = s;
        render::resolveColourRange(resolved);
        render::countPicture(resolved);
        seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    });
    counting.join();
    return {static_cast<double>(s.request.points) / seconds, cpuSeconds() - cpuBefore};
}

// A case of the counting rows: a figure in a colour mode.
struct CountingCase {
    const char* label;
    const char* figure;
    quillon::OrbitColour colour;
};

const CountingCase kCountingCases[] = {
    {"Henon", "Henon", quillon::OrbitColour::None},
    {"Threeply", "Threeply", quillon::OrbitColour::None},
    {"Lorenz by turn", "Lorenz Orbits (XZ)", quillon::OrbitColour::Turn},
    {"Sierpi", "Sierpi", quillon::OrbitColour::None},
    {"Bifurcation", "Bifurcation", quillon::OrbitColour::None},
};
constexpr int kRounds = 3;
constexpr double kCountingSeconds = 6;

void responsiveness(int cores)
{
    std::printf("studio preview, %d threads; median of %d changes\n", cores, kChanges);
    std::printf("%-22s %22s %22s\n", "figure", "first frame 1280x800", "retone 1920x1080");
    double worstFirst = 0, worstRetone = 0;
    for (const char* name : {"Henon", "Hopalong", "Lorenz Orbits (XZ)", "Sierpi", "Bifurcation"}) {
        studio::StudioModel model;
        model.setFigure(render::findFigure(name));
        studio::PreviewWorker worker;
        std::vector<double> changes, looks;
        for (int k = 0; k < kChanges; ++k) {
            // A parameter change at 1280x800: the time to its first picture.
            model.setSeed(static_cast<uint32_t>(k + 2));
            render::RenderSettings s =
                model.pictureSettings(studio::framingOfSize(1280, 800), studio::kPreviewPoints, 1);
            s.run.threads = cores;
            changes.push_back(firstPictureMs(worker, s));
        }
        // A new look of the counts of a 1920x1080 preview.
        render::RenderSettings s =
            model.pictureSettings(studio::framingOfSize(1920, 1080), studio::kPreviewPoints, 1);
        s.run.threads = cores;
        const render::DensityCounter counted = render::countPicture(s);
        for (int k = 0; k < kChanges; ++k) {
            model.setPalette(k % 2 ? "ember" : "viridis");
            looks.push_back(retoneMs(counted.grids(), model.pictureSettings(s.request.framing, s.request.points, 1)));
        }
        worstFirst = std::max(worstFirst, median(changes));
        worstRetone = std::max(worstRetone, median(looks));
        std::printf("%-22s %22.1f %22.1f\n", name, median(changes), median(looks));
    }
    std::printf("studio first frame ms: %.1f (the slowest figure's median)\n", worstFirst);
    std::printf("studio retone ms: %.1f (the slowest figure's median)\n", worstRetone);

    // Turning a figure seen in depth, as a drag does: a few degrees a step.
    std::printf("%-22s %22s %22s\n", "figure turned", "first frame 1280x800", "finding its middle");
    double worstTurn = 0;
    for (const char* name : {"Lorenz Orbits (XZ)", "Rossler", "Aizawa"}) {
        studio::StudioModel model;
        model.setFigure(render::findFigure(name));
        model.turnBy(30, 20);
        QElapsedTimer pivotTimer;
        pivotTimer.start();
        model.findPivot();
        const double pivotMs = static_cast<double>(pivotTimer.nsecsElapsed()) / 1e6;
        studio::PreviewWorker worker;
        std::vector<double> turns;
        for (int k = 0; k < kChanges; ++k) {
            model.turnBy(3, k % 2 ? 1 : -1);
            render::RenderSettings s =
                model.pictureSettings(studio::framingOfSize(1280, 800), studio::kPreviewPoints, 1);
            s.run.threads = cores;
            turns.push_back(firstPictureMs(worker, s));
        }
        worstTurn = std::max(worstTurn, median(turns));
        std::printf("%-22s %22.1f %22.1f\n", name, median(turns), pivotMs);
    }
    std::printf("studio first frame after a turn ms: %.1f (the slowest figure's median)\n", worstTurn);

}

void counting(int cores, const char* only)
{
    // Counting at full speed: the interface thread's longest wait, and the
    // preview's rate against the command line's in the same run, case by case.
    {
        studio::StudioModel model;
        render::RenderSettings s = model.pictureSettings(studio::framingOfSize(1280, 800), 400'000'000, 1);
        s.run.threads = cores;
        studio::PreviewWorker worker;
        worker.setQuality(studio::kHighestQuality);
        const FullSpeed stalls = countFullSpeed(worker, s, 3, true);
        std::printf("studio interface stall max ms: %.2f\n", stalls.stallMs);
    }
    std::printf("%-16s %16s %16s %8s %14s\n", "counting", "studio points/s", "command line", "ratio",
                "per cpu second");
    std::vector<std::pair<const char*, double>> ratios;
    for (const CountingCase& c : kCountingCases) {
        if (only && std::string(c.label) != only)
            continue;
        studio::StudioModel model;
        model.setFigure(render::findFigure(c.figure));
        model.setColour(c.colour);
        render::RenderSettings s = model.pictureSettings(studio::framingOfSize(1280, 800), 1, 1);
        s.run.threads = cores;
        // The preview counts on and on (no quality stops it); the command
        // line then counts as many points at once.
        // Rounds of each in turn, the best of each kept: a machine others
        // share slows one or the other now and then, never speeds one up.
        // Beside, the points per processor second of each, which the others'
        // turns do not sway: where the rates differ and these agree, the
        // machine was busy, not the preview.
        double studioBest = 0, commandBest = 0, studioPerCpu = 0, commandPerCpu = 0;
        for (int round = 0; round < kRounds; ++round) {
            studio::PreviewWorker worker;
            worker.setQuality(studio::kHighestQuality);
            const FullSpeed studioRate = countFullSpeed(worker, s, kCountingSeconds, false);
            render::RenderSettings same = s;
            same.request.points = std::max<uint64_t>(studioRate.points, 1'000'000);
            studioBest = std::max(studioBest, studioRate.pointsPerSecond);
            const CommandLineRate command = commandLineRate(same);
            commandBest = std::max(commandBest, command.pointsPerSecond);
            if (studioRate.cpuSeconds > 0 && command.cpuSeconds > 0) {
                studioPerCpu = std::max(studioPerCpu, static_cast<double>(studioRate.points) / studioRate.cpuSeconds);
                commandPerCpu = std::max(commandPerCpu, static_cast<double>(same.request.points) / command.cpuSeconds);
            }
        }
        std::printf("%-16s %16.3g %16.3g %8.2f %14.2f\n", c.label, studioBest, commandBest, studioBest / commandBest,
                    commandPerCpu > 0 ? studioPerCpu / commandPerCpu : 0.0);
        ratios.emplace_back(c.label, studioBest / commandBest);
    }
    for (const auto& [label, ratio] : ratios)
        std::printf("studio counting %s: ratio %.2f\n", label, ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // --counting [CASE]: the counting rows only (of one case).
    const bool countingOnly = argc > 1 && std::string(argv[1]) == "--counting";
    if (!countingOnly)
        responsiveness(cores);
    counting(cores, countingOnly && argc > 2 ? argv[2] : nullptr);
    return 0;
}
