/*
 * Estimates the bytes a render needs and decides how a density picture too large for the limit is
 * made instead. bytesPerCount and depthBytesPerCount give the cost of one counted sample.
 * densityBytes and bandedBytes multiply that cost by the samples, with one set per thread plus the
 * merged set, and add 6 bytes per output pixel. fitsWhole, checkMemory and bandPlan compare these
 * sums with memoryLimitOf, which falls back to defaultMemoryLimit when the settings hold 0.
 * bandPlan also checks the free disk space in the output's folder to choose between a scratch file
 * and counting every band twice.
 */
#include "render/record/Memory.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "render/image/UsageError.h"

namespace quillon::render {

namespace {

// Room the disk keeps beyond a banded picture's scratch file, for the picture itself.
constexpr uint64_t kDiskMargin = 256ull << 20;

std::string gib(uint64_t bytes)
{
    // Example: 3<<30 bytes prints "3.0 GiB", and 512<<20 prints "512 MiB". Below 1 GiB, whole MiB
    // are shown.
    char text[32];
    if (bytes >= (1ull << 30))
        std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1ull << 30));
    else
        std::snprintf(text, sizeof text, "%.0f MiB", static_cast<double>(bytes) / (1ull << 20));
    return text;
}

std::string folderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so the current directory is used instead.
    return folder.empty() ? "." : folder.string();
}

}  // namespace

uint64_t defaultMemoryLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 4ull << 30;
    // The pages are divided by 4 before multiplying, and any remainder pages are dropped. Example:
    // 4,000,000 pages of 4096 bytes give 3,000,000 × 4096 = 12,288,000,000 bytes, about 11.4 GiB.
    return static_cast<uint64_t>(pages) / 4 * 3 * static_cast<uint64_t>(pageSize);
}

std::optional<uint64_t> memoryLimitFrom(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    double unit = 1;
    std::string number = text;
    // Only the last character is inspected, in either case: "1.5g" means 1.5 × 2^30. Any other
    // final character leaves unit at 1, and the whole text is parsed as bytes.
    switch (std::toupper(static_cast<unsigned char>(text.back()))) {
    case 'K': unit = 1024.0; break;
    case 'M': unit = 1024.0 * 1024; break;
    case 'G': unit = 1024.0 * 1024 * 1024; break;
    case 'T': unit = 1024.0 * 1024 * 1024 * 1024; break;
    default: break;
    }
    if (unit > 1)
        number.pop_back();
    const auto value = numberFrom(number);
    // The bounds apply to bytes after the unit is applied: "16M" (16,777,216) is the least
    // accepted and "1024T" the most. "15M" and "0" give nothing, and the negated comparisons also
    // reject NaN.
    if (!value || !(*value * unit >= 16.0 * 1024 * 1024) || !(*value * unit <= 1024.0 * 1024 * 1024 * 1024 * 1024))
        return std::nullopt;
    return static_cast<uint64_t>(*value * unit);
}

// A stored limit of 0 means no limit was given.
uint64_t memoryLimitOf(const RenderSettings& s) { return s.run.memoryLimit ? s.run.memoryLimit : defaultMemoryLimit(); }

uint64_t bytesPerCount(OrbitColour colour, uint64_t extra)
{
    // Each sample costs 4 bytes for its count, plus 16 for angle colouring, 8 for any other orbit
    // colouring and 0 for density. Example: speed colouring with no depth grids costs 12 bytes.
    return 4 + (colour == OrbitColour::None ? 0 : colour == OrbitColour::Angle ? 16 : 8) + extra;
}

uint64_t depthBytesPerCount(const RenderSettings& s)
{
    // Depth grids exist only for a figure seen through a camera; without one they add nothing.
    if (!s.request.camera)
        return 0;
    // The nearness sums; the nearest point, and the solid's light (two floats) for it.
    return (countsNearness(s.look) ? 8 : 0) + (countsNearest(s.look) ? 12 : 0);
}

uint64_t densityBytes(const Framing& framing, int supersampling, int threads, OrbitColour colour, uint64_t extra)
{
    const uint64_t pixels = static_cast<uint64_t>(framing.width) * framing.height;
    const uint64_t counted = pixels * static_cast<uint64_t>(supersampling) * supersampling;
    // Example: a 1000x1000 picture at aa 2 with 7 threads and density colouring has 4,000,000
    // samples. That is 4,000,000 × 4 bytes × 8 sets = 128,000,000 bytes, plus 6,000,000 for the
    // pixels.
    return counted * bytesPerCount(colour, extra) * (static_cast<uint64_t>(threads) + 1) + pixels * 6;
}

