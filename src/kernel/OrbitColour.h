// What a density picture's colour follows besides the count of hits, and the
// whole numbers the sums of a point's colour are kept in.
#pragma once

#include <cstdint>

namespace quillon {

// What a point's colour follows, besides its count.
enum class OrbitColour : int16_t {
    None,   // the count alone
    Speed,  // the distance from the point before, within a range
    Angle,  // the direction of travel from the point before
    Turn,   // how sharply the orbit turns at the point before: 0 straight on, 1 back
    Map,    // which map placed it, blended along the orbit; or which pass drew it
    Age,    // how far along its orbit
};

// A value of 0 to 1 as the whole numbers a sum adds, and a direction's parts.
inline constexpr double kValueUnit = 65535;
inline constexpr double kDirectionUnit = 32767;
// How far the map colour moves towards the colour of the map that placed a point.
inline constexpr double kMapBlend = 0.5;

}  // namespace quillon
