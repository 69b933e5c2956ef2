// Moving about the plane with the mouse and keys: the figure's point under a
// pixel of the preview, zooming about a pixel so that the point under it stays
// there, panning by pixels and centring on a pixel.
#pragma once

#include <utility>

#include "render/kinds/View.h"

namespace quillon::studio {

// A view shown on a picture of the framing's size.
struct ViewOnScreen {
    render::FigurePlane plane;
    render::Framing framing;
    render::View view;

    // The figure's point at pixel (x, y) of the picture (fractions allowed).
    std::pair<double, double> pointAt(double x, double y) const;
    // The pixel of the picture at the figure's point (u, v).
    std::pair<double, double> pixelAt(double u, double v) const;
    // The view zoomed by the factor, the point under (x, y) staying put.
    render::View zoomedAbout(double x, double y, double factor) const;
    // The view with the picture dragged by (dx, dy) pixels.
    render::View pannedBy(double dx, double dy) const;
    // The view centred on the point under (x, y).
    render::View centredOn(double x, double y) const;
};

// Where a picture drawn at one view lands on the picture of another: its
// corners' pixels (fractions allowed) in the other's picture. The last picture
// is drawn there while the new view is counted, moved and scaled with it.
struct PlacedPicture {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool operator==(const PlacedPicture&) const = default;
};
PlacedPicture placePicture(const ViewOnScreen& drawnAt, const ViewOnScreen& shown);

// A drag turns a figure seen in depth by this many degrees a pixel of the
// hand's motion (across an 800-pixel preview, a little more than once round).
inline constexpr double kDegreesPerPixel = 0.5;
// The yaw and pitch a drag of (dx, dy) pixels turns the figure by: its near
// side goes the way the hand goes, whichever way up its plane is drawn.
std::pair<double, double> turnOfDrag(const render::FigurePlane& plane, double dx, double dy);

}  // namespace quillon::studio
