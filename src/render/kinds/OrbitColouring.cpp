#include "render/kinds/OrbitColouring.h"

#include <vector>

namespace quillon::render {

namespace {

struct Named {
    const char* name;
    OrbitColour colour;
};
constexpr Named kNames[] = {
    {"density", OrbitColour::None}, {"speed", OrbitColour::Speed}, {"angle", OrbitColour::Angle},
    {"turn", OrbitColour::Turn},    {"map", OrbitColour::Map},     {"age", OrbitColour::Age},
};

}  // namespace

std::optional<OrbitColour> orbitColourNamed(std::string_view name)
{
    for (const Named& n : kNames)
        if (name == n.name)
            return n.colour;
    if (name == "none")
        return OrbitColour::None;
    return std::nullopt;
}

const char* orbitColourName(OrbitColour colour)
{
    for (const Named& n : kNames)
        if (n.colour == colour)
            return n.name;
    return "density";
}

const std::vector<std::string>& orbitColourNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Named& n : kNames)
            out.emplace_back(n.name);
        return out;
    }();
    return names;
}

void checkColourFor(const FigureChoice& choice, OrbitColour colour)
{
    choice.figure->kindOf().checkColour(colour);
}

ColourRange speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints, const FigurePlane& plane)
{
    return choice.figure->kindOf().speedRange(choice, seed, orbitPoints, plane);
}

ColourRange turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints, const FigurePlane& plane)
{
    return choice.figure->kindOf().turnRange(choice, seed, orbitPoints, plane);
}

void setColour(HitGrid& grid, OrbitColour colour, const ColourRange& range, uint64_t orbitLength, int16_t mapCount,
               bool turnInRange)
{
    grid.colour = colour;
    grid.turnInRange = colour == OrbitColour::Turn && turnInRange;
    grid.low = range.low;
    grid.scale = range.high > range.low ? 1 / (range.high - range.low) : 0;
    grid.ageScale = orbitLength > 1 ? 1 / static_cast<double>(orbitLength - 1) : 0;
    grid.mapCount = mapCount;
}

}  // namespace quillon::render
