// The maps of the benchmark's bare loops, written out with their constants:
// what the program's figures compute, without the program around them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quillon::bench {

// The map coordinates a bare loop plots, and where they land.
struct BarePoint {
    double u, v;
};
struct BareCanvas {
    double kx, ky, qx, qy;
};

inline double sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

struct HenonMap {
    static constexpr BareCanvas canvas{3000, 6000, 2, 2};
    static BarePoint step(double& x, double& y, uint32_t&)
    {
        const double xNew = (1 + y) - x * x * 1.4;
        y = 0.3 * x;
        x = xNew;
        return {x, y};
    }
};

struct HopalongMap {
    static constexpr BareCanvas canvas{200, 200, 2, 2};
    static BarePoint step(double& x, double& y, uint32_t&)
    {
        const double xNew = y - (sign(x) + std::sqrt(std::fabs(-0.565 * x + 0.117)));
        y = 0.724 - x;
        x = xNew;
        return {x, y};
    }
};

struct ThreeplyMap {
    static constexpr BareCanvas canvas{5, 5, 2, 2};
    static BarePoint step(double& x, double& y, uint32_t&)
    {
        const double a = 83.0781, b = -98.0297, c = -33.527;
        const double t = std::sin(x) * std::cos(b) + c - std::sin((a + b) + c) * x;
        const double xNew = y - std::fabs(t) * sign(x);
        y = a - x;
        x = xNew;
        return {x, y};
    }
};

struct EquationMap {
    static constexpr BareCanvas canvas{200, 200, 2, 2};
    static BarePoint step(double& x, double& y, uint32_t&)
    {
        const double a = 0.2238, b = -0.9992, d = -0.3373;
        const double xNew = x > 0 ? b * x * (d - 0.5) + y : (-d + y) - ((1 + d) - x * d) * b;
        y = a - x;
        x = xNew;
        return {x, y};
    }
};

struct SierpinskiMap {
    static constexpr BareCanvas canvas{20, 45, 10, 15};
    static BarePoint step(double& x, double& y, uint32_t& random)
    {
        static constexpr int corners[3][2] = {{320, 0}, {1, 199}, {639, 199}};
        random = (random * 1140671485u + 12820163u) & 0xFFFFFFu;
        const int* corner = corners[(random * 3) >> 24];
        x = (corner[0] + x) / 2;
        y = (corner[1] + y) / 2;
        return {x, y};
    }
};

// The Lorenz flow by its Euler steps (the figure's default parameters), seen
// across x and up z; the third coordinate is the map's own.
struct LorenzXZMap {
    static constexpr BareCanvas canvas{300, -150, 2, 1};
    static constexpr double kStart = 3.141593;
    double z = kStart;
    BarePoint step(double& x, double& y, uint32_t&)
    {
        constexpr double dt = 0.0004;
        x = ((y - x) * 10.0) * dt + x;
        y = (((28.0 * x) - y) - x * z) * dt + y;
        z = ((x * y) - 2.667 * z) * dt + z;
        return {x, z};
    }
};

// Four Henon orbits side by side, a point of each in turn, each point's pixel
// index computed as the bare loop of the density rows computes it (a 1024 x
// 768 frame shown at the picture's size).
class HenonPixels {
public:
    HenonPixels(int width, int height)
        : width_(width),
          height_(height),
          toPixelX_(static_cast<float>(width / (1024 * 15.0))),
          toPixelY_(static_cast<float>(height / (768 * 15.0)))
    {
        for (int l = 0; l < kOrbits; ++l)
            x_[l] = 0.001 * l;
    }

    // Hands `points` more points' pixels to `hit`, with the orbit's number and
    // the point; points off the picture give none, and `miss` their orbit's
    // number and point.
    template <typename Hit, typename Miss>
    __attribute__((always_inline)) void run(uint64_t points, Hit&& hit, Miss&& miss)
    {
        constexpr BareCanvas canvas = HenonMap::canvas;
        const double offsetX = 1024 * 15.0 / canvas.qx, offsetY = 768 * 15.0 / canvas.qy;
        double x[kOrbits], y[kOrbits];
        std::copy(x_, x_ + kOrbits, x);
        std::copy(y_, y_ + kOrbits, y);
        uint32_t random = 0;
        for (uint64_t k = 0; k < points; k += kOrbits) {
#pragma GCC unroll 4
            for (int l = 0; l < kOrbits; ++l) {
                const BarePoint p = HenonMap::step(x[l], y[l], random);
                const float px = static_cast<float>(p.u * canvas.kx + offsetX) * toPixelX_;
                const float py = static_cast<float>(p.v * canvas.ky + offsetY) * toPixelY_;
                if (px >= 0 && py >= 0 && px < width_ && py < height_)
                    hit(static_cast<uint32_t>(static_cast<size_t>(py) * width_ + static_cast<size_t>(px)), l, p);
                else
                    miss(l, p);
            }
        }
        std::copy(x, x + kOrbits, x_);
        std::copy(y, y + kOrbits, y_);
    }
    template <typename Hit>
    __attribute__((always_inline)) void run(uint64_t points, Hit&& hit)
    {
        run(points, [&hit](uint32_t pixel, int, const BarePoint&) { hit(pixel); }, [](int, const BarePoint&) {});
    }

    static constexpr int kOrbits = 4;

private:
    int width_, height_;
    float toPixelX_, toPixelY_;
    double x_[kOrbits] = {}, y_[kOrbits] = {};
};

}  // namespace quillon::bench
