// Where an orbit spends its time: drawing runs whose points are counted on a
// grid of pixels instead of drawn. Each row compiles its own counting run with
// its step inside, so counting goes at the speed of a bare loop over the step;
// nothing in the loop may look like a call or an atomic, or the step's fields
// go back to memory after every point.
//
// Several orbits ("lanes") run side by side, a point of each in turn: one
// orbit's step waits on the step before it, so the processor has the other
// lanes' steps to work on meanwhile.
//
// A picture coloured by what the orbit does also sums, per pixel, a value of
// every point that fell in it (whole numbers, so that sums do not depend on
// the order they are added in).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/CanvasPoint.h"
#include "app/MapFigure.h"
#include "app/PassRunner.h"
#include "kernel/OrbitColour.h"
#include "kernel/Projection.h"

namespace quillon {

// One orbit being counted: where its drawing routine stands, and how far from
// the figure's start it began (in map units, on both axes), so that many
// orbits of one figure are independent of each other; and what its colour
// remembers of the points before.
struct CountLane {
    Orbit orbit;
    PassCursor cursor;
    double nudge = 0;
    double lastU = 0, lastV = 0;    // the point before
    double lastDx = 0, lastDy = 0;  // the step to it, on the canvas
    int16_t seen = 0;               // points so far, up to 2
    double mapColour = 0.5;
    uint64_t index = 0;             // points of the orbit so far
};

// The grid counted into, and the sums of the colour when there is one.
struct HitGrid {
    uint32_t* counts = nullptr;  // row by row, stride counts a row
    size_t stride = 0;
    // The picture's pixel that counts[0] holds, and how many follow it: a
    // band of a picture holds its rows only. A point on the picture but off
    // the band goes to a spare cell after them (counts[pixels]), without a
    // branch: whether a point of an orbit falls in a band is a toss-up the
    // processor cannot foresee, while a point on the picture nearly always is.
    size_t first = 0;
    size_t pixels = 0;
    PixelMapping mapping;
    OrbitColour colour = OrbitColour::None;
    uint64_t* values = nullptr;                        // of every mode but Angle
    int64_t* cosSums = nullptr, *sinSums = nullptr;    // of Angle
    double low = 0, scale = 1;  // Speed, and Turn in its range: (value - low) * scale
    bool turnInRange = false;   // Turn: seen in the orbit's range, not from 0 to pi
    double ageScale = 0;        // Age: index * ageScale
    int16_t mapCount = 0;       // Map: the row's
    // A figure seen in depth: through this camera, with the sums of its
    // points' nearness (0 to 65535 each) and the nearest of them per pixel
    // (1 + nearness in 32 bits; 0 where nothing fell), where they are asked for.
    const Projection* projection = nullptr;
    uint64_t* nearnessSums = nullptr;
    uint32_t* nearest = nullptr;
};


// The value of a point of the lane, 0 to 1, or for Angle its direction; the
// lane then remembers the point.
struct PointColour {
    double value = 0;
    double cosine = 0, sine = 0;  // 0, 0: no direction (an orbit's first point)
};

// Two min/max instructions, not branches: a value at the edge of its range
// is a toss-up the processor cannot foresee. Not a number gives 0 (the
// instructions answer their second operand when either is not a number).
__attribute__((always_inline)) inline double clampedUnit(double v)
{
#if defined(__SSE2__)
    const __m128d above = _mm_max_sd(_mm_set_sd(v), _mm_setzero_pd());  // v > 0 ? v : 0
    return _mm_cvtsd_f64(_mm_min_sd(above, _mm_set_sd(1.0)));        // above < 1 ? above : 1
#else
    const double above = v > 0 ? v : 0;
    return above < 1 ? above : 1;
#endif
}

// The square root of a sum of squares, the instruction alone: the library's
// root also checks for a negative argument, to report the domain error, with
// a branch on every point; a sum of squares is never negative.
__attribute__((always_inline)) inline float rootOf(float v)
{
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
    return std::sqrt(v);
#endif
}

__attribute__((always_inline)) inline double rootOf(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v)));
#else
    return std::sqrt(v);
#endif
}

// The lane remembers its point, for the colour of the next.
__attribute__((always_inline)) inline void rememberPoint(CountLane& lane, double u, double v)
{
    lane.lastU = u;
    lane.lastV = v;
    lane.seen = static_cast<int16_t>(lane.seen < 2 ? lane.seen + 1 : 2);
}

