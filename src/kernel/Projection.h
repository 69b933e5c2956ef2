// A figure of three variables seen through a camera: its point (across, up,
// and the third variable, in the figure's own units) turned about a pivot,
// seen with or without perspective, and how near it is. At no turn and no
// perspective the point is left exactly as it was, so that a picture under a
// camera at 0, 0 is the flat picture, bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace quillon {

// sin and cos of an angle in degrees; exact at every multiple of 90 degrees,
// so that quarter turns compose exactly.
inline void sinCosDegrees(double degrees, double& s, double& c)
{
    const double quarters = degrees / 90;
    if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e15) {
        const long q = static_cast<long>(std::fmod(quarters, 4.0) + 4) % 4;
        constexpr double kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
        s = kSin[q];
        c = kCos[q];
        return;
    }
    const double radians = degrees * (std::numbers::pi / 180);
    s = std::sin(radians);
    c = std::cos(radians);
}

// A rotation: row r of the matrix gives the turned point's r-th axis
// (0 across, 1 up, 2 towards the eye).
struct Rotation {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // Yaw turns about the up axis, then pitch about the across axis, then
    // roll about the line of sight.
    static Rotation of(double yaw, double pitch, double roll)
    {
        double sy, cy, sp, cp, sr, cr;
        sinCosDegrees(yaw, sy, cy);
        sinCosDegrees(pitch, sp, cp);
        sinCosDegrees(roll, sr, cr);
        const Rotation yawing{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
        const Rotation pitching{{{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}}};
        const Rotation rolling{{{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}}};
        return rolling * (pitching * yawing);
    }

    // This rotation after the other.
    Rotation operator*(const Rotation& other) const
    {
        Rotation r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
        return r;
    }
};

struct Projection {
    bool flat = true;  // no turn and no perspective: the figure's own axes
    Rotation rotation;
    double pivot[3] = {0, 0, 0};  // the point turned about, the figure's middle
    double eye = 0;               // the eye's distance from the pivot; 0: no perspective
    double nearScale = 1;         // nearness = 1/2 + depth * nearScale
    // Without perspective, the turn about the pivot as one affine map:
    // across and up are a row of the rotation plus an offset, nearness the
    // depth row scaled plus its own.
    double offset[2] = {0, 0};
    double nearRow[3] = {0, 0, 0};
    double nearOffset = 0.5;

    // A camera turned about the pivot (flat when it neither turns nor has
    // perspective).
    static Projection of(const Rotation& rotation, const double (&pivot)[3], double eye, double nearScale, bool flat)
    {
        Projection p;
        p.flat = flat;
        p.rotation = rotation;
        p.eye = eye;
        p.nearScale = nearScale;
        double turnedPivot[3];
        for (int r = 0; r < 3; ++r) {
            p.pivot[r] = pivot[r];
            turnedPivot[r] = rotation.m[r][0] * pivot[0] + rotation.m[r][1] * pivot[1] + rotation.m[r][2] * pivot[2];
        }
        p.offset[0] = pivot[0] - turnedPivot[0];
        p.offset[1] = pivot[1] - turnedPivot[1];
        for (int j = 0; j < 3; ++j)
            p.nearRow[j] = rotation.m[2][j] * nearScale;
        p.nearOffset = 0.5 - turnedPivot[2] * nearScale;
        return p;
    }

    // The point seen: across and up in the figure's units, and (where Near)
    // its nearness, 1/2 at the pivot's depth, more towards the eye (0 to 1
    // across the figure; the counting clamps it).
    template <bool Near = true>
    __attribute__((always_inline)) void project(double across, double up, double third, double& u, double& v,
                                                double& nearness) const
    {
        if (flat) {
            u = across;
            v = up;
            if constexpr (Near)
                nearness = 0.5 + (third - pivot[2]) * nearScale;
            return;
        }
        const auto& m = rotation.m;
        if (eye > 0) {
            const double a = across - pivot[0], b = up - pivot[1], c = third - pivot[2];
            const double z = m[2][0] * a + m[2][1] * b + m[2][2] * c;
            // Behind the eye nothing is seen: the point goes off every picture.
            const double k = z < eye ? eye / (eye - z) : HUGE_VAL;
            u = (m[0][0] * a + m[0][1] * b + m[0][2] * c) * k + pivot[0];
            v = (m[1][0] * a + m[1][1] * b + m[1][2] * c) * k + pivot[1];
            nearness = 0.5 + z * nearScale;
            return;
        }
        u = m[0][0] * across + m[0][1] * up + m[0][2] * third + offset[0];
        v = m[1][0] * across + m[1][1] * up + m[1][2] * third + offset[1];
        if constexpr (Near)
            nearness = nearRow[0] * across + nearRow[1] * up + nearRow[2] * third + nearOffset;
    }
};

// The nearest of a pixel's points as a grid keeps it (0: none there), and back.
inline constexpr double kNearestUnit = 4294967294.0;
inline uint32_t nearestValue(double nearness) { return static_cast<uint32_t>(nearness * kNearestUnit) + 1; }
inline double nearnessOfNearest(uint32_t kept) { return (kept - 1) / kNearestUnit; }

}  // namespace quillon
