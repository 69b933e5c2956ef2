// A figure of three variables seen through a camera: turned by yaw, pitch
// and roll about the figure's middle, with or without perspective. The middle
// and the size are found from the figure's orbit once, before counting, and
// kept with the picture, so that it draws again the same whatever changes in
// how orbits are sampled.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/Projection.h"
#include "render/kinds/FigureChoice.h"
#include "render/kinds/FigureKind.h"

namespace quillon::render {

// The point turned about and the figure's size (the diagonal of the box
// holding its orbit), in the figure's own units.
struct Pivot {
    double x = 0, y = 0, z = 0;
    double size = 1;
    bool operator==(const Pivot&) const = default;
};

struct Camera {
    double yaw = 0, pitch = 0, roll = 0;  // degrees
    double perspective = 0;               // the eye's distance in figure sizes; 0: none
    std::optional<Pivot> pivot;           // none until resolved (resolvePivot)
    bool operator==(const Camera&) const = default;
};

// The least perspective distance: the eye outside the figure's sphere.
inline constexpr double kLeastPerspective = 0.6;

// The middle and size of the points (the middle 99.8 % of them each way).
// Throws UsageError when the points span nothing.
Pivot pivotOf(const std::vector<DepthPoint>& points);
// The camera's pivot, from the figure's first orbits as a picture of the
// plan follows them, where it has none yet.
void resolvePivot(Camera& camera, const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                  uint64_t orbits);
// The camera's projection (its pivot resolved).
Projection projectionOf(const Camera& camera);
// Throws UsageError, naming `what`, for angles that are not finite or a
// perspective that is neither 0 nor at least kLeastPerspective.
void checkCamera(const Camera& camera, const std::string& what);

}  // namespace quillon::render
