/*
 * Turns checked settings into pictures. classicRequest, countRequest and colouringOf translate the
 * settings' request and look into what the classic drawing, the density counter and the colouring
 * take. render picks the path: the classic style draws pixels and converts them to 8-bit samples;
 * a stereo request renders two eyes with the camera yawed either way and joins them; any other
 * request resolves its colour range, counts, and colours the counts through densityPicture.
 * renderToFile either hands a picture its band plan splits to renderInBands or writes the whole
 * PNG through an OutputFile committed only after the write.
 */
#include "render/engine/Render.h"

#include <algorithm>
#include <cmath>

#include "render/engine/Bands.h"
#include "render/image/OutputFile.h"
#include "render/image/UsageError.h"

namespace quillon::render {

ClassicRequest classicRequest(const RenderSettings& s)
{
    const Request& r = s.request;
    return {.choice = r.choice,
            .framing = r.framing,
            .view = r.view,
            .points = r.points,
            .passes = r.passes,
            .seed = r.seed,
            .background = s.look.background.rgb()};
}

CountRequest countRequest(const RenderSettings& s, std::optional<RowBand> band)
{
    const Request& r = s.request;
    // A band is not checked here. Without one, settings that do not fit whole are refused, the
    // refusal built from the density bytes of framing, supersampling, threads, colour and depth
    // bytes per count.
    if (!band && !fitsWhole(s))
        throw UsageError(
            memoryRefusal(s, densityBytes(r.framing, r.supersampling, s.run.threads, s.look.colour, depthBytesPerCount(s)),
                          false));
    return {.choice = r.choice,
            .framing = r.framing,
            .view = r.view,
            .supersampling = r.supersampling,
            .seed = r.seed,
            .threads = s.run.threads,
            .plan = r.plan,
            .colour = s.look.colour,
            .range = s.look.colourRange.value_or(ColourRange{}),
            .turnInRange = s.look.colour == OrbitColour::Turn && s.look.colourRange.has_value(),
            .band = band,
            .projection = r.camera ? std::optional<Projection>(projectionOf(*resolvedCamera(s))) : std::nullopt,
            .depth = {.nearness = r.camera && countsNearness(s.look), .nearest = r.camera && countsNearest(s.look)},
            .share = s.run.shard};
}

Colouring colouringOf(const RenderSettings& s)
{
    const Look& look = s.look;
    Colouring colouring{.curve = look.tone,
                        .controls = look.controls,
                        .palette = &look.palette.palette(),
                        .background = look.background.rgb(),
                        .depth = look.depth};
    const Request& r = s.request;
    // Without a camera the colouring keeps no depth look, whatever the look's depth settings.
    if (!r.camera)
        return colouring;
    colouring.depthLook = {.cue = look.depthCue, .solid = look.solid, .light = look.light};
    if (look.solid) {
        // The figure's depth in counted pixels, as wide as it would be across.
        const FigurePlane plane = planeOf(r.choice, r.framing);
        const PixelMapping mapping = pixelMapping(plane, r.framing, r.supersampling, r.view);
        // Pixels per figure unit come from the grid's x factor under the window's framing, else
        // from the view's x scale. With kx 2 and a factor of 50 that is 100 pixels per unit, so a
        // pivot size of 3 gives a relief of 300; fabs keeps it positive when kx is negative.
        const double perUnit = mapping.windowFraming ? plane.canvas.kx * mapping.grid.xFactor()
                                                     : plane.canvas.kx * mapping.view.xScale;
        colouring.depthLook.relief = resolvedCamera(s)->pivot->size * std::fabs(perUnit);
    }
    return colouring;
}

DensityCounter countPicture(const RenderSettings& s, const Control& control, std::optional<RowBand> band)
{
    DensityCounter counter(countRequest(s, band));
    const uint64_t points = s.request.points;
    // Either count returns false when stopped short of all points, which becomes Stopped so no
    // partial counter is returned.
    const bool whole = s.request.plan == kFixedPlan ? counter.countFixedPlan(points, 1, 0, control)
                                                    : counter.countTo(points, control);
    if (!whole)
        throw Stopped();
    return counter;
}

namespace {

// The two eyes' views differ by this turn (degrees of yaw), as eyes a hand's
// breadth apart see a figure at arm's length.
constexpr double kEyeTurn = 4;

// A picture's pixel as one grey: its luma.
uint16_t grey(const uint16_t* rgb)
{
    // Integer luma with weights summing to 1000, the +500 rounding to nearest: red 1000 alone
    // gives (299000 + 500) / 1000 = 299.
    return static_cast<uint16_t>((299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) / 1000u);
}

// The left eye's picture in red and the right eye's in cyan, or the two side
// by side (the left eye's on the left, for eyes looking straight ahead).
Image stereoImage(const Image& left, const Image& right, Stereo stereo)
{
    if (stereo == Stereo::Pair) {
        // The pair is twice as wide; each row copies the left picture's three samples per pixel,
        // then the right's starting at column left.width.
        Image pair = Image::blank(left.width * 2, left.height, left.depth);
        for (int y = 0; y < left.height; ++y) {
            std::copy(left.at(0, y), left.at(0, y) + 3 * static_cast<size_t>(left.width), pair.at(0, y));
            std::copy(right.at(0, y), right.at(0, y) + 3 * static_cast<size_t>(right.width), pair.at(left.width, y));
        }
        return pair;
    }
    Image anaglyph = Image::blank(left.width, left.height, left.depth);
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x) {
            uint16_t* out = anaglyph.at(x, y);
            out[0] = grey(left.at(x, y));
            // Red carries the left eye's grey, green and blue the right eye's.
            out[1] = out[2] = grey(right.at(x, y));
        }
    return anaglyph;
}

}  // namespace

