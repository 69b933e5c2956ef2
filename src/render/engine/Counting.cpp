#include "render/engine/Counting.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <sys/mman.h>


namespace quillon::render {

namespace {

using Clock = std::chrono::steady_clock;

// Points a lane runs between two looks at the cancel flag, the progress and
// the snapshots: a fraction of a millisecond for a fast figure, a few for the
// slowest.
constexpr uint64_t kChunk = uint64_t{1} << 14;

uint32_t saturatingAdd(uint32_t a, uint32_t b)
{
    const uint32_t sum = a + b;
    return sum < a ? std::numeric_limits<uint32_t>::max() : sum;
}

}  // namespace

ZeroPageMemory::ZeroPageMemory(size_t bytes)
{
    if (bytes == 0)
        return;
    // A mapping of fresh zero pages, from a large-page boundary on.
    constexpr size_t kLargePage = 2u << 20;
    mappingBytes_ = bytes + kLargePage;
    mapping_ = ::mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        throw std::bad_alloc();
    }
    const auto start = (reinterpret_cast<uintptr_t>(mapping_) + kLargePage - 1) & ~(kLargePage - 1);
    data_ = reinterpret_cast<void*>(start);
    ::madvise(data_, bytes, MADV_HUGEPAGE);  // a hint: without large pages it still works
}

