#include "HistogramBench.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

#include "BareMaps.h"
#include "RenderBench.h"
#include "render/engine/Render.h"

namespace quillon::bench {

namespace {

// The thread's own processor time: every loop here runs on the calling
// thread, and on a machine shared with other work its rate should not count
// the time it waited for a core.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each size paired with its reference in the same trial; the median ratio is
// reported. The bare loops are short, so they take more trials.
constexpr int kTrials = 3;
constexpr int kBareTrials = 5;

struct PictureSize {
    int width, height;
};

// Doubling on both sides up to a grid of 805 MB: the next (3.2 GB) would not
// leave the machine room for anything else.
constexpr PictureSize kSizes[] = {{1024, 768}, {2048, 1536}, {4096, 3072}, {8192, 6144}, {16384, 12288}};

constexpr uint64_t kRenderPoints = 60'000'000;
constexpr uint64_t kBarePoints = uint64_t{1} << 24;  // 256 batches
constexpr size_t kBatch = size_t{1} << 16;  // pixel indices sorted at a time
constexpr unsigned kBlockShift = 16;       // blocks of 2^16 uint32 counts, 256 KB
constexpr size_t kPrefetchDistance = 16;   // points counted late, their lines asked for meanwhile

std::string sizeText(PictureSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// The caches of the first processor, as the kernel describes them.
std::string cacheText()
{
    std::string text;
    for (int k = 0;; ++k) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(k) + "/";
        const std::string level = fileText(dir + "level");
        if (level.empty())
            break;
        std::string type = fileText(dir + "type");
        type = type == "Data" ? "d" : type == "Instruction" ? "i" : "";
        text += (text.empty() ? "" : ", ") + ("L" + level + type) + " " + fileText(dir + "size");
    }
    return text.empty() ? "unknown" : text;
}

// What share of the grid's pixels hold a hit, and of its 64-byte lines (16
// counts) and 256 KB blocks: what the counting keeps touching.
struct LitShares {
    double pixels = 0, lines = 0, blocks = 0;
    double lineMegabytes = 0;  // of the lines lit
};

LitShares litShares(const uint32_t* counts, size_t pixels)
{
    constexpr size_t kLine = 16, kBlock = size_t{1} << kBlockShift;
    size_t litPixels = 0, litLines = 0, litBlocks = 0;
    for (size_t block = 0; block < pixels; block += kBlock) {
        bool blockLit = false;
        for (size_t line = block; line < std::min(pixels, block + kBlock); line += kLine) {
            size_t inLine = 0;
            for (size_t k = line; k < std::min(pixels, line + kLine); ++k)
                inLine += counts[k] != 0;
            litPixels += inLine;
            litLines += inLine != 0;
            blockLit = blockLit || inLine != 0;
        }
        litBlocks += blockLit;
    }
    const auto share = [](size_t part, size_t whole) { return static_cast<double>(part) / static_cast<double>(whole); };
    return {share(litPixels, pixels), share(litLines, (pixels + kLine - 1) / kLine),
            share(litBlocks, (pixels + kBlock - 1) / kBlock), static_cast<double>(litLines) * 64 / (1 << 20)};
}

// The renderer's points per second, as countingRate counts them (the whole
// countPicture, its grid's memory too); on one thread, so timed on that
// thread's clock. The shares of the grid lit when asked for.
double renderRate(PictureSize size, LitShares* lit = nullptr)
{
    const render::RenderSettings s = densitySettings("Henon", size.width, size.height, kRenderPoints, 1);
    const double start = threadSeconds();
    const render::DensityCounter counter = render::countPicture(s);
    const double seconds = threadSeconds() - start;
    if (lit)
        *lit = litShares(counter.counts().data(), counter.counts().size());
    return static_cast<double>(kRenderPoints) / seconds;
}

// Seconds to make a grid of the picture's size in the renderer's kind of
// memory and write every count once: what the first touches of its pages cost.
double gridTouchSeconds(PictureSize size)
{
    const double start = threadSeconds();
    render::HitCounts grid(static_cast<size_t>(size.width) * size.height);
    grid.clear();
    return threadSeconds() - start;
}

// Counts a batch of pixel indices block by block: a counting sort of the
// indices by their block (the high bits of the index), then every hit of a
// block in turn, so that a block's counts stay in the cache while it is counted.
class BlockCounter {
public:
    explicit BlockCounter(size_t pixels) : ends_((pixels >> kBlockShift) + 2), sorted_(kBatch) {}

