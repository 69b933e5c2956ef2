// Where a figure's point lands: the canvas mapping in 1/1440 inch, and the pixel
// of an image that shows given scale extents. The window's surfaces and the
// renderer place points by these same functions.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/MapFigure.h"
#include "runtime/Numeric.h"
#include "runtime/QBColor.h"

namespace quillon {

// ScaleWidth / q: a whole-number divisor divides the Single extent in single
// precision, a fractional one in double precision.
inline double divideExtent(double extent, double divisor)
{
    if (divisor == std::trunc(divisor))
        return static_cast<double>(static_cast<float>(extent) / static_cast<float>(divisor));
    return extent / divisor;
}

// The point's offsets for given extents: ScaleWidth / qx and ScaleHeight / qy.
struct CanvasOrigin {
    double x = 0, y = 0;
    CanvasOrigin() = default;
    CanvasOrigin(double scaleWidth, double scaleHeight, const CanvasMap& canvas)
        : x(divideExtent(scaleWidth, canvas.qx)), y(divideExtent(scaleHeight, canvas.qy))
    {
    }
};

// X = u kx + ScaleWidth / qx, Y = v ky + ScaleHeight / qy as Singles; false when a
// coordinate cannot be formed as a Single (the point is then not drawn).
inline bool canvasPoint(double u, double v, const CanvasMap& canvas, const CanvasOrigin& origin,
                        float& X, float& Y)
{
    const double x = u * canvas.kx + origin.x;
    const double y = v * canvas.ky + origin.y;
    // As toSingle decides, in one test for both: this runs for every point.
    if (!(std::fabs(x) < kSingleLimit) || !(std::fabs(y) < kSingleLimit))
        return false;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    return true;
}

// X = u kx + ScaleWidth / qx rounded to a Single as the processor rounds it:
// an infinity from the Single limit up, not a number for not a number (the
// language leaves a conversion out of range undefined; the instruction does not).
inline float canvasSingle(double u, double k, double offset)
{
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(u * k + offset)));
#else
    return static_cast<float>(u * k + offset);
#endif
}

// An image of width x height pixels showing the extents scaleWidth x scaleHeight
// from the top-left corner: the pixel under a point, if it is on the image.
class PixelGrid {
public:
    PixelGrid() = default;
    PixelGrid(int width, int height, double scaleWidth, double scaleHeight)
        : width_(static_cast<float>(width)),
          height_(static_cast<float>(height)),
          xFactor_(scaleWidth > 0 ? static_cast<float>(width / scaleWidth) : 0.0f),
          yFactor_(scaleHeight > 0 ? static_cast<float>(height / scaleHeight) : 0.0f)
    {
    }

    bool locate(float x, float y, int& ix, int& iy) const
    {
        float px, py;
        if (!scale(x, y, px, py))
            return false;
        ix = static_cast<int>(px);
        iy = static_cast<int>(py);
        return true;
    }
    // The point in pixels before they are made whole, if it is on the image.
    bool scale(float x, float y, float& px, float& py) const
    {
        px = x * xFactor_;
        py = y * yFactor_;
        // Not-a-number fails both tests; points off the image are dropped.
        return px >= 0.0f && py >= 0.0f && px < width_ && py < height_;
    }

    float width() const { return width_; }
    float height() const { return height_; }
    float xFactor() const { return xFactor_; }
    float yFactor() const { return yFactor_; }

private:
    float width_ = 0, height_ = 0;
    float xFactor_ = 0, yFactor_ = 0;
};

// The area drawn on since it was last taken, in pixels (empty: left > right).
struct DrawnArea {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;