// The colour of the lane's next point under one mode, known when compiled so
// that a counting run does only its mode's work.
template <OrbitColour Mode>
__attribute__((always_inline)) inline PointColour pointColourOf(CountLane& lane, const HitGrid& grid, double u,
                                                                 double v)
{
    const double dx = (u - lane.lastU) * grid.mapping.canvas.kx;
    const double dy = (v - lane.lastV) * grid.mapping.canvas.ky;
    PointColour c;
    if constexpr (Mode == OrbitColour::Speed) {
        // In single precision, twice as fast, and finer than the sums' unit.
        if (lane.seen > 0)
            c.value = clampedUnit((rootOf(static_cast<float>(dx * dx + dy * dy)) - grid.low) * grid.scale);
    } else if constexpr (Mode == OrbitColour::Angle) {
        // The step's own parts over its length; up the picture is the
        // positive direction, as on a map.
        const double length = rootOf(dx * dx + dy * dy);
        if (lane.seen > 0 && length > 0 && length <= std::numeric_limits<double>::max()) {
            const double inverse = 1 / length;
            c.cosine = dx * inverse;
            c.sine = -dy * inverse;
        }
    } else if constexpr (Mode == OrbitColour::Turn) {
        if (lane.seen > 1) {
            const double turn =
                std::fabs(std::atan2(lane.lastDx * dy - lane.lastDy * dx, lane.lastDx * dx + lane.lastDy * dy));
            c.value = clampedUnit(grid.turnInRange ? (turn - grid.low) * grid.scale : turn / std::numbers::pi);
        }
        lane.lastDx = dx;
        lane.lastDy = dy;
    } else if constexpr (Mode == OrbitColour::Map) {
        if (grid.mapCount > 1) {
            const double own = (lane.orbit.lastMap - 1) / static_cast<double>(grid.mapCount - 1);
            lane.mapColour += (own - lane.mapColour) * kMapBlend;
            c.value = clampedUnit(lane.mapColour);
        } else {
            c.value = clampedUnit((lane.orbit.colorIndex - 9) / 6.0);  // the pass colours 9..15
        }
    } else if constexpr (Mode == OrbitColour::Age) {
        c.value = clampedUnit(static_cast<double>(lane.index) * grid.ageScale);
        ++lane.index;
    }
    rememberPoint(lane, u, v);
    return c;
}

// The same, for the grid's mode.
inline PointColour pointColour(CountLane& lane, const HitGrid& grid, double u, double v)
{
    switch (grid.colour) {
    case OrbitColour::None: return pointColourOf<OrbitColour::None>(lane, grid, u, v);
    case OrbitColour::Speed: return pointColourOf<OrbitColour::Speed>(lane, grid, u, v);
    case OrbitColour::Angle: return pointColourOf<OrbitColour::Angle>(lane, grid, u, v);
    case OrbitColour::Turn: return pointColourOf<OrbitColour::Turn>(lane, grid, u, v);
    case OrbitColour::Map: return pointColourOf<OrbitColour::Map>(lane, grid, u, v);
    case OrbitColour::Age: return pointColourOf<OrbitColour::Age>(lane, grid, u, v);
    }
    return {};
}

// To the nearest whole number, halves away from zero (as llround, without
// the call), for values well within an int64. Without a branch: a direction's
// parts change sign at random, and a branch on the sign would be mispredicted
// half the time. x - 0.5 is exactly -(0.5 - x), so a negative x rounds as
// -(0.5 - x) truncated.
inline int64_t roundedWhole(double x)
{
    return static_cast<int64_t>(x + std::copysign(0.5, x));
}

// Adds a point's colour to the pixel's sums. The values are below 2^17, so
// their conversion goes by way of a signed integer, which the processor does
// in one instruction.
template <OrbitColour Mode>
__attribute__((always_inline)) inline void addColourOf(const HitGrid& grid, size_t pixel, const PointColour& c)
{
    if constexpr (Mode == OrbitColour::Angle) {
        grid.cosSums[pixel] += roundedWhole(c.cosine * kDirectionUnit);
        grid.sinSums[pixel] += roundedWhole(c.sine * kDirectionUnit);
    } else {
        grid.values[pixel] += static_cast<uint64_t>(static_cast<int64_t>(c.value * kValueUnit + 0.5));
    }
}

