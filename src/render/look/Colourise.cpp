#include "render/look/Colourise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Projection.h"
#include "render/look/ColourSpace.h"

namespace quillon::render {
namespace {

// Linear light to sRGB samples, rounded to nearest: the light at which each
// sample value gives way to the next, found instead of a power per channel of
// every pixel. A table by the light's leading bits says where to start among
// them; from there a step or two finds it (a search from the start was most
// of a picture's colouring time). Made once for each depth.
class Encoder {
public:
    static const Encoder& forDepth(int depth)
    {
        if (depth == 16) {
            static const Encoder sixteen(65535, 20);
            return sixteen;
        }
        static const Encoder eight(255, 14);
        return eight;
    }

    // The number of thresholds at or below the light: 0 below the first,
    // the largest sample from the last up (not-a-number too).
    uint16_t operator()(double linear) const
    {
        if (linear < thresholds_.front())
            return 0;
        if (!(linear < thresholds_.back()))
            return static_cast<uint16_t>(thresholds_.size());
        // Within [0, 1) here, so that the scaling by a power of two is exact
        // and the start is never past the answer.
        size_t k = start_[static_cast<size_t>(linear * buckets_)];
        while (thresholds_[k] <= linear)
            ++k;
        return static_cast<uint16_t>(k);
    }

private:
    Encoder(int maxSample, int bits) : thresholds_(static_cast<size_t>(maxSample)), buckets_(std::ldexp(1.0, bits))
    {
        for (int k = 0; k < maxSample; ++k)
            thresholds_[k] = srgbToLinear((k + 0.5) / maxSample);
        start_.resize(size_t{1} << bits);
        size_t k = 0;
        for (size_t b = 0; b < start_.size(); ++b) {
            const double from = static_cast<double>(b) / buckets_;
            while (k < thresholds_.size() && thresholds_[k] <= from)
                ++k;
            start_[b] = static_cast<uint32_t>(k);
        }
    }

