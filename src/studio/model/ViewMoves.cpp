#include "studio/model/ViewMoves.h"

namespace quillon::studio {

using render::View;

// The figure's units a pixel spans each way: the frame's canvas shown at the
// zoom, over the picture's pixels (a negative ky turns the picture upside down).
namespace {

std::pair<double, double> unitsPerPixel(const ViewOnScreen& s, double zoom)
{
    const double shownWidth = s.framing.scaleWidth() / zoom;
    const double shownHeight = s.framing.scaleHeight() / zoom;
    return {shownWidth / s.framing.width / s.plane.canvas.kx, shownHeight / s.framing.height / s.plane.canvas.ky};
}

}  // namespace

std::pair<double, double> ViewOnScreen::pointAt(double x, double y) const
{
    const auto [du, dv] = unitsPerPixel(*this, view.zoom);
    return {view.centerX + (x - framing.width / 2.0) * du, view.centerY + (y - framing.height / 2.0) * dv};
}

std::pair<double, double> ViewOnScreen::pixelAt(double u, double v) const
{
    const auto [du, dv] = unitsPerPixel(*this, view.zoom);
    return {(u - view.centerX) / du + framing.width / 2.0, (v - view.centerY) / dv + framing.height / 2.0};
}

View ViewOnScreen::zoomedAbout(double x, double y, double factor) const
{
    const auto [u, v] = pointAt(x, y);
    View zoomed = view;
    zoomed.zoom = view.zoom * factor;
    const auto [du, dv] = unitsPerPixel(*this, zoomed.zoom);
    zoomed.centerX = u - (x - framing.width / 2.0) * du;
    zoomed.centerY = v - (y - framing.height / 2.0) * dv;
    return zoomed;
}

View ViewOnScreen::pannedBy(double dx, double dy) const
{
    const auto [du, dv] = unitsPerPixel(*this, view.zoom);
    View panned = view;
    panned.centerX -= dx * du;
    panned.centerY -= dy * dv;
    return panned;
}

View ViewOnScreen::centredOn(double x, double y) const
{
    const auto [u, v] = pointAt(x, y);
    return {u, v, view.zoom};
}

std::pair<double, double> turnOfDrag(const render::FigurePlane& plane, double dx, double dy)
{
    // A yaw moves the near side towards larger u, a pitch towards smaller v;
    // the canvas may draw either the other way round.
    const double across = plane.canvas.kx < 0 ? -1 : 1, up = plane.canvas.ky < 0 ? -1 : 1;
    return {dx * kDegreesPerPixel * across, -dy * kDegreesPerPixel * up};
}

PlacedPicture placePicture(const ViewOnScreen& drawnAt, const ViewOnScreen& shown)
{
    // The figure's points at the picture's corners, where the view shown puts them.
    const auto [u0, v0] = drawnAt.pointAt(0, 0);
    const auto [u1, v1] = drawnAt.pointAt(drawnAt.framing.width, drawnAt.framing.height);
    const auto [x0, y0] = shown.pixelAt(u0, v0);
    const auto [x1, y1] = shown.pixelAt(u1, v1);
    return {x0, y0, x1, y1};
}

}  // namespace quillon::studio