// Adds a point's nearness to the pixel's depth grids, where there are any.
__attribute__((always_inline)) inline void addNearness(const HitGrid& grid, size_t pixel, double nearness)
{
    const double t = clampedUnit(nearness);
    if (grid.nearnessSums)
        grid.nearnessSums[pixel] += static_cast<uint64_t>(static_cast<int64_t>(t * kValueUnit + 0.5));
    if (grid.nearest) {
        const uint32_t kept = nearestValue(t);
        uint32_t& at = grid.nearest[pixel];
        if (kept > at)  // rarely, once a pixel has its near points: no store
            at = kept;
    }
}

// One point of a lane at (u, v) of the figure's plane: its colour followed,
// and counted where it lands (with its nearness, for a figure seen in depth).
// A point on the picture but off the band goes to the spare cell.
// How a point is seen: flat, as the figure draws it; placed by a camera;
// placed, its nearness counted too (in the depth grids).
enum class Sight { Flat, Placed, Deep };

// A point counted in its cell, with its colour and its nearness.
template <OrbitColour Mode, Sight S>
__attribute__((always_inline)) inline void countCell(const HitGrid& grid, uint32_t* counts, size_t cell,
                                                     const PointColour& colour, double nearness)
{
    ++counts[cell];
    if constexpr (Mode != OrbitColour::None)
        addColourOf<Mode>(grid, cell, colour);
    if constexpr (S == Sight::Deep)
        addNearness(grid, cell, nearness);
}

// A point counted in its pixel (ix, iy) of the picture, with its colour and
// its nearness; a point off the band goes to the spare cell.
template <OrbitColour Mode, Sight S>
__attribute__((always_inline)) inline void countPixel(const HitGrid& grid, uint32_t* counts, size_t stride,
                                                      size_t first, size_t pixels, int ix, int iy,
                                                      const PointColour& colour, double nearness)
{
    const size_t at = static_cast<size_t>(iy) * stride + static_cast<size_t>(ix) - first;
    countCell<Mode, S>(grid, counts, at < pixels ? at : pixels, colour, nearness);
}

template <bool Count, OrbitColour Mode, Sight S>
__attribute__((always_inline)) inline void countPoint(CountLane& lane, const HitGrid& grid, uint32_t* counts,
                                                      size_t stride, size_t first, size_t pixels,
                                                      const PixelMapping& mapping, double u, double v,
                                                      double nearness)
{
    PointColour colour;
    if constexpr (Mode != OrbitColour::None)
        colour = pointColourOf<Mode>(lane, grid, u, v);
    if constexpr (Count) {
        int ix, iy;
        if (mapping.locate(u, v, ix, iy))
            countPixel<Mode, S>(grid, counts, stride, first, pixels, ix, iy, colour, nearness);
    }
}

// The most lanes one thread runs side by side. Measured on a 2-core Intel
// Xeon: four lanes of Henon, with the routine's bookkeeping lifted out of the
// loop, run at 1.6 times a one-orbit bare loop, as fast as the same loop with
// four orbits interleaved by hand (quillon-bench render).
inline constexpr int kMaxLanes = 4;

namespace detail {

// The routine's host for counting: it never halts, nothing waits at its
// entry, and it ends the routine after every point, so that the lanes take
// turns. Count: the point is counted (else only run past); Mode: the
// lane's colour follows the point.
template <bool Count, OrbitColour Mode>
struct LaneHost {
    const HitGrid& grid;
    uint32_t* counts;
    size_t stride;
    size_t first, pixels;
    const PixelMapping& mapping;
    CountLane& lane;

