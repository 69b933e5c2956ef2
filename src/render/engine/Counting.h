// Density counting: where a figure's orbits spend their time, as hits per
// pixel, counted by every thread asked for and merged in no particular order
// (sums do not depend on it). One counter serves the command line, videos,
// statistics and previews: it counts on to any number of points, tells its
// progress, hands out snapshots while it counts, stops within milliseconds
// when cancelled and goes on later from where it stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/CountLanes.h"
#include "render/engine/Control.h"
#include "render/kinds/FigureChoice.h"
#include "render/kinds/FigureKind.h"
#include "render/kinds/Framing.h"
#include "render/kinds/OrbitColouring.h"
#include "render/kinds/OrbitPlan.h"
#include "render/kinds/View.h"
#include "render/look/Colourise.h"

namespace quillon::render {

// Memory of fresh zero pages: it comes from the system as it is first
// touched, so a picture pays only for the pixels its orbits reach, and in
// large pages where the system has them: an orbit jumps all over its picture,
// and with small pages most of its time would go to finding them.
class ZeroPageMemory {
public:
    ZeroPageMemory() = default;
    explicit ZeroPageMemory(size_t bytes);
    ZeroPageMemory(ZeroPageMemory&& other) noexcept { *this = std::move(other); }
    ZeroPageMemory& operator=(ZeroPageMemory&& other) noexcept;
    ZeroPageMemory(const ZeroPageMemory&) = delete;
    ZeroPageMemory& operator=(const ZeroPageMemory&) = delete;
    ~ZeroPageMemory();
    void* data() const { return data_; }

private:
    void* mapping_ = nullptr;
    size_t mappingBytes_ = 0;
    void* data_ = nullptr;
};

// A grid of values, zero until counted.
template <typename T>
class ZeroGrid {
public:
    ZeroGrid() = default;
    explicit ZeroGrid(size_t size) : memory_(size * sizeof(T)), size_(size) {}

    T* data() { return static_cast<T*>(memory_.data()); }
    const T* data() const { return static_cast<const T*>(memory_.data()); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T operator[](size_t k) const { return data()[k]; }
    void clear() { std::fill(data(), data() + size_, T{}); }

private:
    ZeroPageMemory memory_;
    size_t size_ = 0;
};

using HitCounts = ZeroGrid<uint32_t>;

// What is counted per pixel: the hits, and for a picture coloured by the
// orbit the sums of its points' values (or of their directions' parts).
// The grids a figure seen in depth adds: the sums of its points' nearness,
// the nearest of them.
struct DepthGrids {
    bool nearness = false, nearest = false;
    bool operator==(const DepthGrids&) const = default;
};

struct CountGrids {
    HitCounts counts;
    ZeroGrid<uint64_t> values;
    ZeroGrid<int64_t> cosines, sines;
    ZeroGrid<uint64_t> nearness;
    ZeroGrid<uint32_t> nearest;

    CountGrids() = default;
    CountGrids(size_t pixels, OrbitColour colour, DepthGrids depth = {});
    // Adds the other grids in (the nearest of both is kept); a count
    // saturates at the largest a uint32 holds.
    void add(const CountGrids& other);
    void clear();
    CountsView view() const;
};

// Rows of the counted grid (the picture's rows times the supersampling),
// from top up to bottom.
struct RowBand {
    int top = 0, bottom = 0;
    int rows() const { return bottom - top; }
};

// What is counted: the figure, which part of the plane at what size, the
// orbits' seed and plan, and how many threads count.
struct CountRequest {
    FigureChoice choice;
    Framing framing;
    std::optional<View> view;  // none: the window's framing
    int supersampling = 1;
    uint32_t seed = 0;
    int threads = 1;
    int plan = kGrowingPlan;
    OrbitColour colour = OrbitColour::None;
    ColourRange range;  // the values the colour spans, for OrbitColour::Speed (and Turn in range)
    bool turnInRange = false;  // Turn: in `range`, else from 0 to pi as before ranges were kept
    // Only these rows are counted and held (a band of a picture too large to
    // hold at once; its orbits run whole all the same). None: every row.
    std::optional<RowBand> band;
    // A figure seen in depth: the camera, and the depth grids counted.
    std::optional<Projection> projection;
    DepthGrids depth;
    // Only this share of the orbits of each count (shareRange of the count's
    // orbits in order): one machine's part of a picture counted on several.
    std::optional<OrbitShare> share;
};


class DensityCounter {
public:
    explicit DensityCounter(const CountRequest& request);

    // Counts on until the first `points` of the growing plan are counted: the
    // same counts as that many at once; progress is told the points of this
    // call. False when told to stop: what was counted stays, and counting on
    // goes on from there. A failure of any thread (an allocation, a row) stops
    // the others and is thrown here.
    bool countTo(uint64_t points, const Control& control = {});

    // The fixed plan's orbits of a picture of `points`, or those of frame
    // `frame` of `frames` (a video counts its frames one after another), added
    // to what is counted.
    // False when told to stop.
    bool countFixedPlan(uint64_t points, uint64_t frames, uint64_t frame, const Control& control = {});

    // Counts made before (a counts file): taken as the first `points` of the
    // growing plan. Their depth grids are made those of the request.
    void adopt(CountGrids grids, uint64_t points);

    int width() const { return width_; }    // the picture's size times the supersampling
    int height() const { return height_; }
    RowBand band() const { return band_; }  // the rows held: all unless a band was asked for
    uint64_t points() const { return points_; }  // counted so far
    const HitCounts& counts() const { return total_.counts; }
    const CountGrids& grids() const { return total_; }
    CountGrids takeGrids() { return std::move(total_); }
    const std::string& caption() const { return caption_; }
    const CountRequest& request() const { return request_; }

private:
    using Segment = OrbitSegment;
    // An orbit stopped part way, to go on from where it stands.
    // (Counts read from a file know how far their orbits went, not where they
    // stand: those go on from their start, the points before not counted.)
    struct Suspended {
        uint64_t reached;
        std::optional<CountLane> lane;
    };
    class Run;

    bool run(std::vector<Segment> segments, const Control& control);
    CountLane freshLane(uint64_t orbit) const;
    uint64_t reached(uint64_t orbit) const;

    CountRequest request_;
    int width_ = 0, height_ = 0;
    RowBand band_;
    std::unique_ptr<OrbitCounting> orbits_;  // the kind's dealing of points to orbits, and its runs
    Orbit prepared_;  // as the figure's command leaves it before drawing
    PixelMapping mapping_;
    std::string caption_;
    CountGrids total_;
    uint64_t points_ = 0;
    // The growing plan's progress: every orbit below completeBelow_ counted
    // whole, the ones in suspended_ part way, the others not at all (columns
    // of the diagram are never whole: they grow with the picture).
    uint64_t completeBelow_ = 0;
    std::map<uint64_t, Suspended> suspended_;
};

}  // namespace quillon::render
