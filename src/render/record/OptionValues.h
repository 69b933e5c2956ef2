// Values as the command line's options give them, and pairs of numbers as
// options and picture text write them. Each reader throws UsageError naming
// the option at fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "render/kinds/Framing.h"
#include "render/kinds/OrbitPlan.h"

namespace quillon::render {

// A count above 0, at most 10^15 (or `most`).
uint64_t countOption(const std::string& text, const std::string& option);
uint64_t countOption(const std::string& text, const std::string& option, uint64_t most);
// A seed: a whole number from 0 to 16777215.
uint32_t seedOption(const std::string& text, const std::string& option);

// "X,Y": two numbers; nothing for other text.
std::optional<std::pair<double, double>> numberPair(std::string_view text);
std::string pairText(double x, double y);

// "K/N", the K-th of N shares (of orbits, of frames), as `what` gives it.
// Throws UsageError naming `what` for text of another form, 0, K above N or
// more than kMaxShares shares.
OrbitShare shareOption(const std::string& text, const std::string& what);

// "A<separator>B": two whole numbers in digits ("3/8", "1:250"); nothing
// for other text.
std::optional<std::pair<uint64_t, uint64_t>> wholePair(std::string_view text, char separator);

// --frame, --scale and --size together: the frame alone (default 1024x768) at
// the scale (default 1); or the size alone, framed like a drawing area 1024
// pixels wide of the same shape; or the frame shown at the size. Throws
// UsageError for sizes below 1, a scale at or below 0, or a scale with a size.
Framing framingFor(std::optional<Size> frame, std::optional<double> scale, std::optional<Size> size);

}  // namespace quillon::render