    static bool resetPending() { return false; }
    static bool halted() { return false; }
    static void starting(const MapFigure&) {}
    void started(Orbit& orbit) const
    {
        orbit.x += lane.nudge;
        orbit.y += lane.nudge;
    }
    __attribute__((always_inline)) bool point(double u, double v) const
    {
        countPoint<Count, Mode, Sight::Flat>(lane, grid, counts, stride, first, pixels, mapping, u, v, 0);
        return false;
    }
};

// The same for a row seen in depth: its point, with the row's third
// variable, goes through the camera.
template <const MapFigure& Row, bool Count, OrbitColour Mode, Sight S>
struct SeenLaneHost : LaneHost<Count, Mode> {
    __attribute__((always_inline)) bool point(double across, double up) const
    {
        double u, v, nearness = 0;
        this->grid.projection->template project<S == Sight::Deep>(across, up, this->lane.orbit.*Row.plotW, u, v,
                                                                  nearness);
        countPoint<Count, Mode, S>(this->lane, this->grid, this->counts, this->stride, this->first, this->pixels,
                                   this->mapping, u, v, nearness);
        return false;
    }
};

// The next point of one lane.
template <const MapFigure& Row, bool Count, OrbitColour Mode, Sight S>
__attribute__((always_inline)) inline void lanePoint(CountLane& lane, const HitGrid& grid, uint32_t* counts,
                                                     size_t stride, size_t first, size_t pixels,
                                                     const PixelMapping& mapping)
{
    if constexpr (S != Sight::Flat) {
        SeenLaneHost<Row, Count, Mode, S> host{{grid, counts, stride, first, pixels, mapping, lane}};
        runPassesInto(Row, lane.orbit, lane.cursor, host);
    } else {
        LaneHost<Count, Mode> host{grid, counts, stride, first, pixels, mapping, lane};
        runPassesInto(Row, lane.orbit, lane.cursor, host);
    }
}

template <const MapFigure& Row, bool Count, OrbitColour Mode, Sight S, size_t... L>
__attribute__((always_inline)) inline void lanesPoint(std::array<CountLane, sizeof...(L)>& lanes,
                                                      const HitGrid& grid, uint32_t* counts, size_t stride,
                                                      size_t first, size_t pixels, const PixelMapping& mapping,
                                                      std::index_sequence<L...>)
{
    (lanePoint<Row, Count, Mode, S>(lanes[L], grid, counts, stride, first, pixels, mapping), ...);
}

// A row whose pass is a run of points (no inner loops): after a point, the
// next one is the advance, the step and the point again until the pass ends.
template <const MapFigure& Row>
inline constexpr bool kRunsOfPoints = !Row.orbits.counter && !Row.steps.counter && Row.passLength > 1;

// The next point of a lane that stands after a point in the middle of a pass,
// what the routine does there without asking where it stands: the advance,
// the step, and the point in the figure's plane (through the camera, with its
// nearness, for a figure seen in depth).
// The row comes as an argument, as the routine takes it, and folds in all
// the same: tests of its functions written on the template argument itself
// are taken for tests of a function's address.
template <Sight S>
__attribute__((always_inline)) inline void stepOnRun(const MapFigure& f, CountLane& lane, const HitGrid& grid,
                                                     double& u, double& v, double& nearness)
{
    Orbit& o = lane.orbit;
    if (f.advance) {
        f.advance(o);
    } else {
        o.x = o.xNew;
        o.y = o.yNew;
    }
    ++o.iter;
    if (f.step)
        f.step(o, lane.cursor.locals);
    if constexpr (S != Sight::Flat) {
        grid.projection->template project<S == Sight::Deep>(o.*f.plotU, o.*f.plotV, o.*f.plotW, u, v, nearness);
    } else {
        u = o.*f.plotU;
        v = o.*f.plotV;
    }
}

// Where a band's cells are, for four points at once: the band is whole rows
// of the picture (its first row and how many), so a cell is its point's row
// in the band times the row's length plus its column, in 32 bits.
struct BandCells {
    uint32_t top = 0, rows = 0, stride = 0, spare = 0;
};

// The grid's band as BandCells, where it is whole rows at least as long as
// the picture is wide, and the band and one row more count under 2^31.
inline std::optional<BandCells> bandCellsOf(const HitGrid& grid)
{
    const double columns = grid.mapping.windowFraming ? grid.mapping.grid.width() : grid.mapping.view.width;
    if (!(grid.stride > 0 && grid.first % grid.stride == 0 && grid.pixels % grid.stride == 0 &&
          columns <= static_cast<double>(grid.stride) && grid.pixels + grid.stride < (size_t{1} << 31)))
        return std::nullopt;
    return BandCells{.top = static_cast<uint32_t>(grid.first / grid.stride),
                     .rows = static_cast<uint32_t>(grid.pixels / grid.stride),
                     .stride = static_cast<uint32_t>(grid.stride),
                     .spare = static_cast<uint32_t>(grid.pixels)};
}

// Where four points land, side by side in vector registers: lane by lane the
// same arithmetic as PixelMapping::locate, so the same pixels, and their cells
// as countPixel finds them (the spare cell for a point off the band). Bit l
// of the answer is set where point l is on the picture.
__attribute__((always_inline)) inline unsigned locateFour(const PixelMapping& mapping, const BandCells& band,
                                                          const double* u, const double* v, uint32_t* cells)
{
#if defined(__SSE2__)
    const __m128d kx = _mm_set1_pd(mapping.canvas.kx), ky = _mm_set1_pd(mapping.canvas.ky);
    const __m128d ox = _mm_set1_pd(mapping.origin.x), oy = _mm_set1_pd(mapping.origin.y);
    // Put together in registers: loaded from memory just after the stores of
    // their halves, they would wait for the stores to finish.
    const __m128d x01 = _mm_add_pd(_mm_mul_pd(_mm_set_pd(u[1], u[0]), kx), ox);
    const __m128d x23 = _mm_add_pd(_mm_mul_pd(_mm_set_pd(u[3], u[2]), kx), ox);
    const __m128d y01 = _mm_add_pd(_mm_mul_pd(_mm_set_pd(v[1], v[0]), ky), oy);
    const __m128d y23 = _mm_add_pd(_mm_mul_pd(_mm_set_pd(v[3], v[2]), ky), oy);
    __m128 on;
    __m128i cx, cy;
    if (mapping.windowFraming) {
        // A coordinate that cannot be formed as a Single (from the Single
        // limit up, or not a number) converts to an infinity or not a number,
        // which stays one times the grid's factor (0 included) and fails the
        // tests below: the same points are dropped as by canvasPoint's test.
        const PixelGrid& g = mapping.grid;
        const __m128 px = _mm_mul_ps(_mm_movelh_ps(_mm_cvtpd_ps(x01), _mm_cvtpd_ps(x23)), _mm_set1_ps(g.xFactor()));
        const __m128 py = _mm_mul_ps(_mm_movelh_ps(_mm_cvtpd_ps(y01), _mm_cvtpd_ps(y23)), _mm_set1_ps(g.yFactor()));
        const __m128 zero = _mm_setzero_ps();
        on = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(px, zero), _mm_cmpge_ps(py, zero)),
                        _mm_and_ps(_mm_cmplt_ps(px, _mm_set1_ps(g.width())), _mm_cmplt_ps(py, _mm_set1_ps(g.height()))));
        cx = _mm_cvttps_epi32(px);
        cy = _mm_cvttps_epi32(py);
    } else {
        const ViewGrid& g = mapping.view;
        const __m128d xs = _mm_set1_pd(g.xScale), xo = _mm_set1_pd(g.xOffset);
        const __m128d ys = _mm_set1_pd(g.yScale), yo = _mm_set1_pd(g.yOffset);
        const __m128d px01 = _mm_add_pd(_mm_mul_pd(x01, xs), xo), px23 = _mm_add_pd(_mm_mul_pd(x23, xs), xo);
        const __m128d py01 = _mm_add_pd(_mm_mul_pd(y01, ys), yo), py23 = _mm_add_pd(_mm_mul_pd(y23, ys), yo);
        const __m128d zero = _mm_setzero_pd(), width = _mm_set1_pd(g.width), height = _mm_set1_pd(g.height);
        const auto inside = [&](__m128d px, __m128d py) {
            return _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(px, zero), _mm_cmpge_pd(py, zero)),
                              _mm_and_pd(_mm_cmplt_pd(px, width), _mm_cmplt_pd(py, height)));
        };
        on = _mm_shuffle_ps(_mm_castpd_ps(inside(px01, py01)), _mm_castpd_ps(inside(px23, py23)),
                            _MM_SHUFFLE(2, 0, 2, 0));
        cx = _mm_unpacklo_epi64(_mm_cvttpd_epi32(px01), _mm_cvttpd_epi32(px23));
        cy = _mm_unpacklo_epi64(_mm_cvttpd_epi32(py01), _mm_cvttpd_epi32(py23));
    }
    // The row in the band; one above it wraps to a large number, so a single
    // unsigned test (as signed, both sides' top bits flipped) finds the band.
    const __m128i top = _mm_set1_epi32(static_cast<int>(band.top));
    const __m128i flip = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m128i row = _mm_sub_epi32(cy, top);
    const __m128i inBand =
        _mm_cmplt_epi32(_mm_xor_si128(row, flip), _mm_xor_si128(_mm_set1_epi32(static_cast<int>(band.rows)), flip));
    // row * stride, the low 32 bits of each product (lanes 0 and 2, then 1 and 3).
    const __m128i stride = _mm_set1_epi32(static_cast<int>(band.stride));
    const __m128i even = _mm_mul_epu32(row, stride);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(row, 32), stride);
    const __m128i across = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    const __m128i cell = _mm_add_epi32(across, cx);
    const __m128i spare = _mm_set1_epi32(static_cast<int>(band.spare));
    _mm_store_si128(reinterpret_cast<__m128i*>(cells),
                    _mm_or_si128(_mm_and_si128(inBand, cell), _mm_andnot_si128(inBand, spare)));
    return static_cast<unsigned>(_mm_movemask_ps(on));
