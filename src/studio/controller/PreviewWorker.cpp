#include "studio/controller/PreviewWorker.h"

#include <QMetaObject>
#include <QPointer>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <type_traits>

#include "render/look/Colourise.h"

namespace quillon::studio {

using namespace render;

namespace {

// The points of one step of a count.
constexpr uint64_t kStepPoints = uint64_t{1} << 28;

// Copies counts into grids of their size (made once, then reused).
void copyGrids(const CountGrids& from, CountGrids& to)
{
    const auto copy = [](const auto& source, auto& target) {
        using Grid = std::decay_t<decltype(target)>;
        if (target.size() != source.size())
            target = Grid(source.size());
        if (!source.empty())
            std::memcpy(target.data(), source.data(), source.size() * sizeof(*source.data()));
    };
    copy(from.counts, to.counts);
    copy(from.values, to.values);
    copy(from.cosines, to.cosines);
    copy(from.sines, to.sines);
    copy(from.nearness, to.nearness);
    copy(from.nearest, to.nearest);
}

// Tells the interface thread's calls that a count is under way.
class CountingFlag {
public:
    CountingFlag(bool& flag, std::mutex& mutex) : flag_(flag), mutex_(mutex) { set(true); }
    ~CountingFlag() { set(false); }
    CountingFlag(const CountingFlag&) = delete;
    CountingFlag& operator=(const CountingFlag&) = delete;

private:
    void set(bool value)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        flag_ = value;
    }
    bool& flag_;
    std::mutex& mutex_;
};


// Whether the colour range found for one count is the other's: the same
// orbits, seen on the same plane and coloured alike. The camera is no part of
// it, so that a turn of a figure coloured by speed does not look for it again.
bool sameColourRange(const RenderSettings& a, const RenderSettings& b)
{
    const Request &x = a.request, &y = b.request;
    return x.choice.figure == y.choice.figure && x.choice.values == y.choice.values && x.seed == y.seed &&
           x.points == y.points && x.plan == y.plan && x.framing.frameWidth == y.framing.frameWidth &&
           x.framing.frameHeight == y.framing.frameHeight && x.framing.width == y.framing.width &&
           x.framing.height == y.framing.height && a.look.colour == b.look.colour &&
           a.look.turnInRange == b.look.turnInRange;
}

}  // namespace

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent), thread_([this] { loop(); }) {}

PreviewWorker::~PreviewWorker()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        running_.stop();
    }
    wake_.notify_all();
    thread_.join();
}

uint64_t PreviewWorker::recount(const RenderSettings& settings, uint64_t budget, bool keepGoing)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = Job{settings, ++generation_, budget};
        countedDepth_ = depthGridsOf(settings);
        budget_ = budget;
        look_ = settings;
        retonePending_ = false;
        keepGoing_ = keepGoing;
        running_.stop();
    }
    wake_.notify_all();
    return generation_;
}

uint64_t PreviewWorker::adoptCounts(std::shared_ptr<const StoredCounts> stored, const RenderSettings& settings)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = Job{settings, ++generation_, settings.request.points, false, std::move(stored)};
        countedDepth_ = {};  // a counts file keeps the hits and colours only
        budget_ = settings.request.points;
        look_ = settings;
        retonePending_ = false;
        running_.stop();
    }
    wake_.notify_all();
    return generation_;
}

void PreviewWorker::countOn(uint64_t budget, bool keepGoing)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        keepGoing_ = keepGoing;
        budget_ = budget;
        // A count under way sees the new budget itself; one that has ended
        // (or is about to) is taken up again.
        if (pending_)
            pending_->budget = budget;
        else
            pending_ = Job{look_, generation_, budget, true};
    }
    wake_.notify_all();
}

