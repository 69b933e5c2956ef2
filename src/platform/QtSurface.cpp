/*
 * Keeps one plot surface as a QImage whose pixels are written directly through raster(), with
 * circles and lines drawn by a painter. Each resize builds a new image, copies the old picture
 * onto it and rebinds the raster's pointer, stride and grid, so anything taken from raster() is
 * stale after a resize or a change of scale extents. Circles, lines, resizes and clears widen one
 * rectangle of device pixels; takeDirty hands it out and resets it to empty. The scale extents
 * follow the logical size until a setter fixes them.
 */
#include "platform/QtSurface.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace quillon {

namespace {

// A painter on an image with a device pixel ratio works in logical pixels;
// circles and lines are drawn in device pixels instead, one pixel wide like the
// points.
void toDevicePixels(QPainter& painter)
{
    // A ratio of 2 halves the painter's coordinates, cancelling the image's own ratio, so
    // coordinates already in device pixels land one to one.
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (ratio != 1)
        painter.scale(1 / ratio, 1 / ratio);
}

}  // namespace

// Starting at 1 by 1 gives a non-null image and a bound raster before any real resize.
QtSurface::QtSurface() { resizePixels(QSize(1, 1)); }

void QtSurface::resizePixels(QSize pixels, qreal ratio)
{
    // A zero or negative size becomes 1; the logical size is derived, e.g. 300 device pixels at
    // ratio 2 cover 150 logical ones.
    pixels = pixels.expandedTo(QSize(1, 1));
    resizeImage(pixels, ratio, QSizeF(pixels) / ratio);
}

void QtSurface::resizeLogical(QSize logical, qreal ratio)
{
    logical = logical.expandedTo(QSize(1, 1));
    // Rounding up covers every logical pixel: 101 logical pixels at 1.5 give 151.5, so 152 device
    // pixels.
    const QSize pixels(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
    resizeImage(pixels, ratio, QSizeF(logical));
}

void QtSurface::resizeImage(QSize pixels, qreal ratio, QSizeF logical)
{
    // Nothing changes, and nothing is marked dirty, when neither size nor ratio differs.
    if (pixels == image_.size() && ratio == image_.devicePixelRatio())
        return;
    QImage resized(pixels, QImage::Format_RGB32);
    resized.setDevicePixelRatio(ratio);
    // Filled first, so any area the old image does not reach shows the background; a smaller new
    // image crops at right and bottom.
    resized.fill(QColor::fromRgb(back_));
    if (!image_.isNull()) {
        // Both images at their own ratio: a move to a screen of another ratio
        // keeps the picture at its logical place.
        QPainter painter(&resized);
        painter.drawImage(QPointF(0, 0), image_);
    }
    image_ = resized;
    // Format_RGB32 has four bytes a pixel, so the stride counts pixels: 4000 bytes a line give
    // 1000.
    raster_.bits = reinterpret_cast<uint32_t*>(image_.bits());
    raster_.stride = static_cast<size_t>(image_.bytesPerLine() / 4);
    // The scale follows the logical size until extents of its own are set.
    if (!ownScaleWidth_)
        scaleWidth_ = logical.width() * kUnitsPerPixel;
    if (!ownScaleHeight_)
        scaleHeight_ = logical.height() * kUnitsPerPixel;
    updateFactors();
    markAllDirty();
}

void QtSurface::setScaleWidth(double width)
{
    scaleWidth_ = width;
    // From now on resizes keep this width, spreading the same extent over the new pixels.
    ownScaleWidth_ = true;
    updateFactors();
}

void QtSurface::setScaleHeight(double height)
{
    scaleHeight_ = height;
    ownScaleHeight_ = true;
    updateFactors();
}

void QtSurface::updateFactors()
{
    raster_.grid = PixelGrid(image_.width(), image_.height(), scaleWidth_, scaleHeight_);
}

void QtSurface::clear()
{
    currentX_ = 0;
    currentY_ = 0;
    image_.fill(QColor::fromRgb(back_));
    markAllDirty();
}

void QtSurface::markAllDirty()
{
    raster_.drawn.left = 0;
    raster_.drawn.top = 0;
    raster_.drawn.right = image_.width() - 1;
    raster_.drawn.bottom = image_.height() - 1;
}

void QtSurface::markDirty(const QRect& area)
{
    // Areas wholly off the image leave the rectangle as it was; the empty state left by takeDirty
    // lets the first merge simply take the area.
    const QRect clipped = area.intersected(image_.rect());
    if (clipped.isEmpty())
        return;
    raster_.drawn.left = std::min(raster_.drawn.left, clipped.left());
    raster_.drawn.top = std::min(raster_.drawn.top, clipped.top());
    raster_.drawn.right = std::max(raster_.drawn.right, clipped.right());
    raster_.drawn.bottom = std::max(raster_.drawn.bottom, clipped.bottom());
}

void QtSurface::circle(float x, float y, float radius, Rgb color)
{
    currentX_ = x;
    currentY_ = y;
    // The radius uses the x factor alone, so the circle stays round in pixels whatever the y
    // factor.
    const QPointF centre(x * raster_.grid.xFactor(), y * raster_.grid.yFactor());
    const qreal r = radius * raster_.grid.xFactor();
    // Far off the surface a painter gains nothing and may lose precision.
    if (!(std::fabs(centre.x()) < 1e6 && std::fabs(centre.y()) < 1e6 && r < 1e6))
        return;
    QPainter painter(&image_);
    toDevicePixels(painter);
    painter.setPen(QColor::fromRgb(color));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, r, r);
    markDirty(QRectF(centre.x() - r - 1, centre.y() - r - 1, 2 * r + 3, 2 * r + 3).toAlignedRect());
}

void QtSurface::line(float x1, float y1, float x2, float y2, Rgb color)
{
    currentX_ = x2;
    currentY_ = y2;
    const QPointF from(x1 * raster_.grid.xFactor(), y1 * raster_.grid.yFactor());
    const QPointF to(x2 * raster_.grid.xFactor(), y2 * raster_.grid.yFactor());
    if (!(std::fabs(from.x()) < 1e6 && std::fabs(from.y()) < 1e6 && std::fabs(to.x()) < 1e6 &&
          std::fabs(to.y()) < 1e6))
        return;
    QPainter painter(&image_);
    toDevicePixels(painter);
    painter.setPen(QColor::fromRgb(color));
    painter.drawLine(from, to);
    // Normalized so a line drawn right to left or bottom to top still gives a positive size, then
    // padded a pixel around.
    markDirty(QRectF(from, to).normalized().adjusted(-1, -1, 2, 2).toAlignedRect());
}

QRect QtSurface::takeDirty()
{
    // Empty after a take, since the reset puts right at -1 below left at INT_MAX.
    if (raster_.drawn.right < raster_.drawn.left || raster_.drawn.bottom < raster_.drawn.top)
        return QRect();
    const QRect area(QPoint(raster_.drawn.left, raster_.drawn.top), QPoint(raster_.drawn.right, raster_.drawn.bottom));
    raster_.drawn.left = raster_.drawn.top = INT_MAX;
    raster_.drawn.right = raster_.drawn.bottom = -1;
    return area;
}

void QtSurface::setBackColor(Rgb color)
{
    // A new background clears the surface at once and moves the current position to the origin.
    back_ = color;
    clear();
}

}  // namespace quillon
