// The memory a render takes, worked out in one place: what the counts of a
// density picture need whole, in bands of rows, or a classic picture drawn
// whole; the limit a render keeps to; and how a picture too large to hold
// at once is made in bands (see engine/Bands.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/record/Settings.h"

namespace quillon::render {

// Three quarters of the machine's memory, and 4 GiB where that cannot be told.
uint64_t defaultMemoryLimit();
// "2G", "512M", "1.5G", "65536K" or bytes; nothing for other text, or for
// less than 16 MiB or more than 1 PiB.
std::optional<uint64_t> memoryLimitFrom(const std::string& text);
// The settings' limit, or the default.
uint64_t memoryLimitOf(const RenderSettings& settings);

// Bytes a counted pixel takes: its count, and the sums of its colour (and
// the depth grids of a figure seen in depth: extra bytes).
uint64_t bytesPerCount(OrbitColour colour, uint64_t extra = 0);
// The depth grids' bytes a counted pixel of the settings takes.
uint64_t depthBytesPerCount(const RenderSettings& settings);
// Bytes a density picture needs while it is counted whole: the merged counts,
// one set per thread, and the finished picture.
uint64_t densityBytes(const Framing& framing, int supersampling, int threads,
                      OrbitColour colour = OrbitColour::None, uint64_t extra = 0);
// Whether a density picture's counts fit the memory allowed whole.
bool fitsWhole(const RenderSettings& settings);

// Memory a band's rows take besides the counts: the program, the tone's
// tables and the scratch buffers.
inline constexpr uint64_t kBandOverhead = 64ull << 20;
// The memory bands of `rows` picture rows each take while counted, and the
// least a density picture can be made in: bands of one row.
uint64_t bandedBytes(const RenderSettings& settings, int rows);
uint64_t leastBandedBytes(const RenderSettings& settings);

// The refusal of a picture that needs `bytes`.
std::string memoryRefusal(const RenderSettings& settings, uint64_t bytes, bool inBands);
// Refuses (UsageError) a picture that cannot be made in the memory allowed:
// a classic one whole, a density one even in bands of one row.
void checkMemory(const RenderSettings& settings);

struct BandPlan {
    int bands = 1;
    int rows = 0;          // the picture's rows a band holds (the last may hold fewer)
    bool recount = false;  // no room for the scratch file: count every band twice
    // What the progress counts, in countings of the whole picture's points:
    // one a band, then the second sweep: reading the bands back, toning and
    // writing them, about as long as one more (measured: quillon-bench bands),
    // or counting every band again.
    int sweeps() const { return recount ? 2 * bands : bands + 1; }
};

// How a density picture to be written to `path` is made in bands; none when
// it fits the memory allowed whole (or is not a density picture). Throws
// UsageError when not even bands of one row fit.
std::optional<BandPlan> bandPlan(const RenderSettings& settings, const std::string& path);

// What writing the picture to `path` counts up to: its points, times the
// sweeps of its bands if it is made in bands.
uint64_t progressTotal(const RenderSettings& settings, const std::string& path);

}  // namespace quillon::render