void PreviewWorker::retone(const RenderSettings& settings)
{
    // A depth look the counts were not counted for (fog or colour wants the
    // nearness sums, solid the nearest points) counts them again, with it.
    if (!countsHold(countedDepth_, settings)) {
        recount(settings, budget_, keepGoing_);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        look_ = settings;
        if (pending_)
            pending_->settings = settings;
        retonePending_ = true;
        // A count under way stops for a moment to show the new look at once.
        if (counting_) {
            retoneStop_ = true;
            running_.stop();
        }
    }
    wake_.notify_all();
}

void PreviewWorker::setKeepGoing(bool keepGoing)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    keepGoing_ = keepGoing;
    // Off: the count ends at once if its goal is reached, and goes on to it
    // if not.
    if (!keepGoing && counting_) {
        recheckStop_ = true;
        running_.stop();
    }
}

void PreviewWorker::setQuality(double hitsPerLit)
{
    quality_ = hitsPerLit;
}

void PreviewWorker::stop()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pending_ && pending_->resume)
        pending_.reset();
    if (counting_) {
        haltStop_ = true;
        running_.stop();
    }
}

Control PreviewWorker::running()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

RenderSettings PreviewWorker::lookNow()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    retonePending_ = false;
    return look_;
}

void PreviewWorker::loop()
{
    // Counting yields the processor to the interface: this thread and the
    // counting threads it starts (which take its niceness) run a little below
    // the interface thread, so that a click or a frame never waits for a
    // counting thread's turn to end. Where the system refuses, they run as
    // they are.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kCountingNiceness);
    for (;;) {
        std::optional<Job> job;
        bool retone = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_ || retonePending_; });
            if (quit_)
                return;
            job = std::move(pending_);
            pending_.reset();
            retone = retonePending_ && !job;
            running_ = Control();
            retoneStop_ = recheckStop_ = haltStop_ = false;
        }
        try {
            if (job && job->stored)
                adopt(*job);
            else if (job && job->resume)
                resume(*job);
            else if (job && job->settings.request.style == Style::Classic)
                drawClassic(*job);
            else if (job)
                count(std::move(*job));
            else if (retone && counter_) {
                const RenderSettings look = lookNow();
                PreviewFrame frame{.generation = countedGeneration_, .points = counter_->points()};
                frame.image = pictureOf(counter_->grids(), counted_.request.framing.width, counted_.request.framing.height,
                                        countedLook(look), &frame.litPixels, &frame.inside);
                frame.done = countedDone_;
                frame.stopped = countedStopped_;
                post(std::move(frame));
            } else if (retone) {
                lookNow();
            }
        } catch (const Stopped&) {
            continue;  // a newer request, or the end, is waiting
        } catch (const std::exception& e) {
            counter_.reset();
            postFailure(QString::fromStdString(e.what()), job ? job->generation : countedGeneration_);
        }
    }
}

void PreviewWorker::count(Job job)
{
    const auto start = std::chrono::steady_clock::now();
    counter_.reset();
    if (!job.settings.look.colourRange && foundRange_ && sameColourRange(*foundRange_, job.settings))
        job.settings.look.colourRange = foundRange_->look.colourRange;
    resolveColourRange(job.settings);
    if (job.settings.look.colourRange)
        foundRange_ = job.settings;
    if (job.settings.request.camera && !job.settings.request.camera->pivot) {
        findPivotOf(job.settings);
        const Request& r = job.settings.request;
        const Place place{r.choice.figure, r.choice.values, r.seed, r.view};
        QMetaObject::invokeMethod(
            this, [this, place, pivot = *r.camera->pivot] { emit pivotFound(place, pivot); }, Qt::QueuedConnection);
    }
    counted_ = job.settings;
    countedGeneration_ = job.generation;
    runFrom_ = 0;
    counter_ = std::make_unique<DensityCounter>(countRequest(job.settings));
    countToGoal(start);
}