bool fitsWhole(const RenderSettings& s)
{
    return densityBytes(s.request.framing, s.request.supersampling, s.run.threads, s.look.colour,
                        depthBytesPerCount(s)) <= memoryLimitOf(s);
}

uint64_t bandedBytes(const RenderSettings& s, int rows)
{
    const uint64_t aa = static_cast<uint64_t>(s.request.supersampling);
    const uint64_t width = static_cast<uint64_t>(s.request.framing.width);
    // Example: one row of a 1000-wide picture at aa 2 holds 1 × 2 × 1000 × 2 = 4000 samples. The
    // result is the same sum as densityBytes, but for `rows` rows, plus kBandOverhead.
    const uint64_t counted = static_cast<uint64_t>(rows) * aa * width * aa;
    // The counts of the band, one set per thread; the band's pixels.
    return counted * bytesPerCount(s.look.colour, depthBytesPerCount(s)) * (static_cast<uint64_t>(s.run.threads) + 1) +
           static_cast<uint64_t>(rows) * width * 6 + kBandOverhead;
}

uint64_t leastBandedBytes(const RenderSettings& s) { return bandedBytes(s, 1); }

std::string memoryRefusal(const RenderSettings& s, uint64_t bytes, bool inBands)
{
    const Request& r = s.request;
    return "a " + sizeText(r.framing.width, r.framing.height) + " picture" +
           (r.supersampling > 1 ? " with --aa " + std::to_string(r.supersampling) : "") + " would need " +
           gib(bytes) + " of memory" + (inBands ? " even in bands of one row" : "") + ", more than the " +
           gib(memoryLimitOf(s)) + " allowed";
}

void checkMemory(const RenderSettings& s)
{
    const Framing& f = s.request.framing;
    const bool density = s.request.style == Style::Density;
    // A classic picture: its pixels and the picture written.
    const uint64_t bytes = density ? leastBandedBytes(s) : static_cast<uint64_t>(f.width) * f.height * (4 + 6);
    // A density picture is checked at its smallest form, bands of one row, so only one that cannot
    // be made even in bands is refused. A classic picture takes 10 bytes per pixel, held whole.
    if (bytes > memoryLimitOf(s))
        throw UsageError(memoryRefusal(s, bytes, density));
}

std::optional<BandPlan> bandPlan(const RenderSettings& s, const std::string& path)
{
    if (s.request.style != Style::Density || fitsWhole(s))
        return std::nullopt;
    const uint64_t limit = memoryLimitOf(s);
    const uint64_t least = leastBandedBytes(s);
    if (least > limit)
        throw UsageError(memoryRefusal(s, least, true));
    // bandedBytes grows linearly with rows, so the one-row cost minus the overhead is the cost of
    // each row.
    const uint64_t perRow = least - kBandOverhead;
    const int height = s.request.framing.height;
    // Example: a 1 GiB limit, 64 MiB overhead and 8 MiB per row give 120 fitting rows. The result
    // is clamped to the range 1..height.
    const int fitting = static_cast<int>(std::clamp<uint64_t>((limit - kBandOverhead) / perRow, 1, height));
    BandPlan plan;
    // Example: a height of 1000 with 120 fitting rows gives 9 bands of 112 rows. The last band
    // then holds 104 rows, rather than 40.
    plan.bands = (height + fitting - 1) / fitting;
    plan.rows = (height + plan.bands - 1) / plan.bands;  // as even as whole rows allow
    const uint64_t aa = static_cast<uint64_t>(s.request.supersampling);
    // The scratch file is sized as every sample of the whole picture, at the colouring's
    // bytesPerCount.
    const uint64_t scratch = static_cast<uint64_t>(s.request.framing.width) * aa * static_cast<uint64_t>(height) *
                             aa * bytesPerCount(s.look.colour);
    struct statvfs disk {};
    // A failed statvfs counts as no room, so recount is chosen. Otherwise recount is chosen when
    // the free space for unprivileged use is below the scratch size plus kDiskMargin.
    plan.recount = ::statvfs(folderOf(path).c_str(), &disk) != 0 ||
                   static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < scratch + kDiskMargin;
    return plan;
}

uint64_t progressTotal(const RenderSettings& s, const std::string& path)
{
    const std::optional<BandPlan> plan = bandPlan(s, path);
    // Example: 9 bands with room for the scratch file make 10 sweeps, so the total is 10 × points.
    // An unbanded picture's total is just its points.
    return plan ? s.request.points * static_cast<uint64_t>(plan->sweeps()) : s.request.points;
}

}  // namespace quillon::render