    void grow(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void include(const DrawnArea& other)
    {
        left = std::min(left, other.left);
        right = std::max(right, other.right);
        top = std::min(top, other.top);
        bottom = std::max(bottom, other.bottom);
    }
};

// The window's direct drawing places a canvas point's X and Y side by side,
// in one vector register where the processor has them: one multiply, add and
// rounding form both Singles, one multiply and two compares find both pixel
// coordinates, lane for lane the arithmetic canvasSingle and PixelGrid do.
#if defined(__SSE2__)
using CanvasPair = __m128;  // X, Y (or their pixel coordinates), then two unused lanes
#else
struct CanvasPair {
    float x, y;
};
#endif

// The canvas mapping for a pair: X = u kx + offset x, Y = v ky + offset y.
class PairCanvas {
public:
    PairCanvas() = default;
    PairCanvas(const CanvasMap& canvas, const CanvasOrigin& origin)
#if defined(__SSE2__)
        : k_(_mm_setr_pd(canvas.kx, canvas.ky)), offset_(_mm_setr_pd(origin.x, origin.y))
#else
        : canvas_(canvas), origin_(origin)
#endif
    {
    }
    __attribute__((always_inline)) CanvasPair operator()(double u, double v) const
    {
#if defined(__SSE2__)
        return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_setr_pd(u, v), k_), offset_));
#else
        return {canvasSingle(u, canvas_.kx, origin_.x), canvasSingle(v, canvas_.ky, origin_.y)};
#endif
    }

private:
#if defined(__SSE2__)
    __m128d k_ = _mm_setzero_pd(), offset_ = _mm_setzero_pd();
#else
    CanvasMap canvas_{};
    CanvasOrigin origin_;
#endif
};

// A grid's factors and size side by side: where a pair lands.
class PairGrid {
public:
    PairGrid() = default;
    explicit PairGrid(const PixelGrid& grid)
#if defined(__SSE2__)
        : factor_(_mm_setr_ps(grid.xFactor(), grid.yFactor(), 0, 0)),
          size_(_mm_setr_ps(grid.width(), grid.height(), INFINITY, INFINITY))
#else
        : grid_(grid)
#endif
    {
    }
    // As PixelGrid::locate: the pixel under the point, if it is on the image,
    // and its coordinates before they are made whole.
    __attribute__((always_inline)) bool locate(CanvasPair xy, CanvasPair& p, int& ix, int& iy) const
    {
#if defined(__SSE2__)
        p = _mm_mul_ps(xy, factor_);
        // Not-a-number fails both tests; points off the image are dropped.
        // The unused lanes are 0 times 0, which passes both, so that all four
        // lanes pass together.
        const __m128 on = _mm_and_ps(_mm_cmpge_ps(p, _mm_setzero_ps()), _mm_cmplt_ps(p, size_));
        if (_mm_movemask_ps(on) != 15)
            return false;
        const int64_t whole = _mm_cvtsi128_si64(_mm_cvttps_epi32(p));
        ix = static_cast<int32_t>(whole);
        iy = static_cast<int32_t>(whole >> 32);
        return true;
#else
        if (!grid_.scale(xy.x, xy.y, p.x, p.y))
            return false;
        ix = static_cast<int>(p.x);
        iy = static_cast<int>(p.y);
        return true;
#endif
    }

private:
#if defined(__SSE2__)
    __m128 factor_ = _mm_setzero_ps(), size_ = _mm_setzero_ps();
#else
    PixelGrid grid_;
#endif
};

// The area drawn on, kept as the least and the greatest of the points' pixel
// coordinates before they are made whole: on the image they are never
// negative, where making whole keeps their order, so the area's pixels are
// these made whole. Two instructions a point where four compares and moves
// grow a DrawnArea.
class DrawnSpan {
public:
    __attribute__((always_inline)) void grow(CanvasPair p)
    {
#if defined(__SSE2__)
        least_ = _mm_min_ps(least_, p);
        most_ = _mm_max_ps(most_, p);
#else
        least_ = {std::min(least_.x, p.x), std::min(least_.y, p.y)};
        most_ = {std::max(most_.x, p.x), std::max(most_.y, p.y)};
#endif
    }
    // The area drawn on since the last take; the span starts empty again.
    DrawnArea take()
    {
#if defined(__SSE2__)
        float least[4], most[4];
        _mm_storeu_ps(least, least_);
        _mm_storeu_ps(most, most_);
#else
        const float least[2] = {least_.x, least_.y}, most[2] = {most_.x, most_.y};
#endif
        *this = DrawnSpan();
        if (!(least[0] <= most[0]))
            return {};
        return {.left = static_cast<int>(least[0]),
                .top = static_cast<int>(least[1]),
                .right = static_cast<int>(most[0]),
                .bottom = static_cast<int>(most[1])};
    }

private:
#if defined(__SSE2__)
    __m128 least_ = _mm_set1_ps(INFINITY), most_ = _mm_set1_ps(-INFINITY);
#else
    CanvasPair least_{INFINITY, INFINITY}, most_{-INFINITY, -INFINITY};
#endif
};