#else
    unsigned on = 0;
    for (int l = 0; l < 4; ++l) {
        int ix = 0, iy = 0;
        if (mapping.locate(u[l], v[l], ix, iy)) {
            on |= 1u << l;
            const uint32_t row = static_cast<uint32_t>(iy) - band.top;
            cells[l] = row < band.rows ? row * band.stride + static_cast<uint32_t>(ix) : band.spare;
        }
    }
    return on;
#endif
}

// The speed colours of four lanes' next points together, in vector
// registers: lane for lane the arithmetic of pointColourOf<Speed>, the sums
// of squares rounded to Singles and their roots taken four at once.
__attribute__((always_inline)) inline void speedsOfFour(std::array<CountLane, 4>& lanes, const HitGrid& grid,
                                                        const double* u, const double* v, PointColour* colours)
{
#if defined(__SSE2__)
    const __m128d kx = _mm_set1_pd(grid.mapping.canvas.kx), ky = _mm_set1_pd(grid.mapping.canvas.ky);
    const auto squares = [&](int a) {  // of lanes a and a + 1
        const __m128d dx = _mm_mul_pd(
            _mm_sub_pd(_mm_set_pd(u[a + 1], u[a]), _mm_set_pd(lanes[a + 1].lastU, lanes[a].lastU)), kx);
        const __m128d dy = _mm_mul_pd(
            _mm_sub_pd(_mm_set_pd(v[a + 1], v[a]), _mm_set_pd(lanes[a + 1].lastV, lanes[a].lastV)), ky);
        return _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
    };
    const __m128 roots = _mm_sqrt_ps(_mm_movelh_ps(_mm_cvtpd_ps(squares(0)), _mm_cvtpd_ps(squares(2))));
    const __m128d low = _mm_set1_pd(grid.low), scale = _mm_set1_pd(grid.scale);
    const auto unit = [&](__m128 pair) {  // of its lower two roots, as clampedUnit
        const __m128d t = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(pair), low), scale);
        return _mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), _mm_set1_pd(1.0));
    };
    alignas(16) double values[4];
    _mm_store_pd(values, unit(roots));
    _mm_store_pd(values + 2, unit(_mm_movehl_ps(roots, roots)));
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
        CountLane& lane = lanes[l];
        colours[l].value = lane.seen > 0 ? values[l] : 0;
        rememberPoint(lane, u[l], v[l]);
    }