void PreviewWorker::adopt(const Job& job)
{
    const auto start = std::chrono::steady_clock::now();
    counter_.reset();
    counted_ = job.settings;
    countedGeneration_ = job.generation;
    counter_ = std::make_unique<DensityCounter>(countRequest(counted_));
    counter_->adopt(gridsOf(job.stored->data, counted_.look.colour), counted_.request.points);
    runFrom_ = counter_->points();  // none counted here
    showCounts(counter_->grids(), counter_->points(), true, start);
}

RenderSettings PreviewWorker::countedLook(RenderSettings look) const
{
    // The counts' own grid and colour range, whatever the look asked for.
    look.request.supersampling = counted_.request.supersampling;
    look.request.camera = counted_.request.camera;  // with the middle it was counted about
    look.look.colourRange = counted_.look.colourRange;
    return look;
}

void PreviewWorker::resume(const Job& job)
{
    if (!counter_ || job.generation != countedGeneration_ || counted_.request.style != Style::Density)
        return;
    runFrom_ = counter_->points();
    countToGoal(std::chrono::steady_clock::now());
}

CountQuality PreviewWorker::showCounts(const CountGrids& grids, uint64_t points, bool done,
                                      std::chrono::steady_clock::time_point start, bool stopped)
{
    // The seconds the points took, not counting the picture's own.
    PreviewFrame frame{.generation = countedGeneration_, .points = points, .from = runFrom_,
                       .seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                       .done = done, .stopped = stopped};
    frame.image = pictureOf(grids, counted_.request.framing.width, counted_.request.framing.height,
                            countedLook(lookNow()), &frame.litPixels, &frame.inside);
    const CountQuality quality = frame.quality();
    countedDone_ = done;
    countedStopped_ = stopped;
    post(std::move(frame));
    return quality;
}

CountGoal PreviewWorker::goalNow() const
{
    return {.hitsPerLit = quality_, .minPoints = budget_, .keepGoing = keepGoing_, .maxPoints = kMaxPoints / 2};
}

void PreviewWorker::countToGoal(std::chrono::steady_clock::time_point start)
{
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    // The counter adds up its points when a count returns; between, the
    // progress tells those of the count under way.
    uint64_t before = 0, done = 0;
    Clock::time_point lastShown = Clock::now();
    double showCost = 0;  // seconds the last picture took
    const auto show = [&](const CountGrids& grids, uint64_t points, bool finished, bool stopped = false) {
        const auto began = Clock::now();
        const CountQuality quality = showCounts(grids, points, finished, start, stopped);
        lastShown = Clock::now();
        showCost = since(began);
        return quality;
    };
    // A young count is shown often, an older one as often as keeps the
    // pictures' cost a small share of the counting.
    const auto interval = [&] {
        const double share = since(start) < kYoungSeconds ? kYoungSnapshotShare : kSnapshotShare;
        return std::clamp(showCost / share, kSnapshotSeconds, kLongestSnapshotSeconds);
    };
    // A snapshot is taken while the other counting threads wait to add their
    // counts in: it is only copied then, and coloured once they go on, at the
    // next progress told on this thread.
    CountGrids snapshot;
    std::optional<uint64_t> snapshotPoints;
    const auto equip = [&](Control& control) {
        control.setProgress([&](uint64_t points) {
            done = points;
            if (snapshotPoints) {
                show(snapshot, *snapshotPoints, false);
                snapshotPoints.reset();
            }
        });
        control.setSnapshots(interval(), [&](const CountGrids& grids) {
            copyGrids(grids, snapshot);
            snapshotPoints = before + done;
        });
    };
    Control control = running();
    const CountingFlag flag(counting_, mutex_);
    CountQuality quality;
    if (counter_->points() > 0)
        quality = qualityOf(counter_->grids(), counter_->points());
    for (;;) {
        const uint64_t points = counter_->points();
        const CountGoal goal = goalNow();
        if (points > 0 && !countGoesOn(quality, goal)) {
            show(counter_->grids(), points, true);
            return;
        }
        // A small count first, so that the first picture comes at once
        // whatever the figure; then the budget; then steps that add a share
        // of what is counted. A step's orbits are listed before it starts,
        // and a few hundred of them are quick to list whatever the count.
        uint64_t target = points == 0 ? std::min(kFirstPoints, std::max<uint64_t>(1, goal.minPoints))
                          : points < goal.minPoints ? goal.minPoints
                                                    : points + std::max(points / kStepShare, kFirstPoints);
        target = std::min({target, points + kStepPoints, goal.maxPoints});
        before = points;
        done = 0;
        equip(control);
        if (counter_->countTo(target, control)) {
            quality = qualityOf(counter_->grids(), counter_->points());
            if (points == 0 || since(lastShown) >= interval())
                quality = show(counter_->grids(), counter_->points(), false);
            continue;
        }
        // Stopped for a new look (shown, and the count goes on), to look at
        // the goal again, or to end here (shown as it stands, done); stopped
        // for a new request or the end: over.
        bool halted = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (pending_ || quit_ || !(retoneStop_ || recheckStop_ || haltStop_))
                return;
            halted = haltStop_;
            retoneStop_ = recheckStop_ = haltStop_ = false;
            running_ = Control();
            control = running_;
        }
        quality = show(counter_->grids(), counter_->points(), halted, halted);
        if (halted)
            return;
    }
}