// An image's pixels as a surface keeps them in memory (32 bits a pixel, row by
// row), where a point lands on them, and the area drawn on since it was last
// taken (for the window's repaint).
struct PixelRaster {
    uint32_t* bits = nullptr;
    size_t stride = 0;  // in pixels
    PixelGrid grid;
    DrawnArea drawn;

    // The point's pixel, if it is on the image, in the colour; trackArea: the
    // area drawn on grows to it.
    template <bool trackArea>
    __attribute__((always_inline)) static void setPoint(uint32_t* bits, size_t stride, const PairGrid& grid,
                                                        DrawnSpan& area, CanvasPair xy, Rgb color)
    {
        CanvasPair p;
        int ix, iy;
        if (!grid.locate(xy, p, ix, iy))
            return;
        bits[static_cast<size_t>(iy) * stride + static_cast<size_t>(ix)] = 0xFF000000u | color;
        if (trackArea)
            area.grow(p);
    }
    template <bool trackArea>
    void setPoint(float x, float y, Rgb color)
    {
        int ix, iy;
        if (!grid.locate(x, y, ix, iy))
            return;
        bits[static_cast<size_t>(iy) * stride + static_cast<size_t>(ix)] = 0xFF000000u | color;
        if (!trackArea)
            return;
        // The bounds are written only when the area grows, rarely after a
        // figure's first points. Written at every point, they became one 16-byte
        // store that the next point's 4-byte reads could not be forwarded from:
        // each point waited for the store to reach the cache (behind the pixel
        // stores), far longer where it crossed a cache line or a page.
        if (ix < drawn.left)
            drawn.left = ix;
        if (ix > drawn.right)
            drawn.right = ix;
        if (iy < drawn.top)
            drawn.top = iy;
        if (iy > drawn.bottom)
            drawn.bottom = iy;
    }
};

// The pixel under a point of the canvas of a view of its own: pixel = canvas
// times scale plus offset, in double precision, so that deep zooms stay sharp.
struct ViewGrid {
    double xScale = 0, xOffset = 0, yScale = 0, yOffset = 0;
    double width = 0, height = 0;

    bool locate(double X, double Y, int& ix, int& iy) const
    {
        const double px = X * xScale + xOffset;
        const double py = Y * yScale + yOffset;
        if (!(px >= 0 && py >= 0 && px < width && py < height))
            return false;
        ix = static_cast<int>(px);
        iy = static_cast<int>(py);
        return true;
    }
};

// Where a figure's point lands on a picture: as the window places it (the
// canvas point formed as Singles, on a grid of the window's framing), or on a
// view of its own.
struct PixelMapping {
    CanvasMap canvas;
    CanvasOrigin origin;
    bool windowFraming = true;
    PixelGrid grid;  // the window's framing
    ViewGrid view;   // a view: the canvas point in double precision

    __attribute__((always_inline)) bool locate(double u, double v, int& ix, int& iy) const
    {
        if (windowFraming) {
            float X, Y;
            return canvasPoint(u, v, canvas, origin, X, Y) && grid.locate(X, Y, ix, iy);
        }
        return view.locate(u * canvas.kx + origin.x, v * canvas.ky + origin.y, ix, iy);
    }
};

}  // namespace quillon