    std::vector<double> thresholds_;
    double buckets_;
    std::vector<uint32_t> start_;  // the thresholds at or below each bucket's start
};

}  // namespace

Image colourise(const uint32_t* counts, int width, int height, int aa, ToneCurve curve,
                const Palette& palette, Rgb background, int depth)
{
    return colourise(CountsView{.counts = counts}, width, height, aa,
                     Colouring{.curve = curve, .palette = &palette, .background = background, .depth = depth});
}

namespace {

// The mean of a coloured pixel, 0 to 1.
double meanOf(const CountsView& v, size_t k)
{
    if (v.values)
        return static_cast<double>(v.values[k]) / (static_cast<double>(v.counts[k]) * 65535.0);
    const double angle = std::atan2(static_cast<double>(v.sines[k]), static_cast<double>(v.cosines[k]));
    const double turn = angle / (2 * std::numbers::pi);
    return turn < 0 ? turn + 1 : turn;
}

// A pixel's colour from its palette colour and its light, as ToneControls says.
LinearRgb lit(const LinearRgb& c, double x, double alpha, const Tone& tone, const LinearRgb& backdrop)
{
    const ToneControls& k = tone.controls();
    double rgb[3] = {c.r, c.g, c.b};
    for (double& channel : rgb) {
        const double whole = alpha * channel;
        channel = k.vibrancy == 1 ? whole : k.vibrancy * whole + (1 - k.vibrancy) * tone.alpha(x * channel);
    }
    const double brightest = std::max({rgb[0], rgb[1], rgb[2]});
    if (brightest > 1) {
        if (k.highlight < 0) {
            for (double& channel : rgb)
                channel = std::min(channel, 1.0);
        } else {
            const double white = 1 - std::pow(1 / brightest, k.highlight);
            for (double& channel : rgb)
                channel = channel / brightest * (1 - white) + white;
        }
    }
    const double behind = 1 - std::clamp(alpha, 0.0, 1.0);
    return {static_cast<float>(rgb[0] + backdrop.r * behind), static_cast<float>(rgb[1] + backdrop.g * behind),
            static_cast<float>(rgb[2] + backdrop.b * behind)};
}

}  // namespace

namespace {

// The most counts coloured one by one ahead of the pixels.
constexpr uint64_t kMostTabled = uint64_t{1} << 20;

void checkPicture(int width, int height, int aa, int depth)
{
    if (width <= 0 || height <= 0 || aa < 1 || (depth != 8 && depth != 16))
        throw std::invalid_argument("colourise: no picture of " + std::to_string(width) + "x" +
                                    std::to_string(height) + ", aa " + std::to_string(aa) +
                                    ", depth " + std::to_string(depth));
}

}  // namespace

Image colourise(const CountsView& view, int width, int height, int aa, const Colouring& look)
{
    checkPicture(width, height, aa, look.depth);
    const size_t countsWide = static_cast<size_t>(width) * aa;
    const Tone tone(view.counts, countsWide * height * aa, look.curve, look.controls,
                    look.scale ? &*look.scale : nullptr);
    return colourise(view, width, height, aa, look, tone);
}

namespace {

// Fog: the light of a pixel whose points are on average this near (0 at
// the far side of the figure, 1 at the near side), falling evenly with the
// distance to a floor at the far side.
double fogLight(double nearness)
{
    constexpr double kFarthest = 0.1;
    return kFarthest + (1 - kFarthest) * std::clamp(nearness, 0.0, 1.0);
}

// A solid figure's light on each counted pixel: its nearest points as a
// surface (heights smoothed over lit neighbours), lit diffusely from the
// light's direction and darkened where nearer points around it hide the sky
// (the ambient occlusion); and its glint, the specular light towards the eye.
struct SolidLight {
    std::vector<float> shade, glint;
};

SolidLight solidLight(const uint32_t* nearest, size_t wide, size_t high, const DepthLook& d)
{
    const size_t n = wide * high;
    std::vector<float> raw(n, 0.0f), height(n, 0.0f);
    std::vector<uint8_t> lit(n, 0);
    for (size_t k = 0; k < n; ++k)
        if (nearest[k]) {
            lit[k] = 1;
            raw[k] = static_cast<float>(nearnessOfNearest(nearest[k]) * d.relief);
        }
    // The heights smoothed over the lit pixels of each 3x3 block: one point's
    // depth beside another's is noise, not a slope.
    const auto at = [&](long x, long y) { return static_cast<size_t>(y) * wide + static_cast<size_t>(x); };
    const long w = static_cast<long>(wide), h = static_cast<long>(high);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            if (!lit[at(x, y)])
                continue;
            double sum = 0;
            int count = 0;
            for (long j = std::max(0L, y - 1); j <= std::min(h - 1, y + 1); ++j)
                for (long i = std::max(0L, x - 1); i <= std::min(w - 1, x + 1); ++i)
                    if (lit[at(i, j)]) {
                        sum += raw[at(i, j)];
                        ++count;
                    }
            height[at(x, y)] = static_cast<float>(sum / count);
        }
    double sy, cy, sp, cp;
    sinCosDegrees(d.light.yaw, sy, cy);
    sinCosDegrees(d.light.pitch, sp, cp);
    const double light[3] = {sy * cp, sp, cy * cp};
    double half[3] = {light[0], light[1], light[2] + 1};
    const double halfLength = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    for (double& c : half)
        c = halfLength > 0 ? c / halfLength : 0;
    // The heights around a pixel, or its own where nothing is lit there.
    const auto heightAt = [&](long x, long y, float own) {
        if (x < 0 || y < 0 || x >= w || y >= h || !lit[at(x, y)])
            return own;
        return height[at(x, y)];
    };
    // Where the occlusion looks: eight directions, three distances each.
    struct Look {
        long dx, dy;
        double reach;
    };
    std::vector<Look> looks;
    for (int a = 0; a < 8; ++a) {
        double sa, ca;
        sinCosDegrees(a * 45.0, sa, ca);
        for (const long reach : {2L, 5L, 10L})
            looks.push_back({std::lround(ca * static_cast<double>(reach)), std::lround(sa * static_cast<double>(reach)),
                             static_cast<double>(reach)});
    }
    constexpr double kAmbient = 0.28, kSpecular = 0.45, kOcclusion = 0.7;
    SolidLight out{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const size_t k = at(x, y);
            if (!lit[k])
                continue;
            const float own = height[k];
            // Up the picture is towards the rows above.
            const double dx = (heightAt(x + 1, y, own) - heightAt(x - 1, y, own)) / 2;
            const double dy = (heightAt(x, y - 1, own) - heightAt(x, y + 1, own)) / 2;
            const double length = std::sqrt(dx * dx + dy * dy + 1);
            const double normal[3] = {-dx / length, -dy / length, 1 / length};
            const double diffuse =
                std::max(0.0, normal[0] * light[0] + normal[1] * light[1] + normal[2] * light[2]);
            const double facing = std::max(0.0, normal[0] * half[0] + normal[1] * half[1] + normal[2] * half[2]);
            double hidden = 0;
            for (const Look& at : looks) {
                const double rise = heightAt(x + at.dx, y + at.dy, own) - own;
                hidden += std::clamp(rise / (2 * at.reach), 0.0, 1.0);
            }
            const double ambient = 1 - kOcclusion * hidden / static_cast<double>(looks.size());
            // The glint's shininess: the facing to the 40th power.
            const double f2 = facing * facing, f4 = f2 * f2, f8 = f4 * f4, f32 = f8 * f8 * f8 * f8;
            out.shade[k] = static_cast<float>(ambient * (kAmbient + (1 - kAmbient) * diffuse));
            out.glint[k] = static_cast<float>(ambient * kSpecular * f32 * f8);
        }
    return out;
}

}  // namespace

