// The layout of counts files that their reader and their writer share:
// the channels, the limits, and how sums are split into halves.
#pragma once

#include <ImfName.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "render/look/CountsFile.h"

namespace quillon::render::countsfile {


inline constexpr const char* kKeyPrefix = "quillon:";

// Channels are converted a block of rows at a time, so that the float and
// split channels never cost a second copy of the whole grid.
inline constexpr int kBlockPixels = 1 << 16;

// Deflate packs at most 1032 bytes into one and RLE 127 into two: a file holds
// at most this many bytes of counts for each of its own, however its header
// claims more. Other compressions are not ours and are refused.
inline constexpr uint64_t kMostPackedBytes = 1032;

// Ours has at most 15 (11 for the counts and their sums, 4 for the depth
// grids); the limit keeps a forged channel list from making
// OpenEXR's line buffers (16 rows of every channel) much larger than ours.
inline constexpr int kMaxChannels = 16;

struct SumChannels {
    const char* lo;
    const char* hi;
};
inline constexpr SumChannels kValue{"value.lo", "value.hi"};
inline constexpr SumChannels kCos{"cos.lo", "cos.hi"};
inline constexpr SumChannels kSin{"sin.lo", "sin.hi"};
inline constexpr SumChannels kNearness{"nearness.lo", "nearness.hi"};
inline constexpr const char* kNearest = "nearest";

inline std::string gridProblem(int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > kCountsMaxSide || height > kCountsMaxSide)
        return "a grid of " + std::to_string(width) + "x" + std::to_string(height) +
               " is outside the limits: each side 1 to " + std::to_string(kCountsMaxSide);
    if (width * height > kCountsMaxPixels)
        return "a grid of " + std::to_string(width) + "x" + std::to_string(height) +
               " is over the limit of " + std::to_string(kCountsMaxPixels) + " pixels";
    return {};
}

inline uint32_t low(uint64_t value) { return static_cast<uint32_t>(value); }
inline uint32_t high(uint64_t value) { return static_cast<uint32_t>(value >> 32); }
inline uint64_t joined(uint32_t lo, uint32_t hi) { return uint64_t{hi} << 32 | lo; }

inline int rowsPerBlock(int width) { return std::max(1, kBlockPixels / width); }

}  // namespace quillon::render::countsfile