#else
    for (int l = 0; l < 4; ++l)
        colours[l] = pointColourOf<OrbitColour::Speed>(lanes[l], grid, u[l], v[l]);
#endif
}

// Four lanes' next points in the middle of their passes, counted together.
template <const MapFigure& Row, bool Count, OrbitColour Mode, Sight S>
__attribute__((always_inline)) inline void fourRunOn(std::array<CountLane, 4>& lanes, const HitGrid& grid,
                                                     uint32_t* counts, const BandCells& band,
                                                     const PixelMapping& mapping)
{
    double u[4], v[4], nearness[4] = {};
    PointColour colours[4];
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
        stepOnRun<S>(Row, lanes[l], grid, u[l], v[l], nearness[l]);
        if constexpr (Mode != OrbitColour::None && Mode != OrbitColour::Speed)
            colours[l] = pointColourOf<Mode>(lanes[l], grid, u[l], v[l]);
    }
    if constexpr (Mode == OrbitColour::Speed)
        speedsOfFour(lanes, grid, u, v, colours);
    if constexpr (Count) {
        alignas(16) uint32_t cells[4];
        const unsigned on = locateFour(mapping, band, u, v, cells);
#pragma GCC unroll 4
        for (int l = 0; l < 4; ++l)
            if (on & (1u << l))
                countCell<Mode, S>(grid, counts, cells[l], colours[l], nearness[l]);
    }
}