Image colourise(const CountsView& given, int width, int height, int aa, const Colouring& look, const Tone& tone)
{
    const DepthLook& depthLook = look.depthLook;
    // Coloured by depth, the mean nearness takes the palette as a colour of
    // the orbit would.
    CountsView view = given;
    if (depthLook.cue == DepthCue::Colour && !view.coloured())
        view.values = view.nearnessSums;
    const bool fog = depthLook.cue == DepthCue::Fog && view.nearnessSums;
    const SolidLight solid = depthLook.solid && view.nearest
                                 ? solidLight(view.nearest, static_cast<size_t>(width) * aa,
                                              static_cast<size_t>(height) * aa, depthLook)
                                 : SolidLight{};
    const bool perPixel = fog || !solid.shade.empty();
    const int depth = look.depth;
    const uint32_t* counts = view.counts;
    const Palette& palette = *look.palette;
    const Rgb background = look.background;
    checkPicture(width, height, aa, depth);
    const size_t countsWide = static_cast<size_t>(width) * aa;
    const auto channel = [&](int shift) {
        return static_cast<float>(srgbToLinear(((background >> shift) & 0xFF) / 255.0));
    };
    const LinearRgb backdrop{channel(16), channel(8), channel(0)};
    Image image = Image::blank(width, height, depth);
    const Encoder& encode = Encoder::forDepth(depth);
    const double perBlock = 1.0 / (aa * aa);

    // Without a colour of the orbit, a count's colour depends on the count
    // alone: where the counts are few beside the pixels, each count is
    // coloured once (and at one sample a pixel, encoded once).
    const size_t samples = countsWide * static_cast<size_t>(height) * aa;
    const uint64_t largest = tone.largest();
    std::vector<LinearRgb> byCount;
    std::vector<std::array<uint16_t, 3>> encodedByCount;
    if (!view.coloured() && largest < kMostTabled && largest < samples / 4) {
        byCount.resize(largest + 1);
        byCount[0] = backdrop;
        for (uint32_t count = 1; count <= largest; ++count)
            byCount[count] = palette.at(tone.alpha(tone.scaled(static_cast<double>(tone(count)))));
        if (aa == 1 && !perPixel) {
            encodedByCount.resize(largest + 1);
            for (size_t count = 0; count <= largest; ++count) {
                const LinearRgb& c = byCount[count];
                encodedByCount[count] = {encode(static_cast<double>(c.r) * perBlock),
                                         encode(static_cast<double>(c.g) * perBlock),
                                         encode(static_cast<double>(c.b) * perBlock)};
            }
        }
    }

    // The depth looks over a pixel's colour: the solid's light, then the fog.
    const auto depthLit = [&](LinearRgb c, size_t k) {
        if (!solid.shade.empty()) {
            const float shade = solid.shade[k], glint = solid.glint[k];
            c = {c.r * shade + glint, c.g * shade + glint, c.b * shade + glint};
        }
        if (fog) {
            const double mean = static_cast<double>(view.nearnessSums[k]) / (static_cast<double>(counts[k]) * 65535.0);
            const auto f = static_cast<float>(fogLight(mean));
            c = {c.r * f + backdrop.r * (1 - f), c.g * f + backdrop.g * (1 - f), c.b * f + backdrop.b * (1 - f)};
        }
        return c;
    };

    const auto colourRows = [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint16_t* out = image.at(0, y);
            if (!encodedByCount.empty()) {
                const uint32_t* row = counts + static_cast<size_t>(y) * countsWide;
                for (int x = 0; x < width; ++x) {
                    const auto& rgb = encodedByCount[row[x]];
                    *out++ = rgb[0];
                    *out++ = rgb[1];
                    *out++ = rgb[2];
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                double r = 0, g = 0, b = 0;
                for (int j = 0; j < aa; ++j) {
                    const size_t first = (static_cast<size_t>(y) * aa + j) * countsWide + static_cast<size_t>(x) * aa;
                    const uint32_t* row = counts + first;
                    for (int i = 0; i < aa; ++i) {
                        LinearRgb colour = backdrop;
                        if (!byCount.empty()) {
                            colour = byCount[row[i]];
                        } else if (row[i] != 0) {
                            const double scaled = tone.scaled(static_cast<double>(tone(row[i])));
                            colour = view.coloured() ? lit(palette.at(meanOf(view, first + i)), scaled,
                                                           tone.alpha(scaled), tone, backdrop)
                                                     : palette.at(tone.alpha(scaled));
                        }
                        if (perPixel && row[i] != 0)
                            colour = depthLit(colour, first + i);
                        r += colour.r;
                        g += colour.g;
                        b += colour.b;
                    }
                }
                *out++ = encode(r * perBlock);
                *out++ = encode(g * perBlock);
                *out++ = encode(b * perBlock);
            }
        }
    };

    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, height);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(colourRows, height * t / threads, height * (t + 1) / threads);
    colourRows(0, height / threads);
    for (std::thread& worker : workers)
        worker.join();
    return image;
}

}  // namespace quillon::render