std::optional<PreviewFrame> PreviewWorker::drawClassicPreview(const RenderSettings& settings, const Control& control)
{
    const auto start = std::chrono::steady_clock::now();
    RenderSettings s = settings;
    s.request.points = std::min(s.request.points, kClassicPreviewPoints);
    s.request.passes.reset();
    try {
        const RenderResult result = renderClassic(s, control);
        PreviewFrame frame{
            .image = imageOf(result.image), .points = result.points, .litPixels = result.litPixels, .done = true};
        frame.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return frame;
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

void PreviewWorker::drawClassic(const Job& job)
{
    counter_.reset();
    if (std::optional<PreviewFrame> frame = drawClassicPreview(job.settings, running())) {
        frame->generation = job.generation;
        post(std::move(*frame));
    }
}

void PreviewWorker::post(PreviewFrame frame)
{
    QPointer<PreviewWorker> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, frame = std::move(frame)] {
            if (self && frame.generation == self->generation_)
                emit self->frameReady(frame);
        },
        Qt::QueuedConnection);
}

void PreviewWorker::postFailure(const QString& message, uint64_t generation)
{
    QMetaObject::invokeMethod(
        this,
        [this, message, generation] {
            if (generation == generation_)
                emit failed(message, generation);
        },
        Qt::QueuedConnection);
}

QImage PreviewWorker::pictureOf(const CountGrids& grids, int width, int height, const RenderSettings& settings,
                                uint64_t* litPixels, uint64_t* inside)
{
    const Image image =
        colourise(grids.view(), width, height, settings.request.supersampling, colouringOf(settings));
    if (litPixels || inside) {
        const CountQuality quality = qualityOf(grids, 0);
        if (litPixels)
            *litPixels = quality.lit;
        if (inside)
            *inside = quality.inside;
    }
    return imageOf(image);
}

CountQuality PreviewWorker::qualityOf(const CountGrids& grids, uint64_t points)
{
    CountQuality quality{.points = points};
    for (const uint32_t count : grids.counts) {
        quality.inside += count;
        quality.lit += count != 0;
    }
    return quality;
}

QImage PreviewWorker::imageOf(const Image& image)
{
    QImage out(image.width, image.height, QImage::Format_RGB32);
    const int shift = image.depth == 16 ? 8 : 0;
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint16_t* in = image.at(0, y);
        for (int x = 0; x < image.width; ++x, in += 3)
            line[x] = qRgb(in[0] >> shift, in[1] >> shift, in[2] >> shift);
    }
    return out;
}

}  // namespace quillon::studio