// The lanes' next points in the middle of their passes: four together, any
// other number one after another.
template <const MapFigure& Row, bool Count, OrbitColour Mode, Sight S, size_t... L>
__attribute__((always_inline)) inline void lanesRunOn(std::array<CountLane, sizeof...(L)>& lanes,
                                                      const HitGrid& grid, uint32_t* counts, size_t stride,
                                                      size_t first, size_t pixels, const BandCells& band,
                                                      const PixelMapping& mapping, std::index_sequence<L...>)
{
    if constexpr (sizeof...(L) == 4) {
        fourRunOn<Row, Count, Mode, S>(lanes, grid, counts, band, mapping);
    } else {
        const auto one = [&](CountLane& lane) {
            double u, v, nearness = 0;
            stepOnRun<S>(Row, lane, grid, u, v, nearness);
            countPoint<Count, Mode, S>(lane, grid, counts, stride, first, pixels, mapping, u, v, nearness);
        };
        (one(lanes[L]), ...);
    }
}

// How many points every lane can run on before one reaches the end of its
// pass or stands anywhere but after a point (0: the routine must take the next
// point itself).
template <const MapFigure& Row, size_t N>
__attribute__((always_inline)) inline uint64_t pointsOnRun(const std::array<CountLane, N>& lanes, uint64_t most)
{
    for (const CountLane& lane : lanes) {
        if (lane.cursor.at != PassCursor::At::AfterPoint)
            return 0;
        const int left = Row.passLength - 1 - lane.orbit.iter;
        if (left <= 0)
            return 0;
        most = std::min<uint64_t>(most, static_cast<uint64_t>(left));
    }
    return most;
}

// Flattened: everything the lanes call, the row's own statements too, is
// compiled into the loop. Where the row allows it, the lanes run whole
// stretches of their passes with nothing but their points in the loop; the
// routine itself takes the points at the ends of passes. Four lanes find
// their cells through the band's.
template <const MapFigure& Row, size_t N, bool Count, OrbitColour Mode, Sight S>
__attribute__((flatten)) void runLanes(CountLane* lanes, const HitGrid& grid, uint64_t points,
                                       const BandCells& band = {})
{
    // Local copies stay in registers: the counts' stores cannot reach them.
    std::array<CountLane, N> local;
    for (size_t l = 0; l < N; ++l)
        local[l] = lanes[l];
    const HitGrid localGrid = grid;
    const PixelMapping mapping = grid.mapping;
    uint32_t* const counts = grid.counts;
    const size_t stride = grid.stride;
    const size_t first = grid.first, pixels = grid.pixels;
    for (uint64_t k = 0; k < points;) {
        uint64_t run = 0;
        if constexpr (kRunsOfPoints<Row>)
            run = pointsOnRun<Row>(local, points - k);
        if (run > 0) {
            for (uint64_t j = 0; j < run; ++j)
                lanesRunOn<Row, Count, Mode, S>(local, localGrid, counts, stride, first, pixels, band, mapping,
                                               std::make_index_sequence<N>{});
            k += run;
        } else {
            lanesPoint<Row, Count, Mode, S>(local, localGrid, counts, stride, first, pixels, mapping,
                                            std::make_index_sequence<N>{});
            ++k;
        }
    }
    for (size_t l = 0; l < N; ++l)
        lanes[l] = local[l];
}