    void count(const uint32_t* indices, size_t n, uint32_t* counts)
    {
        std::fill(ends_.begin(), ends_.end(), 0);
        for (size_t k = 0; k < n; ++k)
            ++ends_[(indices[k] >> kBlockShift) + 1];
        for (size_t b = 1; b < ends_.size(); ++b)
            ends_[b] += ends_[b - 1];
        // ends_[b] is now where block b starts; it moves on to where it ends.
        uint32_t* const sorted = sorted_.data();
        for (size_t k = 0; k < n; ++k)
            sorted[ends_[indices[k] >> kBlockShift]++] = indices[k];
        for (size_t k = 0; k < n; ++k)
            ++counts[sorted[k]];
    }

private:
    std::vector<uint32_t> ends_;
    std::vector<uint32_t> sorted_;
};

// The ways of counting the same points: counted as they are computed (the
// bare loop, four orbits), computed a batch at a time and counted straight
// from the batch, the batch sorted by block and counted block by block, and
// counted as computed but a few points late, each pixel's line asked for when
// its point is computed.
enum class Way { AsComputed, Straight, Bucketed, Prefetched };
constexpr Way kWays[] = {Way::AsComputed, Way::Straight, Way::Bucketed, Way::Prefetched};

// Counts `points` (a whole number of batches) more points of the orbits.
void countPoints(Way way, HenonPixels& orbits, uint64_t points, uint32_t* counts, size_t pixels)
{
    if (way == Way::AsComputed) {
        orbits.run(points, [counts](uint32_t pixel) { ++counts[pixel]; });
    } else if (way == Way::Prefetched) {
        std::array<uint32_t, kPrefetchDistance> late{};
        uint64_t held = 0;
        orbits.run(points, [&](uint32_t pixel) {
            __builtin_prefetch(counts + pixel, 1);
            uint32_t& slot = late[held % kPrefetchDistance];
            if (held >= kPrefetchDistance)
                ++counts[slot];
            slot = pixel;
            ++held;
        });
        for (uint64_t k = 0; k < std::min<uint64_t>(held, kPrefetchDistance); ++k)
            ++counts[late[k]];
    } else {
        std::vector<uint32_t> batch(kBatch);
        BlockCounter blocks(pixels);
        for (uint64_t done = 0; done < points; done += kBatch) {
            size_t n = 0;
            orbits.run(kBatch, [&](uint32_t pixel) { batch[n++] = pixel; });
            if (way == Way::Bucketed) {
                blocks.count(batch.data(), n, counts);
            } else {
                for (size_t k = 0; k < n; ++k)
                    ++counts[batch[k]];
            }
        }
    }
}

// Points per second of each way, in the order of kWays, counted on into the grid.
std::array<double, std::size(kWays)> bareRates(PictureSize size, render::HitCounts& grid)
{
    HenonPixels orbits(size.width, size.height);
    orbits.run(1000, [](uint32_t) {});  // onto the attractor
    std::array<double, std::size(kWays)> rates{};
    for (size_t w = 0; w < std::size(kWays); ++w) {
        const double start = threadSeconds();
        countPoints(kWays[w], orbits, kBarePoints, grid.data(), grid.size());
        rates[w] = static_cast<double>(kBarePoints) / (threadSeconds() - start);
    }
    return rates;
}

// Whether every way counts the same points into the same counts.
bool waysAgree(PictureSize size)
{
    const size_t pixels = static_cast<size_t>(size.width) * size.height;
    std::vector<render::HitCounts> grids;
    for (const Way way : kWays) {
        grids.emplace_back(pixels);
        HenonPixels orbits(size.width, size.height);
        countPoints(way, orbits, 16 * kBatch, grids.back().data(), pixels);
    }
    for (const render::HitCounts& grid : grids)
        if (!std::equal(grid.begin(), grid.end(), grids.front().begin()))
            return false;
    return true;
}

// The first size whose ratio is under a half, or "none up to" the last.
std::string firstUnderHalf(const std::vector<double>& ratios)
{
    for (size_t k = 0; k < ratios.size(); ++k)
        if (ratios[k] < 0.5)
            return sizeText(kSizes[k]);
    return "none up to " + sizeText(kSizes[std::size(kSizes) - 1]);
}

}  // namespace

void printHistogramRows()
{
    const PictureSize reference = kSizes[0];
    std::printf("render histogram caches (cpu0): %s\n", cacheText().c_str());

    // The renderer, one thread: every size against 1024x768, paired in each trial.
    std::vector<double> renderRatios;
    for (const PictureSize size : kSizes) {
        LitShares lit;
        std::vector<double> ratios, touching;
        for (int k = 0; k < kTrials; ++k) {
            const double base = renderRate(reference);
            const double rate = renderRate(size, k == 0 ? &lit : nullptr);
            ratios.push_back(rate / base);
            if (k == 0)  // once: the first touches of a large grid cost seconds on a virtual machine
                touching.push_back(gridTouchSeconds(size) * rate / static_cast<double>(kRenderPoints));
        }
        renderRatios.push_back(median(ratios));
        std::printf("render histogram 1 thread %s: ratio %.2f of %s (a grid of its size made and touched alone: "
                    "%.2f of its time; after %.0e points lit: %.2f%% of pixels, %.2f%% of 64-byte lines (%.1f MB), "
                    "%.0f%% of 256 KB blocks)\n",
                    sizeText(size).c_str(), renderRatios.back(), sizeText(reference).c_str(), median(touching),
                    static_cast<double>(kRenderPoints), 100 * lit.pixels, 100 * lit.lines, lit.lineMegabytes, 100 * lit.blocks);
    }
    std::printf("render histogram 1 thread under half of %s: %s\n", sizeText(reference).c_str(),
                firstUnderHalf(renderRatios).c_str());

    // The bare loops: counted as computed, straight from a batch, bucketed
    // and prefetched, against the first at 1024x768, paired in each trial.
    if (!waysAgree(reference))
        std::printf("render histogram bare: the ways of counting disagree\n");
    // Their grids are the renderer's kind of memory (zero pages, large where
    // the system gives them), made once a size and touched whole before the
    // clocks start: these rates are the counting's alone.
    const auto touchedGrid = [](PictureSize size) {
        render::HitCounts grid(static_cast<size_t>(size.width) * size.height);
        grid.clear();
        return grid;
    };
    render::HitCounts referenceGrid = touchedGrid(reference);
    std::vector<double> asComputedRatios, straightRatios, bucketedRatios;
    for (const PictureSize size : kSizes) {
        render::HitCounts grid = touchedGrid(size);
        std::vector<double> asComputed, straight, bucketed, ofStraight, ofAsComputed, prefetched;
        for (int k = 0; k < kBareTrials; ++k) {
            const auto base = bareRates(reference, referenceGrid);
            const auto at = bareRates(size, grid);
            const auto of = [](const auto& rates, Way way) { return rates[static_cast<size_t>(way)]; };
            asComputed.push_back(of(at, Way::AsComputed) / of(base, Way::AsComputed));
            straight.push_back(of(at, Way::Straight) / of(base, Way::AsComputed));
            bucketed.push_back(of(at, Way::Bucketed) / of(base, Way::AsComputed));
            ofStraight.push_back(of(at, Way::Bucketed) / of(at, Way::Straight));
            ofAsComputed.push_back(of(at, Way::Bucketed) / of(at, Way::AsComputed));
            prefetched.push_back(of(at, Way::Prefetched) / of(at, Way::AsComputed));
        }
        asComputedRatios.push_back(median(asComputed));
        straightRatios.push_back(median(straight));
        bucketedRatios.push_back(median(bucketed));
        std::printf("render histogram bare %s: as computed %.2f, straight from a batch %.2f, bucketed %.2f "
                    "(of as computed at %s)\n",
                    sizeText(size).c_str(), asComputedRatios.back(), straightRatios.back(), bucketedRatios.back(),
                    sizeText(reference).c_str());
        std::printf("render histogram bucketed %s: ratio %.2f of straight (%.2f of as computed)\n",
                    sizeText(size).c_str(), median(ofStraight), median(ofAsComputed));
        std::printf("render histogram prefetched %s: ratio %.2f of as computed\n", sizeText(size).c_str(),
                    median(prefetched));
    }
    std::printf("render histogram bare under half of %s: as computed %s, straight %s, bucketed %s\n",
                sizeText(reference).c_str(), firstUnderHalf(asComputedRatios).c_str(),
                firstUnderHalf(straightRatios).c_str(), firstUnderHalf(bucketedRatios).c_str());
}

}  // namespace quillon::bench
