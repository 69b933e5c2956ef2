#include "render/kinds/Camera.h"

#include <algorithm>
#include <cmath>

#include "render/image/UsageError.h"
#include "app/PictureText.h"

namespace quillon::render {

namespace {

// The part of the points each way the box leaves out.
constexpr double kTail = 0.001;
// Nearness spans the middle two thirds of the figure's size: few points
// reach the corners of its box, and the depth looks want the contrast.
constexpr double kNearnessSpan = 2.0 / 3.0;

}  // namespace

Pivot pivotOf(const std::vector<DepthPoint>& points)
{
    double low[3], high[3];
    std::vector<double> values;
    for (size_t axis = 0; axis < 3; ++axis) {
        values.clear();
        for (const DepthPoint& p : points)
            if (std::isfinite(p[axis]))
                values.push_back(p[axis]);
        if (values.empty())
            throw UsageError("the figure's orbit has no finite point to turn about");
        const auto at = [&](double part) {
            const auto k = static_cast<std::ptrdiff_t>(part * static_cast<double>(values.size() - 1));
            std::nth_element(values.begin(), values.begin() + k, values.end());
            return values[static_cast<size_t>(k)];
        };
        low[axis] = at(kTail);
        high[axis] = at(1 - kTail);
    }
    const double size = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
    if (!(size > 0) || !std::isfinite(size))
        throw UsageError("the figure's orbit spans nothing to turn");
    return {.x = (low[0] + high[0]) / 2, .y = (low[1] + high[1]) / 2, .z = (low[2] + high[2]) / 2, .size = size};
}

void resolvePivot(Camera& camera, const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints, uint64_t orbits)
{
    if (camera.pivot)
        return;
    camera.pivot = pivotOf(choice.figure->kindOf().depthPoints(choice, seed, orbitPoints, orbits));
}

Projection projectionOf(const Camera& camera)
{
    const Pivot pivot = camera.pivot.value_or(Pivot{});
    const bool flat = camera.yaw == 0 && camera.pitch == 0 && camera.roll == 0 && camera.perspective == 0;
    const double middle[3] = {pivot.x, pivot.y, pivot.z};
    return Projection::of(Rotation::of(camera.yaw, camera.pitch, camera.roll), middle,
                          camera.perspective * pivot.size, 1 / (pivot.size * kNearnessSpan), flat);
}

void checkCamera(const Camera& camera, const std::string& what)
{
    if (!std::isfinite(camera.yaw) || !std::isfinite(camera.pitch) || !std::isfinite(camera.roll))
        throw UsageError(what + ": the camera's angles must be finite numbers of degrees");
    if (!(camera.perspective == 0 || (camera.perspective >= kLeastPerspective && std::isfinite(camera.perspective))))
        throw UsageError(what + ": the perspective " + roundTripText(camera.perspective) +
                         " is neither 0 (none) nor a distance of at least " + roundTripText(kLeastPerspective) +
                         " figure sizes");
    if (camera.pivot && !(camera.pivot->size > 0 && std::isfinite(camera.pivot->size) &&
                          std::isfinite(camera.pivot->x) && std::isfinite(camera.pivot->y) &&
                          std::isfinite(camera.pivot->z)))
        throw UsageError(what + ": the camera's pivot is not a finite point with a size above 0");
}

}  // namespace quillon::render
