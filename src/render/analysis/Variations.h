// Neighbours of a figure: its parameters nudged at random, each by up to a
// part of its random range (or of its own size where it has none), or one
// parameter swept across a stretch. Explorers of such figures find them best
// by looking at a grid of neighbours and taking the one they like.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/kinds/FigureChoice.h"

namespace quillon::render {

struct Sweep {
    size_t parameter = 0;  // its place among the figure's parameters
    double from = 0, to = 0;
};

struct VariationRequest {
    FigureChoice centre;  // with its values given
    size_t count = 9;
    double nudge = 0.05;  // of each parameter's random range
    std::optional<Sweep> sweep;
    uint32_t seed = 1;  // of the nudges: the same seed, the same neighbours
};

// The neighbours, in order; a sweep's run from `from` to `to` evenly, both
// ends included. A nudged value the figure does not take is drawn again (the
// centre's value after a few tries). Each choice has its values given.
std::vector<FigureChoice> variationsOf(const VariationRequest& request);

// "a" or "a=0.1:0.9": the parameter named and its stretch; without one, the
// stretch of `nudge` of the parameter's random range each way of its value.
// Throws UsageError for an unknown parameter or a stretch that is no stretch.
Sweep sweepOf(const FigureChoice& centre, const std::string& text, double nudge);

}  // namespace quillon::render
