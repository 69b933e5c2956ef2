/*
 * Parses and checks command-line values: counts, seeds, shares, number pairs and the picture's
 * framing. Each option reader either returns a checked value or throws UsageError naming the
 * option and its text. numberPair and wholePair instead return nothing for malformed text and
 * leave the message to their callers. framingFor combines the --frame, --scale and --size values
 * into one Framing.
 */
#include "render/record/OptionValues.h"

#include <algorithm>
#include <cmath>

#include "app/PictureText.h"
#include "render/image/UsageError.h"
#include "render/kinds/FigureChoice.h"

namespace quillon::render {

uint64_t countOption(const std::string& text, const std::string& option)
{
    const auto value = numberFrom(text);
    // Fractions are refused before the sign is checked, so "2.5" is reported as not whole and "-3"
    // as not above 0.
    if (!value || *value != std::floor(*value))
        throw UsageError(option + " \"" + text + "\" is not a whole number");
    if (*value <= 0)
        throw UsageError(option + " " + text + " is not above 0");
    if (*value > 1e15)
        throw UsageError(option + " " + text + " is more than 10^15");
    // 10^15 is below 2^53, so the double holds the count exactly when it is converted.
    return static_cast<uint64_t>(*value);
}

uint64_t countOption(const std::string& text, const std::string& option, uint64_t most)
{
    const uint64_t count = countOption(text, option);
    if (count > most)
        throw UsageError(option + " " + text + " is more than " + std::to_string(most));
    return count;
}

uint32_t seedOption(const std::string& text, const std::string& option)
{
    const auto value = numberFrom(text);
    // The range 0..16777215 is 2^24 values. The whole-number test also rejects NaN, since NaN
    // never equals its floor.
    if (!value || *value != std::floor(*value) || *value < 0 || *value > 16777215)
        throw UsageError(option + " \"" + text + "\" is not a seed (a whole number from 0 to 16777215)");
    return static_cast<uint32_t>(*value);
}

std::optional<std::pair<double, double>> numberPair(std::string_view text)
{
    // Only the first comma splits the text, so "1,2,3" passes "2,3" to numberFrom for Y, which
    // then decides.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto x = numberFrom(text.substr(0, comma));
    const auto y = numberFrom(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return std::pair{*x, *y};
}

std::string pairText(double x, double y) { return roundTripText(x) + "," + roundTripText(y); }

OrbitShare shareOption(const std::string& text, const std::string& what)
{
    const auto pair = wholePair(text, '/');
    if (!pair)
        throw UsageError(what + " \"" + text + "\" is not K/N, the K-th of N shares (such as 3/8)");
    const auto [index, count] = *pair;
    // The checks run in this order: "0/3" and "3/0" fail the numbering check, "5/3" reports the
    // missing share, and only a valid K of N reaches the kMaxShares limit.
    if (index < 1 || count < 1)
        throw UsageError(what + " " + text + ": shares are numbered from 1 to N, and N is at least 1");
    if (index > count)
        throw UsageError(what + " " + text + ": there is no share " + std::to_string(index) + " of " +
                         std::to_string(count));
    if (count > kMaxShares)
        throw UsageError(what + " " + text + ": at most " + std::to_string(kMaxShares) + " shares");
    return {index, count};
}

std::optional<std::pair<uint64_t, uint64_t>> wholePair(std::string_view text, char separator)
{
    const auto whole = [](std::string_view digits) -> std::optional<uint64_t> {
        // At most 15 digits are allowed, so the value stays below 10^15 and cannot overflow.
        // Signs, spaces and empty sides give nothing.
        if (digits.empty() || digits.size() > 15 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        uint64_t value = 0;
        for (const char c : digits)
            value = value * 10 + static_cast<uint64_t>(c - '0');
        return value;
    };
    const size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    const auto a = whole(text.substr(0, at)), b = whole(text.substr(at + 1));
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

Framing framingFor(std::optional<Size> frame, std::optional<double> scale, std::optional<Size> size)
{
    // Sizes are checked as given, before the scale makes anything of them.
    if (frame)
        checkFraming({frame->width, frame->height, 1, 1});
    if (size)
        checkFraming({1, 1, size->width, size->height});
    // A frame together with a scale is allowed; only a scale together with a size conflicts.
    if (scale && size)
        throw UsageError("--scale and --size both set the picture's size; give one of them");
    // The negated test also rejects NaN and infinity.
    if (scale && !(*scale > 0 && std::isfinite(*scale)))
        throw UsageError("--scale " + roundTripText(*scale) + " is not above 0");

    Framing f;
    if (size && !frame) {
        f.frameWidth = 1024;
        // Example: --size 800x600 alone gives a frame 1024 wide and round(1024 × 600 / 800) = 768
        // high. max keeps the frame of a very wide size at least 1 pixel high.
        f.frameHeight = std::max(1, static_cast<int>(std::lround(1024.0 * size->height / size->width)));
        f.width = size->width;
        f.height = size->height;
        return f;
    }
    if (frame) {
        f.frameWidth = frame->width;
        f.frameHeight = frame->height;
    }
    if (size) {
        f.width = size->width;
        f.height = size->height;
        return f;
    }
    // With neither size nor frame given, the Framing defaults serve as the frame. Example: a
    // 1024x768 frame at scale 0.5 gives 512x384.
    const double k = scale.value_or(1);
    const double w = std::round(f.frameWidth * k), h = std::round(f.frameHeight * k);
    // The size is checked after rounding, so a scale small enough to round a side to 0 is refused
    // here.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw UsageError("--scale " + roundTripText(k) + " makes a picture of " + roundTripText(w) + "x" +
                         roundTripText(h) + " pixels, outside 1 to " + std::to_string(kMaxSide) + " on a side");
    f.width = static_cast<int>(w);
    f.height = static_cast<int>(h);
    return f;
}

}  // namespace quillon::render