RenderResult renderStereo(const RenderSettings& s, const Control& control)
{
    RenderSettings eye = s;
    // Each eye renders as a plain picture, so render does not come back here, and the camera is
    // resolved once so both eyes turn from the same one.
    eye.request.stereo = Stereo::None;
    resolveCamera(eye);
    // Turned to the right, the figure shows the left eye's view.
    const auto seen = [&](double turn, uint64_t before) {
        RenderSettings e = eye;
        e.request.camera->yaw += turn;
        // The part passed offsets progress by the points already done: none for the left eye, one
        // picture's points for the right.
        return render(e, control.part(before));
    };
    const RenderResult left = seen(kEyeTurn / 2, 0);
    const RenderResult right = seen(-kEyeTurn / 2, s.request.points);
    RenderResult both = left;
    both.image = stereoImage(left.image, right.image, s.request.stereo);
    // Side by side, both halves' lit pixels add; overlaid, the larger count is taken since both
    // eyes share the same pixels.
    both.litPixels = s.request.stereo == Stereo::Pair ? left.litPixels + right.litPixels
                                                      : std::max(left.litPixels, right.litPixels);
    return both;
}

RenderResult render(const RenderSettings& s, const Control& control)
{
    if (s.request.style == Style::Classic)
        return renderClassic(s, control);
    if (s.request.stereo != Stereo::None)
        return renderStereo(s, control);
    RenderSettings resolved = s;
    // Only the counting sees the resolved colour range; the picture is coloured with the settings
    // as given.
    resolveColourRange(resolved);
    const DensityCounter counter = countPicture(resolved, control);
    return densityPicture(s, counter.grids().view(), counter.caption(), s.request.points);
}

RenderResult renderClassic(const RenderSettings& s, const Control& control)
{
    RenderResult result;
    const Rgb background = s.look.background.rgb();
    const ClassicPicture picture = drawClassic(classicRequest(s), control);
    result.caption = picture.caption;
    result.points = picture.points;
    result.image = Image::blank(picture.width, picture.height, 8);
    for (size_t k = 0; k < picture.pixels.size(); ++k) {
        const Rgb p = picture.pixels[k];
        // A pixel is lit when it differs from the background it was filled with.
        result.litPixels += p != background;
        result.image.samples[3 * k] = static_cast<uint16_t>(p >> 16 & 0xFF);
        result.image.samples[3 * k + 1] = static_cast<uint16_t>(p >> 8 & 0xFF);
        result.image.samples[3 * k + 2] = static_cast<uint16_t>(p & 0xFF);
    }
    return result;
}

RenderResult densityPicture(const RenderSettings& s, const CountsView& counts, const std::string& caption,
                            uint64_t points)
{
    RenderResult result;
    result.caption = caption;
    result.points = points;
    const Request& r = s.request;
    // Counts are per supersampled cell: 100 by 50 with supersampling 2 scans 20000 counts.
    const size_t pixels = static_cast<size_t>(r.framing.width) * static_cast<size_t>(r.framing.height) *
                          static_cast<size_t>(r.supersampling * r.supersampling);
    result.litPixels = static_cast<uint64_t>(
        std::count_if(counts.counts, counts.counts + pixels, [](uint32_t c) { return c != 0; }));
    result.image = colourise(counts, r.framing.width, r.framing.height, r.supersampling, colouringOf(s));
    return result;
}

RenderResult renderToFile(const RenderSettings& s, const std::string& path, const Control& control)
{
    if (const auto bands = bandPlan(s, path))
        return renderInBands(s, path, *bands, control);
    // Commit comes only after the picture is made and written, so a Stopped thrown by render
    // leaves no file.
    OutputFile file(path, OutputFile::Temporary::Unnamed);
    const RenderResult result = render(s, control);
    file.write([&](const std::string& to) { writePng(to, result.image, metadataOf(s, result.caption)); });
    file.commit();
    return result;
}

}  // namespace quillon::render
