#include "render/analysis/Variations.h"

#include <cmath>
#include <stdexcept>

#include "render/image/UsageError.h"
#include "render/kinds/Figure.h"

namespace quillon::render {

namespace {

// splitmix64: a small generator whose numbers are the same on every machine.
class Nudges {
public:
    explicit Nudges(uint32_t seed) : state_(seed) {}
    // A number in [-1, 1).
    double next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    uint64_t state_;
};

// How far a parameter may move at a nudge of 1.
double span(const RenderParameter& p, double value)
{
    if (p.randomScale != 0)
        return std::fabs(p.randomScale);
    return std::max(1.0, std::fabs(value));
}

bool taken(const FigureChoice& choice)
{
    try {
        choice.figure->kindOf().checkValues(choice.values);
        return true;
    } catch (const UsageError&) {
        return false;
    }
}

double stored(const RenderParameter& p, double value)
{
    if (p.randomWhole)
        value = std::round(value);
    if (p.single)
        value = static_cast<double>(static_cast<float>(value));
    return value;
}

}  // namespace

std::vector<FigureChoice> variationsOf(const VariationRequest& r)
{
    constexpr int kTries = 8;
    const RenderFigure& figure = *r.centre.figure;
    FigureChoice centre = r.centre;
    centre.randomSeed.reset();
    centre.pickedAsSlide = false;
    std::vector<FigureChoice> out;
    Nudges nudges(r.seed);
    for (size_t k = 0; k < r.count; ++k) {
        FigureChoice c = centre;
        if (r.sweep) {
            const double t = r.count > 1 ? static_cast<double>(k) / static_cast<double>(r.count - 1) : 0.5;
            c.values[r.sweep->parameter] =
                stored(figure.parameters[r.sweep->parameter], r.sweep->from + t * (r.sweep->to - r.sweep->from));
            if (!taken(c))
                c = centre;
        } else {
            for (int attempt = 0; attempt < kTries; ++attempt) {
                c = centre;
                for (size_t p = 0; p < figure.parameters.size() && p < c.values.size(); ++p) {
                    const RenderParameter& parameter = figure.parameters[p];
                    if (!parameter.choices.empty())
                        continue;
                    c.values[p] = stored(parameter, c.values[p] + nudges.next() * r.nudge * span(parameter, c.values[p]));
                }
                if (taken(c))
                    break;
                c = centre;
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

Sweep sweepOf(const FigureChoice& centre, const std::string& text, double nudge)
{
    const RenderFigure& figure = *centre.figure;
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    Sweep sweep;
    bool found = false;
    for (size_t p = 0; p < figure.parameters.size(); ++p)
        if (nameKey(figure.parameters[p].label) == nameKey(name)) {
            sweep.parameter = p;
            found = true;
            break;
        }
    if (!found || name.empty())
        throw UsageError("--sweep: " + figure.name + " has no parameter \"" + name + "\"");
    if (!figure.parameters[sweep.parameter].choices.empty())
        throw UsageError("--sweep: " + figure.name + "'s " + name + " takes only a few values");
    const double value = centre.values.at(sweep.parameter);
    if (equals == std::string::npos) {
        const double reach = nudge * span(figure.parameters[sweep.parameter], value);
        sweep.from = value - reach;
        sweep.to = value + reach;
        return sweep;
    }
    const std::string stretch = text.substr(equals + 1);
    const size_t colon = stretch.find(':');
    const auto from = colon == std::string::npos ? std::nullopt : numberFrom(stretch.substr(0, colon));
    const auto to = colon == std::string::npos ? std::nullopt : numberFrom(stretch.substr(colon + 1));
    if (!from || !to || !std::isfinite(*from) || !std::isfinite(*to))
        throw UsageError("--sweep " + text + ": give NAME=FROM:TO, two numbers");
    sweep.from = *from;
    sweep.to = *to;
    return sweep;
}

}  // namespace quillon::render
