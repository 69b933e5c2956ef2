// Videos that move: a flight from the picture's view to another, and
// parameters that slide from one value to another, each frame a whole picture
// of its own view and parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/engine/Render.h"
#include "render/record/VideoSettings.h"

namespace quillon::render {

// How far along the video frame k of n is, 0 to 1; eased, a smooth step.
double motionTime(uint64_t frame, uint64_t frames, bool ease);

// The view at time t of a flight from one view to another: the zoom changes at
// a steady rate (geometrically), and the target's place on the screen moves
// to the middle in step with the time, so that it comes to rest there.
View flightView(const View& from, const View& to, double t);

// Checks the motion against the picture's settings: morphs of parameters the
// figure has, at most once each, of a figure given by its parameters; a
// flight within what the plane can show. Throws SettingError.
void checkMotion(const RenderSettings& settings, const Motion& motion);

// The settings of frame k of n: the figure's parameters and the view there;
// `fitted`, where the frames are fitted to their orbits, the views of fittedViews.
RenderSettings frameSettings(const RenderSettings& settings, const Motion& motion, uint64_t frame,
                             uint64_t frames, const std::vector<View>& fitted = {});

// The fitted view of every frame, each the mean of the fitted views of the
// frames within `radius` of it (fewer near the ends, so that the first and the
// last frame are fitted exactly as their pictures alone would be): centres
// averaged, zooms averaged geometrically.
std::vector<View> fittedViews(const RenderSettings& settings, const Motion& motion, uint64_t frames,
                              uint64_t radius);

// The neighbours' mean used for a steady look: the value of frame k is the
// geometric mean of the values of the frames within min(radius, k, n-1-k).
double smoothedAt(const std::vector<double>& values, size_t k, size_t radius);

}  // namespace quillon::render
