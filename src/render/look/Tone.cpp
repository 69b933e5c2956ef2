/*
 * Turns each pixel's hit count into a tone in [0, 1] under one of three curves, and holds the
 * brightness, exposure and gamma controls applied on top. CountSummary gathers the pixel count,
 * hits, lit pixels, largest count and, for Equalized only, a histogram, possibly over several
 * add() calls. Tone's constructor reads the summary once and precomputes tones, either as a table
 * indexed by count or, for Equalized with large counts, as sorted distinct counts with their
 * tones. operator() then looks tones up, or computes Log and Flame tones on demand; scaled() and
 * alpha() apply the controls.
 */
#include "render/look/Tone.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/image/UsageError.h"

namespace quillon::render {
namespace {

// Up to this largest count the tones are a table indexed by count: one pass
// over the pixels and at most one logarithm per possible count, instead of
// one per pixel. Above it (a figure that piles most of its hits on a few
// pixels) the counts that occur are sorted instead.
constexpr uint32_t kTableLimit = 1u << 24;

// Example: count 9 with largest 99 gives log(10)/log(100) = 0.5. The min caps counts above a given
// scale's largest at 1.
float logTone(uint32_t count, double largest)
{
    return std::min(1.0f, static_cast<float>(std::log1p(static_cast<double>(count)) / std::log1p(largest)));
}

// Dividing by the average per pixel puts counts below the average low on the curve; with perPixel
// 1 this equals logTone.
float flameTone(uint32_t count, double largest, double perPixel)
{
    return std::min(1.0f, static_cast<float>(std::log1p(static_cast<double>(count) / perPixel) /
                                             std::log1p(largest / perPixel)));
}

// The fraction of lit pixels with at most this count, stretched so that the
// smallest count present gets the floor and the largest 1.
class Equalizer {
public:
    Equalizer(size_t lit, size_t atSmallest)
        : lit_(static_cast<double>(lit)), atSmallest_(static_cast<double>(atSmallest))
    {
    }
    // atMost is how many lit pixels have at most a count. Example: lit 10 with 4 at the smallest
    // count, atMost 7: stretched 3/6 = 0.5, tone 0.1 + 0.9 * 0.5 = 0.55. atMost equal to
    // atSmallest gives the floor; equal to lit gives 1.
    float operator()(size_t atMost) const
    {
        if (atSmallest_ >= lit_)  // a single count: all lit pixels are equally lit
            return 1.0f;
        const double stretched = (static_cast<double>(atMost) - atSmallest_) / (lit_ - atSmallest_);
        return static_cast<float>(Tone::kEqualizedFloor +
                                  (1 - Tone::kEqualizedFloor) * std::max(stretched, 0.0));
    }

private:
    double lit_, atSmallest_;
};

}  // namespace

std::optional<ToneCurve> toneCurveNamed(std::string_view name)
{
    if (name == "log")
        return ToneCurve::Log;
    if (name == "eq")
        return ToneCurve::Equalized;
    if (name == "flame")
        return ToneCurve::Flame;
    return std::nullopt;
}

const char* toneCurveName(ToneCurve curve)
{
    switch (curve) {
    case ToneCurve::Log: return "log";
    case ToneCurve::Equalized: return "eq";
    case ToneCurve::Flame: return "flame";
    }
    // Reached only for a value outside the three enumerators; it falls back to the Log name.
    return "log";
}

ToneControls ToneControls::defaultsFor(ToneCurve curve)
{
    // These differ from the struct's defaults only in gamma (4) and gammaThreshold (0.01), so
    // Flame's defaults are not neutral().
    if (curve == ToneCurve::Flame)
        return {.brightness = 4, .gamma = 4, .gammaThreshold = 0.01, .vibrancy = 1, .highlight = -1, .exposure = 0};
    return {};
}

bool ToneControls::neutral() const
{
    // Brightness 4 with exposure 0 makes scale_ 1, and gamma 1 with threshold 0 makes alpha() the
    // identity. Vibrancy and highlight are not compared.
    return brightness == 4 && gamma == 1 && gammaThreshold == 0 && exposure == 0;
}

std::span<const ToneControlRow> toneControlRows()
{
    // check() walks these rows in this order, so the first row out of range is the one reported.
    static constexpr ToneControlRow kSpecs[] = {
        {"brightness", "Brightness", "B", "tone: light before the gamma, 4 is as toned; default 4",
         &ToneControls::brightness, 0.001, 1000, 0.5},
        {"gamma", "Gamma", "G", "tone: gamma; default 1 (4 with --tone flame)", &ToneControls::gamma, 0.1, 10, 0.1},
        {"gamma-threshold", "Gamma threshold", "T",
         "tone: below it the gamma is a straight line; default 0 (0.01 with --tone flame)",
         &ToneControls::gammaThreshold, 0, 1, 0.01},
        {"vibrancy", "Vibrancy", "V",
         "tone: how much the gamma works on colour as a whole (1) or each channel (0); default 1",
         &ToneControls::vibrancy, 0, 1, 0.05},
        {"highlight", "Highlight", "H",
         "tone: how colours brighter than white turn white keeping their hue (0 none .. more); below 0 they "
         "clip; default -1",
         &ToneControls::highlight, -1, 10, 0.1},
        {"exposure", "Exposure", "STOPS", "tone: light in stops (1 doubles it); default 0", &ToneControls::exposure, -20, 20,
         0.25},
    };
    return kSpecs;
}

void ToneControls::check() const
{
    for (const ToneControlRow& c : toneControlRows()) {
        const double value = this->*c.member;
        // Written as a negated range test so NaN, which fails both comparisons, is rejected too.
        if (!(value >= c.low && value <= c.high))
            throw SettingError(c.key, std::to_string(value) + " is outside " + std::to_string(c.low).substr(0, 4) +
                                          " to " + std::to_string(c.high).substr(0, 5));
    }
}

double Tone::alpha(double x) const
{
    // Neutral controls skip the pow entirely and leave x unchanged.
    if (neutral_)
        return x;
    const double inverse = 1 / controls_.gamma;
    // Example: gamma 4, threshold 0.01. At or above 0.01, x^0.25. Below it, the slope is
    // 0.01^-0.75 ≈ 31.6, so at x = 0.01 both branches give 0.316 and the curve is continuous.
    if (x >= controls_.gammaThreshold)
        return std::pow(x, inverse);
    // A straight line from 0 that meets the curve at the threshold.
    return x * std::pow(controls_.gammaThreshold, inverse - 1);
}

// perPixel averages over every pixel, unlit ones included; with n = 0 it is 0 rather than a
// division by zero.
ToneScale toneScaleOf(const uint32_t* counts, size_t n)
{
    ToneScale scale;
    double hits = 0;
    uint32_t largest = 0;
    for (size_t i = 0; i < n; ++i) {
        hits += counts[i];
        largest = std::max(largest, counts[i]);
    }
    scale.largest = largest;
    scale.perPixel = n ? hits / static_cast<double>(n) : 0;
    return scale;
}

void CountSummary::add(const uint32_t* counts, size_t n)
{
    pixels_ += n;
    uint64_t hits = 0, lit = 0;
    // Starts from the largest seen so far, so the maximum spans every add() call.
    uint32_t largest = largest_;
    for (size_t i = 0; i < n; ++i) {
        hits += counts[i];
        lit += counts[i] != 0;
        largest = std::max(largest, counts[i]);
    }
    hits_ += hits;
    lit_ += lit;
    largest_ = largest;
    // Totals are kept even when no histogram was asked for; only the tally below is skipped.
    if (!histogram_)
        return;
    // Sized lazily on the first add() with a histogram; count 0 is tallied in slot 0 and dropped
    // by histogram().
    if (dense_.empty())
        dense_.resize(kDense);
    std::vector<uint32_t> above;
    for (size_t i = 0; i < n; ++i) {
        if (counts[i] < kDense)
            ++dense_[counts[i]];
        else
            above.push_back(counts[i]);
    }
    // Sorting groups equal counts into runs, so the map is updated once per distinct count rather
    // than once per pixel.
    std::sort(above.begin(), above.end());
    for (size_t i = 0; i < above.size();) {
        size_t j = i;
        while (j < above.size() && above[j] == above[i])
            ++j;
        sparse_[above[i]] += j - i;
        i = j;
    }
}

std::vector<std::pair<uint32_t, uint64_t>> CountSummary::histogram() const
{
    std::vector<std::pair<uint32_t, uint64_t>> result;
    // Starts at 1 to leave out unlit pixels. Dense keys are all below kDense and map keys all at
    // or above it, so appending the map keeps the result ascending.
    for (uint32_t count = 1; count < dense_.size(); ++count)
        if (dense_[count])
            result.emplace_back(count, dense_[count]);
    result.insert(result.end(), sparse_.begin(), sparse_.end());
    return result;
}

Tone::Tone(const uint32_t* counts, size_t n, ToneCurve curve, const ToneControls& controls, const ToneScale* scale)
    : Tone(
          [&] {
              // The histogram is gathered only for Equalized, the only curve that reads it.
              CountSummary summary(curve == ToneCurve::Equalized);
              summary.add(counts, n);
              return summary;
          }(),
          curve, controls, scale)
{
}

// scale_ is brightness / 4 * 2^exposure; for example, brightness 8 with exposure 1 gives 4.
Tone::Tone(const CountSummary& summary, ToneCurve curve, const ToneControls& controls, const ToneScale* scale)
    : curve_(curve), controls_(controls), neutral_(controls.neutral()),
      scale_(controls.brightness / 4 * std::exp2(controls.exposure))
{
    const uint64_t n = summary.pixels();
    largest_ = summary.largest();
    // A scale counts as given only when its largest is at least 1; otherwise the picture's own
    // largest is used.
    scaleLargest_ = scale && scale->largest >= 1 ? scale->largest : largest_;
    given_ = scale && scale->largest >= 1;
    // An all-zero picture builds no tables. operator() then returns 0 for count 0 and 1 for any
    // other count when no scale is given.
    if (largest_ == 0)
        return;
    if (curve == ToneCurve::Flame)
        perPixel_ = std::max(given_ ? scale->perPixel : static_cast<double>(summary.hits()) / static_cast<double>(n),
                             1e-9);

    if (curve == ToneCurve::Log || curve == ToneCurve::Flame) {
        // A table of every count up to the largest pays where there are more
        // lit pixels than counts; else each lit pixel's tone is computed when
        // asked (the same value: a table only saves computing it again).
        const bool table = largest_ < kTableLimit && largest_ <= std::max<uint64_t>(summary.lit(), 1u << 16);
        if (table)
            byCount_.resize(static_cast<size_t>(largest_) + 1);
        for (uint32_t count = 1; table && count <= largest_; ++count)
            byCount_[count] = curve == ToneCurve::Log ? logTone(count, scaleLargest_)
                                                      : flameTone(count, scaleLargest_, perPixel_);
        return;
    }
    const bool table = largest_ < kTableLimit && largest_ <= std::max<uint64_t>(n, 1u << 16);
    if (table)
        byCount_.resize(static_cast<size_t>(largest_) + 1);
    // Equalized: a count's tone is the share of lit pixels with at most that count.
    const auto histogram = summary.histogram();
    uint64_t lit = 0;
    for (const auto& [count, pixels] : histogram)
        lit += pixels;
    const Equalizer equalize(lit, histogram.front().second);
    if (table) {
        uint64_t atMost = 0;
        auto next = histogram.begin();
        // Counts absent from the histogram keep the running total, so they take the tone of the
        // nearest smaller count present.
        for (uint32_t count = 1; count <= largest_; ++count) {
            if (next != histogram.end() && next->first == count)
                atMost += (next++)->second;
            byCount_[count] = equalize(atMost);
        }
        return;
    }
    uint64_t atMost = 0;
    // Without a table, only the counts present are stored; both vectors stay ascending and
    // parallel.
    for (const auto& [count, pixels] : histogram) {
        atMost += pixels;
        distinct_.push_back(count);
        distinctTones_.push_back(equalize(atMost));
    }
}

float Tone::operator()(uint32_t count) const
{
    if (count == 0)
        return 0.0f;
    // Without a given scale the largest count is always 1. With one, counts pass through the
    // curve, where the min caps them.
    if (count >= largest_ && !given_)
        return 1.0f;
    if (!byCount_.empty() && count < byCount_.size())
        return byCount_[count];
    if (curve_ == ToneCurve::Log)
        return logTone(count, scaleLargest_);
    if (curve_ == ToneCurve::Flame)
        return flameTone(count, scaleLargest_, perPixel_);
    if (count >= largest_)
        return 1.0f;
    // upper_bound finds the first present count above count, so the one before it is the largest
    // present count at or below it. Counts below the smallest present one get the floor.
    const auto above = std::upper_bound(distinct_.begin(), distinct_.end(), count);
    return above == distinct_.begin() ? kEqualizedFloor : distinctTones_[above - distinct_.begin() - 1];
}

}  // namespace quillon::render
