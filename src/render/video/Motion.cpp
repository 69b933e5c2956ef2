/*
 * Works out what changes from frame to frame of a moving video. frameSettings copies the picture's
 * settings and, at the frame's time from motionTime, slides morphed parameters (chosen again
 * through chooseFigure as label=value text), camera angles, a turntable's yaw and a flight's view.
 * checkMotion is meant to run first, refusing duplicates, impossible ends and clashing options, so
 * frameSettings applies morphs without checks of its own. When frames are fitted, fittedViews fits
 * each frame alone, smooths the views over neighbours with smoothedAt, and its result goes back
 * into frameSettings as `fitted`, which then overrides the view.
 */
#include "render/video/Motion.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/PictureText.h"
#include "render/kinds/View.h"
#include "render/image/UsageError.h"

namespace quillon::render {
namespace {

// The index of the first parameter whose label matches, ignoring spaces and case, so "Step Size"
// finds a parameter labelled "stepsize"; nullopt when none does.
std::optional<size_t> parameterIndex(const RenderFigure& figure, const std::string& label)
{
    const auto folded = [](std::string text) {
        std::string out;
        for (const char c : text)
            if (c != ' ')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    for (size_t k = 0; k < figure.parameters.size(); ++k)
        if (folded(figure.parameters[k].label) == folded(label))
            return k;
    return std::nullopt;
}

// The camera's value a morph of that label slides; null for a parameter's.
double* cameraValue(Camera& camera, const std::string& label)
{
    if (label == "yaw")
        return &camera.yaw;
    if (label == "pitch")
        return &camera.pitch;
    if (label == "roll")
        return &camera.roll;
    if (label == "perspective")
        return &camera.perspective;
    return nullptr;
}

// Only the label decides; the default camera exists just so cameraValue can be asked, so camera
// and parameter morphs are told apart the same way everywhere.
bool slidesCamera(const Morph& m)
{
    Camera any;
    return cameraValue(any, m.label) != nullptr;
}

// At t >= 1 the end value is returned as given, not as from + (to - from) * 1, which floating
// point need not round back to `to` exactly.
double morphedValue(const Morph& m, double t) { return t >= 1 ? m.to : m.from + (m.to - m.from) * t; }

// The settings "label=value" of a choice's values, with the morphs at time t.
FigureChoice morphedChoice(const FigureChoice& choice, const std::vector<Morph>& morphs, double t)
{
    // Values not morphed are written back as they are, so chooseFigure gets the whole figure
    // again; a morph whose label names a camera value is skipped here even if a parameter folds to
    // the same label.
    std::vector<std::string> settings;
    const RenderFigure& figure = *choice.figure;
    for (size_t k = 0; k < figure.parameters.size(); ++k) {
        double value = choice.values[k];
        for (const Morph& m : morphs)
            if (!slidesCamera(m) && parameterIndex(figure, m.label) == k)
                value = morphedValue(m, t);
        settings.push_back(figure.parameters[k].label + "=" + roundTripText(value));
    }
    return chooseFigure(figure, settings);
}

}  // namespace

// Frame k of n maps to k / (n - 1), so the first frame is at 0 and the last at exactly 1: with 5
// frames, frame 1 is 0.25, or 0.15625 eased (0.0625 * 2.5). A video of fewer than two frames stays
// at 0.
double motionTime(uint64_t frame, uint64_t frames, bool ease)
{
    if (frames < 2)
        return 0;
    const double t = static_cast<double>(frame) / static_cast<double>(frames - 1);
    return ease ? t * t * (3 - 2 * t) : t;
}

View flightView(const View& from, const View& to, double t)
{
    // At or beyond either end the end view is returned unchanged, so the first and last frames
    // show exactly those views.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    // The zoom at a steady rate; the target's distance from the middle, in
    // screen units (plane distance times zoom), shrinks in step with the time.
    const double zoom = from.zoom * std::pow(to.zoom / from.zoom, t);
    // Screen offset is plane distance times zoom, and with this shrink it comes to (1 - t) times
    // the first offset. Example: zoom 1 to 4 at t = 0.5 gives zoom 2 and shrink 0.25, so the
    // centre sits a quarter of the way back from the target, whose screen offset is half its
    // first.
    const double shrink = (1 - t) * from.zoom / zoom;
    return {.centerX = to.centerX + (from.centerX - to.centerX) * shrink,
            .centerY = to.centerY + (from.centerY - to.centerY) * shrink,
            .zoom = zoom};
}

void checkMotion(const RenderSettings& s, const Motion& motion)
{
    const RenderFigure& figure = *s.request.choice.figure;
    // Split by label: camera morphs need a camera in the request, parameter morphs need a figure
    // that can morph.
    std::vector<Morph> parameters, camera;
    for (const Morph& m : motion.morphs)
        (slidesCamera(m) ? camera : parameters).push_back(m);
    // Sliding an angle or a turntable needs a camera; the message depends on whether the figure
    // can be seen in depth at all.
    if ((!camera.empty() || motion.turntable) && !s.request.camera) {
        const std::string what = motion.turntable ? "turntable" : "morph";
        if (const auto why = figure.cannot(Ability::Depth))
            throw SettingError(what, "turns the camera: " + *why);
        throw SettingError(what, "turns the camera about a figure seen in depth: give --camera (0,0 as it is drawn)");
    }
    std::vector<std::string> slid;
    for (const Morph& m : camera) {
        // Duplicates are compared by exact label, the way cameraValue matches them.
        if (std::find(slid.begin(), slid.end(), m.label) != slid.end())
            throw SettingError("morph", "\"" + m.label + "\" slides twice");
        slid.push_back(m.label);
        // Written as !(min >= least), so a NaN end is refused too.
        if (m.label == "perspective" && !(std::min(m.from, m.to) >= kLeastPerspective))
            throw SettingError("morph", "\"perspective\" slides between distances of at least " +
                                            roundTripText(kLeastPerspective) + " figure sizes");
        if (m.label == "yaw" && motion.turntable)
            throw SettingError("morph", "\"yaw\" is what --turntable turns: give one of them");
    }
    if (!parameters.empty()) {
        if (const auto why = figure.cannot(Ability::Morph))
            throw SettingError("morph", "is for map figures: " + *why);
        if (s.request.choice.randomSeed)
            throw SettingError("morph", "slides parameters that are given: draw the figure by --figure and "
                                        "--param, or --caption, not --random");
        // Duplicates are counted by parameter index, not by text, so two spellings that fold to
        // the same label count as sliding twice.
        std::vector<bool> seen(figure.parameters.size(), false);
        for (const Morph& m : parameters) {
            const auto k = parameterIndex(figure, m.label);
            if (!k)
                throw SettingError("morph", "\"" + m.label + "\": " + figure.name + " has no such parameter");
            if (seen[*k])
                throw SettingError("morph", "\"" + m.label + "\" slides twice");
            seen[*k] = true;
        }
        // Both ends must be values the figure takes.
        morphedChoice(s.request.choice, parameters, 0);
        morphedChoice(s.request.choice, parameters, 1);
    }
    // Fitting frames one by one only has a meaning when something moves; a still video with
    // fitting is refused here.
    if (motion.fitFrames && motion.morphs.empty() && !motion.turntable)
        throw SettingError("morph", "is what frames fitted one by one follow: a video fitted without one is "
                                    "fitted once");
    // A flight and per-frame fitting both set the view, so only one may be given; the target is
    // checked against the plane of the figure as requested, and a UsageError is reworded under
    // zoom-to with the view's text.
    if (motion.zoomTo) {
        if (motion.fitFrames)
            throw SettingError("zoom-to", "flies from one view to another; --fit frames the orbit itself");
        try {
            checkView(*motion.zoomTo, planeOf(s.request.choice, s.request.framing), s.request.framing);
        } catch (const UsageError& e) {
            throw SettingError("zoom-to", zoomToText(*motion.zoomTo) + ": " + e.what());
        }
    }
}

RenderSettings frameSettings(const RenderSettings& s, const Motion& motion, uint64_t frame, uint64_t frames,
                             const std::vector<View>& fitted)
{
    // `f` starts as a copy, so whatever the motion does not touch stays as in the picture's
    // settings.
    RenderSettings f = s;
    const double t = motionTime(frame, frames, motion.ease);
    if (!motion.morphs.empty())
        f.request.choice = morphedChoice(s.request.choice, motion.morphs, t);
    // Camera morphs and the turntable act only when a camera was given, which checkMotion requires
    // whenever they exist. The turntable divides by frames, not frames - 1: with 4 frames the yaw
    // adds 0, 90, 180 and 270 degrees.
    if (f.request.camera) {
        for (const Morph& m : motion.morphs)
            if (double* value = cameraValue(*f.request.camera, m.label))
                *value = morphedValue(m, t);
        // Once around at a steady rate: the frame after the last would be the first.
        if (motion.turntable)
            f.request.camera->yaw =
                s.request.camera->yaw + 360 * static_cast<double>(frame) / static_cast<double>(std::max<uint64_t>(1, frames));
    }
    // The flight starts from the given view, or from the window the framing shows of the figure's
    // plane when none is given.
    if (motion.zoomTo) {
        const View from = s.request.view.value_or(windowView(planeOf(s.request.choice, s.request.framing), s.request.framing));
        // The first frame is the picture itself, framed as it is.
        if (t > 0)
            f.request.view = flightView(from, *motion.zoomTo, t);
    }
    // Fitted views, when given, override any view set above, one per frame number; frames past the
    // vector's end keep theirs.
    if (frame < fitted.size())
        f.request.view = fitted[frame];
    return f;
}

// r shrinks near either end: in 10 values with radius 3, k = 1 uses r = 1 (values 0 to 2) and k =
// 0 uses r = 0, returning its own value. Values are floored at 1e-300 so a zero gives a very small
// mean instead of a log of zero. Example: [1, 4, 16] at k = 1 gives exp((log 1 + log 4 + log 16) /
// 3) = 4.
double smoothedAt(const std::vector<double>& values, size_t k, size_t radius)
{
    const size_t r = std::min({radius, k, values.size() - 1 - k});
    double logs = 0;
    for (size_t j = k - r; j <= k + r; ++j)
        logs += std::log(std::max(values[j], 1e-300));
    return r == 0 ? values[k] : std::exp(logs / static_cast<double>(2 * r + 1));
}

std::vector<View> fittedViews(const RenderSettings& s, const Motion& motion, uint64_t frames, uint64_t radius)
{
    std::vector<View> own;
    // Each frame is first fitted alone: frameSettings is called without fitted views, so the view
    // comes only from resolveFit, run once per frame.
    for (uint64_t k = 0; k < frames; ++k) {
        RenderSettings f = frameSettings(s, motion, k, frames);
        f.request.fit = true;
        resolveFit(f);
        own.push_back(*f.request.view);
    }
    std::vector<double> xs, ys, zooms;
    for (const View& v : own) {
        xs.push_back(v.centerX);
        ys.push_back(v.centerY);
        zooms.push_back(v.zoom);
    }
    std::vector<View> smoothed;
    // r is clamped as smoothedAt clamps it, and passing the clamped r keeps the centre and zoom
    // windows the same; ends with r = 0 keep their own view untouched.
    for (size_t k = 0; k < own.size(); ++k) {
        const size_t r = std::min<size_t>({radius, k, own.size() - 1 - k});
        double x = 0, y = 0;
        for (size_t j = k - r; j <= k + r; ++j) {
            x += xs[j];
            y += ys[j];
        }
        const double n = static_cast<double>(2 * r + 1);
        smoothed.push_back(r == 0 ? own[k] : View{.centerX = x / n, .centerY = y / n, .zoom = smoothedAt(zooms, k, r)});
    }
    return smoothed;
}

}  // namespace quillon::render