ZeroPageMemory& ZeroPageMemory::operator=(ZeroPageMemory&& other) noexcept
{
    if (this != &other) {
        this->~ZeroPageMemory();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingBytes_ = std::exchange(other.mappingBytes_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

ZeroPageMemory::~ZeroPageMemory()
{
    if (mapping_)
        ::munmap(mapping_, mappingBytes_);
    mapping_ = nullptr;
    data_ = nullptr;
}

CountGrids::CountGrids(size_t pixels, OrbitColour colour, DepthGrids depth) : counts(pixels)
{
    if (depth.nearness)
        nearness = ZeroGrid<uint64_t>(pixels);
    if (depth.nearest)
        nearest = ZeroGrid<uint32_t>(pixels);
    if (colour == OrbitColour::Angle) {
        cosines = ZeroGrid<int64_t>(pixels);
        sines = ZeroGrid<int64_t>(pixels);
    } else if (colour != OrbitColour::None) {
        values = ZeroGrid<uint64_t>(pixels);
    }
}

namespace {

// Adds `more` into `to` a page at a time, skipping the pages of `more` that
// hold only zeros (adding nothing): most of a large picture is never reached,
// and writing its pages would fault in memory that only ever holds zeros.
template <typename T, typename Op>
void addPages(ZeroGrid<T>& to, const ZeroGrid<T>& more, Op op)
{
    constexpr size_t kPage = 4096 / sizeof(T);
    T* t = to.data();
    const T* m = more.data();
    for (size_t start = 0; start < to.size(); start += kPage) {
        const size_t end = std::min(to.size(), start + kPage);
        T any = 0;
        for (size_t k = start; k < end; ++k)
            any |= m[k];
        if (any == 0)
            continue;
        for (size_t k = start; k < end; ++k)
            t[k] = op(t[k], m[k]);
    }
}

}  // namespace

void CountGrids::add(const CountGrids& other)
{
    // A count saturates; sums of at most 65535 a point stay far inside 64 bits;
    // of the nearest, the larger (the nearer) is kept.
    addPages(counts, other.counts, saturatingAdd);
    const auto sum = [](auto a, auto b) { return a + b; };
    addPages(values, other.values, sum);
    addPages(cosines, other.cosines, sum);
    addPages(sines, other.sines, sum);
    addPages(nearness, other.nearness, sum);
    addPages(nearest, other.nearest, [](uint32_t a, uint32_t b) { return std::max(a, b); });
}

void CountGrids::clear()
{
    counts.clear();
    values.clear();
    cosines.clear();
    sines.clear();
    nearness.clear();
    nearest.clear();
}

CountsView CountGrids::view() const
{
    return {.counts = counts.data(),
            .values = values.empty() ? nullptr : values.data(),
            .cosines = cosines.empty() ? nullptr : cosines.data(),
            .sines = sines.empty() ? nullptr : sines.data(),
            .nearnessSums = nearness.empty() ? nullptr : nearness.data(),
            .nearest = nearest.empty() ? nullptr : nearest.data()};
}

DensityCounter::DensityCounter(const CountRequest& request)
    : request_(request),
      width_(request.framing.width * request.supersampling),
      height_(request.framing.height * request.supersampling)
{
    checkColourFor(request.choice, request.colour);
    const FigurePlane plane = planeOf(request.choice, request.framing);
    if (request.view)
        checkView(*request.view, plane, request.framing);
    mapping_ = pixelMapping(plane, request.framing, request.supersampling, request.view);
    orbits_ = request.choice.figure->kindOf().counting(request.choice, mapping_, width_);
    band_ = request.band.value_or(RowBand{0, height_});
    if (band_.top < 0 || band_.top >= band_.bottom || band_.bottom > height_)
        throw std::invalid_argument("no band of rows " + std::to_string(band_.top) + " to " +
                                    std::to_string(band_.bottom) + " in a grid of " + std::to_string(height_));
    // The orbit as the command leaves it before drawing; every orbit starts from it.
    FigureStart start = figureStart(request.choice, request.seed);
    caption_ = std::move(start.caption);
    prepared_ = start.orbit;
    total_ = CountGrids(static_cast<size_t>(width_) * band_.rows(), request.colour, request.depth);
}

CountLane DensityCounter::freshLane(uint64_t orbit) const
{
    CountLane lane;
    lane.orbit = prepared_;
    if (orbit > 0)
        lane.orbit.rnd.reseed(orbitSeed(request_.choice.randomSeed.value_or(request_.seed), orbit));
    lane.nudge = orbitNudge(orbit);
    return lane;
}

uint64_t DensityCounter::reached(uint64_t orbit) const
{
    if (orbit < completeBelow_)
        return kGrowingOrbitLength;
    const auto found = suspended_.find(orbit);
    return found == suspended_.end() ? 0 : found->second.reached;
}

bool DensityCounter::countTo(uint64_t points, const Control& control)
{
    std::vector<Segment> segments;
    for (uint64_t k = completeBelow_; k < orbits_->orbitCount(kGrowingPlan, points); ++k) {
        const uint64_t have = reached(k), need = orbits_->orbitLength(kGrowingPlan, k, points);
        if (need > have)
            segments.push_back({k, have, need});
    }
    const bool whole = run(std::move(segments), control);
    if (whole) {
        completeBelow_ = std::max(completeBelow_, orbits_->wholeOrbitsAt(points));
        suspended_.erase(suspended_.begin(), suspended_.lower_bound(completeBelow_));
    }
    return whole;
}

bool DensityCounter::countFixedPlan(uint64_t points, uint64_t frames, uint64_t frame, const Control& control)
{
    frames = std::max<uint64_t>(1, frames);
    // Orbits of the fixed plan are counted whole and never go on.
    const bool whole = run(orbits_->fixedPlanFrame(points, frames, frame), control);
    suspended_.clear();
    return whole;
}

void DensityCounter::adopt(CountGrids grids, uint64_t points)
{
    total_ = std::move(grids);
    // The depth grids go on as this counter counts them: one it does not count
    // is let go, and one it counts that the counts lack starts from nothing
    // (who needs it exact counts on only the grids the counts have).
    const size_t pixels = total_.counts.size();
    if (request_.depth.nearness != !total_.nearness.empty())
        total_.nearness = request_.depth.nearness ? ZeroGrid<uint64_t>(pixels) : ZeroGrid<uint64_t>();
    if (request_.depth.nearest != !total_.nearest.empty())
        total_.nearest = request_.depth.nearest ? ZeroGrid<uint32_t>(pixels) : ZeroGrid<uint32_t>();
    points_ = points;
    suspended_.clear();
    completeBelow_ = orbits_->wholeOrbitsAt(points);
    for (uint64_t k = completeBelow_; k < orbits_->orbitCount(kGrowingPlan, points); ++k)
        if (const uint64_t have = orbits_->orbitLength(kGrowingPlan, k, points))
            suspended_[k] = {have, std::nullopt};
}

// One run over a list of orbit segments: the threads take segments as they
// go, each running up to kMaxLanes of them side by side.
class DensityCounter::Run {
public:
    Run(DensityCounter& counter, std::vector<Segment> segments, const Control& control)
        : counter_(counter),
          segments_(std::move(segments)),
          control_(control),
          pixels_(static_cast<size_t>(counter.width_) * counter.band_.rows())
    {
        // Age runs along the plan's orbits: the growing plan's are all of one
        // length, the fixed plan's as long as the ones of this run.
        if (counter.request_.plan == kFixedPlan) {
            orbitLength_ = 0;
            for (const Segment& s : segments_)
                orbitLength_ = std::max(orbitLength_, s.to);
        }
        // A share counts its run of the orbits, aged as the whole count ages them.
        if (const std::optional<OrbitShare>& share = counter.request_.share) {
            const OrbitRange range = shareRange(*share, segments_.size());
            segments_ = std::vector<Segment>(segments_.begin() + static_cast<std::ptrdiff_t>(range.first),
                                             segments_.begin() + static_cast<std::ptrdiff_t>(range.end));
        }
    }

    // False when cancelled or failed; a failure is thrown by the caller.
    bool go()
    {
        uint64_t points = 0;
        for (const Segment& s : segments_)
            points += s.to - s.from;
        // A thread of its own costs a grid to clear and add in: a count of
        // fewer points than there are pixels is quicker on one.
        const int threads =
            points < pixels_ ? 1
                             : static_cast<int>(std::clamp<uint64_t>(segments_.size(), 1,
                                                                     std::max(1, counter_.request_.threads)));
        // The caller's thread counts straight into the counts, without a grid
        // of its own to fault in and add in (most of the time of a short count,
        // and on a large picture a grid's worth of memory), where no pixel can
        // pass what a uint32 holds and no point falls off a band. The other
        // threads' grids are then added in after it, not as they go: so never
        // where a snapshot is asked for, which wants them added as they go.
        const bool snapshots = control_.snapshot() && control_.snapshotSeconds() > 0;
        direct_ = (threads == 1 || !snapshots) && counter_.band_.rows() == counter_.height_ &&
                  counter_.points_ + points <= std::numeric_limits<uint32_t>::max();
        lastSnapshot_ = Clock::now();
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back([this] { guarded(false); });
        // The caller's thread counts too, and tells the progress between its
        // chunks; a thread that only waited and woke would push the counting
        // threads from core to core, which costs more than the waking.
        guarded(true);
        for (std::thread& thread : pool)
            thread.join();
        for (const CountGrids& grids : pending_)
            counter_.total_.add(grids);
        counter_.points_ += done_.load();
        if (failure_)
            std::rethrow_exception(failure_);
        control_.reached(done_.load());
        return !interrupted_;
    }

private:
    struct Slot {
        Segment segment;
        uint64_t at;  // the orbit's points counted so far
    };

    void guarded(bool caller)
    {
        try {
            work(caller);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failing_);
            if (!failure_)
                failure_ = std::current_exception();
            stopped_ = true;
        }
    }

    bool stopping() const
    {
        return stopped_.load(std::memory_order_relaxed) || control_.stopped();
    }

    std::optional<Segment> take()
    {
        const size_t k = next_.fetch_add(1);
        if (k >= segments_.size())
            return std::nullopt;
        return segments_[k];
    }

    // Adds the thread's counts in; they start again from zero unless this was
    // the thread's last. Beside a caller counting straight into the counts
    // (with no grid of its own), a thread's counts are added in after the
    // caller is done: it hands over its grid as it ends.
    void flush(CountGrids& local, uint64_t& inLocal, bool last = false)
    {
        if (inLocal == 0 || local.counts.empty() || (direct_ && !last))
            return;
        if (direct_) {
            const std::lock_guard<std::mutex> lock(merging_);
            pending_.push_back(std::move(local));
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(merging_);
            counter_.total_.add(local);
        }
        if (!last)
            local.clear();
        inLocal = 0;
    }

    // The lane of a segment: the orbit as it was left, or from its start with
    // the points before the segment run without counting.
    CountLane laneFor(const Segment& s, const HitGrid& grid)
    {
        if (s.from > 0) {
            const std::lock_guard<std::mutex> lock(suspending_);
            const auto found = counter_.suspended_.find(s.orbit);
            if (found != counter_.suspended_.end() && found->second.reached == s.from && found->second.lane)
                return *found->second.lane;
        }
        CountLane lane = counter_.freshLane(s.orbit);
        if (s.from > 0)
            advance(lane, s.orbit, grid, s.from, false);
        return lane;
    }

    // Runs `points` points of the lanes, counting them or not.
    void advance(CountLane* lanes, const Slot* slots, int count, const HitGrid& grid, uint64_t points, bool counting)
    {
        uint64_t orbits[kMaxLanes];
        for (int l = 0; l < count; ++l)
            orbits[l] = slots[l].segment.orbit;
        counter_.orbits_->run(lanes, orbits, count, grid, points, counting);
    }

    void advance(CountLane& lane, uint64_t orbit, const HitGrid& grid, uint64_t points, bool counting)
    {
        counter_.orbits_->run(&lane, &orbit, 1, grid, points, counting);
    }

    // The segment's orbit goes on after it (the growing plan's orbits do): its
    // place is kept, to go on from there.
    void keep(const Slot& slot, const CountLane& lane)
    {
        const std::lock_guard<std::mutex> lock(suspending_);
        counter_.suspended_[slot.segment.orbit] = {slot.at, lane};
    }

    void work(bool caller)
    {
        // With the spare cell that takes the points off the band.
        const bool direct = direct_ && caller;
        CountGrids local =
            direct ? CountGrids() : CountGrids(pixels_ + 1, counter_.request_.colour, counter_.request_.depth);
        CountGrids& into = direct ? counter_.total_ : local;
        HitGrid grid{.counts = into.counts.data(),
                     .stride = static_cast<size_t>(counter_.width_),
                     .first = static_cast<size_t>(counter_.width_) * counter_.band_.top,
                     .pixels = pixels_,
                     .mapping = counter_.mapping_};
        grid.values = into.values.empty() ? nullptr : into.values.data();
        grid.cosSums = into.cosines.empty() ? nullptr : into.cosines.data();
        grid.sinSums = into.sines.empty() ? nullptr : into.sines.data();
        if (counter_.request_.projection) {
            grid.projection = &*counter_.request_.projection;
            grid.nearnessSums = into.nearness.empty() ? nullptr : into.nearness.data();
            grid.nearest = into.nearest.empty() ? nullptr : into.nearest.data();
        }
        setColour(grid, counter_.request_.colour, counter_.request_.range, orbitLength_,
                  counter_.orbits_->mapCount(), counter_.request_.turnInRange);
        uint64_t inLocal = 0;
        uint64_t snapshotEpoch = 0;
        CountLane lanes[kMaxLanes];
        Slot slots[kMaxLanes];
        int count = 0;
        while (!stopping()) {
            while (count < kMaxLanes) {
                const std::optional<Segment> segment = take();
                if (!segment)
                    break;
                if (control_.orbitStarting())
                    control_.orbitStarting()(segment->orbit);
                lanes[count] = laneFor(*segment, grid);
                slots[count] = {*segment, segment->from};
                ++count;
            }
            if (count == 0)
                break;
            uint64_t step = kChunk;
            for (int l = 0; l < count; ++l)
                step = std::min(step, slots[l].segment.to - slots[l].at);
            // A pixel of the thread's own counts could pass what a uint32 holds.
            if (inLocal + step * count > std::numeric_limits<uint32_t>::max())
                flush(local, inLocal);
            advance(lanes, slots, count, grid, step, true);
            inLocal += step * count;
            done_ += step * count;
            for (int l = 0; l < count;) {
                slots[l].at += step;
                if (slots[l].at < slots[l].segment.to) {
                    ++l;
                    continue;
                }
                keep(slots[l], lanes[l]);
                --count;
                lanes[l] = lanes[count];
                slots[l] = slots[count];
            }
            if (caller)
                tell();
            if (const uint64_t epoch = snapshotEpoch_.load(); epoch != snapshotEpoch) {
                snapshotEpoch = epoch;
                flush(local, inLocal);
            }
        }
        // Stopped part way: every lane keeps its place.
        if (count > 0 || next_.load() < segments_.size())
            interrupted_ = true;
        for (int l = 0; l < count; ++l)
            keep(slots[l], lanes[l]);
        flush(local, inLocal, true);
    }

    // On the caller's thread, between its chunks: the progress, and a snapshot
    // when one is due (the other threads add theirs in as they pass).
    void tell()
    {
        control_.reached(done_.load());
        if (!control_.snapshot() || control_.snapshotSeconds() <= 0)
            return;
        const auto now = Clock::now();
        if (std::chrono::duration<double>(now - lastSnapshot_).count() < control_.snapshotSeconds())
            return;
        lastSnapshot_ = now;
        ++snapshotEpoch_;
        const std::lock_guard<std::mutex> lock(merging_);
        control_.snapshot()(counter_.total_);
    }

    DensityCounter& counter_;
    std::vector<Segment> segments_;
    const Control& control_;
    const size_t pixels_;
    std::atomic<size_t> next_{0};
    std::atomic<uint64_t> done_{0};
    std::atomic<bool> stopped_{false};      // a thread failed
    std::atomic<bool> interrupted_{false};  // a thread stopped with work left
    std::atomic<uint64_t> snapshotEpoch_{0};
    std::exception_ptr failure_;
    std::mutex failing_, merging_, suspending_;
    Clock::time_point lastSnapshot_;
    uint64_t orbitLength_ = kGrowingOrbitLength;
    bool direct_ = false;  // the caller's thread counts into the counter's own grids
    std::vector<CountGrids> pending_;  // the other threads' counts, added in after it
};

bool DensityCounter::run(std::vector<Segment> segments, const Control& control)
{
    Run run(*this, std::move(segments), control);
    return run.go();
}

}  // namespace quillon::render
