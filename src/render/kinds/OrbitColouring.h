// Pictures coloured by what the orbit does: the modes by name, which figures
// each means something for, and the range a speed is seen in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kernel/CountLanes.h"
#include "render/kinds/FigureChoice.h"

namespace quillon::render {

// "density" (None), "speed", "angle", "turn", "map", "age".
std::optional<OrbitColour> orbitColourNamed(std::string_view name);
const char* orbitColourName(OrbitColour colour);
// Every name, in the order a listing shows them.
const std::vector<std::string>& orbitColourNames();

// Refuses a mode that means nothing for the figure (the bifurcation
// diagram's columns have neither directions, maps nor passes, nor an orbit's
// length). Throws SettingError ("colour").
void checkColourFor(const FigureChoice& choice, OrbitColour colour);

// The speeds of the picture's first orbit (as far as the picture follows it),
// from the 1st to the 99th hundredth, so that a few leaps do not wash the
// others out.
ColourRange speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints, const FigurePlane& plane);

// The turns of the picture's first orbit, from the 1st to the 99th hundredth:
// a flow turns little at each step, a map's points leap about.
ColourRange turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints, const FigurePlane& plane);

// The grid's colour parameters for a count of the mode with that range and
// orbits of that length; a turn is seen in the range where `turnInRange`,
// else from 0 to pi (as pictures were made before their turns had a range).
void setColour(HitGrid& grid, OrbitColour colour, const ColourRange& range, uint64_t orbitLength, int16_t mapCount,
               bool turnInRange = false);

}  // namespace quillon::render