template <const MapFigure& Row, OrbitColour Mode, Sight S = Sight::Flat>
void countLanes(CountLane* lanes, int laneCount, const HitGrid& grid, uint64_t points, bool count)
{
    if (!count) {
        for (int l = 0; l < laneCount; ++l)
            runLanes<Row, 1, false, Mode, S>(lanes + l, grid, points);
        return;
    }
    // Three lanes run as two and one, and four as two and two on a band whose
    // cells do not count in 32 bits: counts add up alike in any order.
    static_assert(kMaxLanes == 4, "a run for every number of lanes up to kMaxLanes");
    if (laneCount == 4)
        if (const std::optional<BandCells> band = bandCellsOf(grid))
            return runLanes<Row, 4, true, Mode, S>(lanes, grid, points, *band);
    if (laneCount >= 2)
        runLanes<Row, 2, true, Mode, S>(lanes, grid, points);
    if (laneCount == 4)
        runLanes<Row, 2, true, Mode, S>(lanes + 2, grid, points);
    else if (laneCount != 2)
        runLanes<Row, 1, true, Mode, S>(lanes + laneCount - 1, grid, points);
}

}  // namespace detail

// Runs `points` more points of each of the laneCount (1 to kMaxLanes) lanes,
// counting them on the grid (and their colour, if it has one), or with count
// false only running them (to reach a place of an orbit without counting
// what came before; the colour's memory follows all the same).
template <const MapFigure& Row>
void countLanesOf(CountLane* lanes, int laneCount, const HitGrid& grid, uint64_t points, bool count)
{
    switch (grid.colour) {
    case OrbitColour::None: return detail::countLanes<Row, OrbitColour::None>(lanes, laneCount, grid, points, count);
    case OrbitColour::Speed: return detail::countLanes<Row, OrbitColour::Speed>(lanes, laneCount, grid, points, count);
    case OrbitColour::Angle: return detail::countLanes<Row, OrbitColour::Angle>(lanes, laneCount, grid, points, count);
    case OrbitColour::Turn: return detail::countLanes<Row, OrbitColour::Turn>(lanes, laneCount, grid, points, count);
    case OrbitColour::Map: return detail::countLanes<Row, OrbitColour::Map>(lanes, laneCount, grid, points, count);
    case OrbitColour::Age: return detail::countLanes<Row, OrbitColour::Age>(lanes, laneCount, grid, points, count);
    }
}

namespace detail {

template <const MapFigure& Row, Sight S>
void countSeenLanes(CountLane* lanes, int laneCount, const HitGrid& grid, uint64_t points, bool count)
{
    switch (grid.colour) {
    case OrbitColour::None: return countLanes<Row, OrbitColour::None, S>(lanes, laneCount, grid, points, count);
    case OrbitColour::Speed: return countLanes<Row, OrbitColour::Speed, S>(lanes, laneCount, grid, points, count);
    case OrbitColour::Angle: return countLanes<Row, OrbitColour::Angle, S>(lanes, laneCount, grid, points, count);
    case OrbitColour::Turn: return countLanes<Row, OrbitColour::Turn, S>(lanes, laneCount, grid, points, count);
    case OrbitColour::Map: return countLanes<Row, OrbitColour::Map, S>(lanes, laneCount, grid, points, count);
    case OrbitColour::Age: return countLanes<Row, OrbitColour::Age, S>(lanes, laneCount, grid, points, count);
    }
}

}  // namespace detail

// The same for a row seen in depth through the grid's camera, where it has one.
template <const MapFigure& Row>
void countLanesInDepthOf(CountLane* lanes, int laneCount, const HitGrid& grid, uint64_t points, bool count)
{
    if (!grid.projection)
        return countLanesOf<Row>(lanes, laneCount, grid, points, count);
    if (grid.nearnessSums || grid.nearest)
        return detail::countSeenLanes<Row, Sight::Deep>(lanes, laneCount, grid, points, count);
    detail::countSeenLanes<Row, Sight::Placed>(lanes, laneCount, grid, points, count);
}

// The row with its counting run: constexpr MapFigure kRow = countedRow<kRow>(...).
template <const MapFigure& Row>
constexpr MapFigure countedRow(MapFigure row)
{
    row.countLanes = &countLanesOf<Row>;
    return row;
}

// A row of three variables (its plotW set), whose counting run can also see
// it in depth.
template <const MapFigure& Row>
constexpr MapFigure countedDepthRow(MapFigure row)
{
    row.countLanes = &countLanesInDepthOf<Row>;
    return row;
}

}  // namespace quillon
