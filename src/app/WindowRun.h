// The window's drawing of a map row: its points drawn on both surfaces, then
// slow mode, the yield and the stop test. A row may have it compiled with its
// own step inside: constexpr MapFigure kRow = windowRow<kRow>(...).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/CanvasPoint.h"
#include "app/Form.h"
#include "app/MapFigure.h"
#include "app/PassRunner.h"
#include "runtime/QBColor.h"

namespace quillon {

// What drawing a point reads besides the point itself (the pass's colour, the
// window's extents, the surfaces' pixels and grids) is kept here, where the
// pixel stores cannot be taken to change it. It is read again when the colour
// index changes (a new pass) and after every pump of events, where a command
// may change anything; it changes nowhere else. The window's area drawn on is
// kept here too, and handed to the window before every pump (where it is
// repainted) and at the end of the drawing.
struct Form::WindowHost {
    Form& form;
    const CanvasMap canvas;
    const bool resetKeepsNewPoint;
    // The surfaces' pixels, where the platform keeps them in memory; null:
    // points go through the platform.
    PixelRaster* const windowRaster;
    PixelRaster* const pictureRaster;

    bool current = false;
    int16_t colorIndex = 0;
    bool drawable = false;
    Rgb color = 0;
    CanvasOrigin origin;
    PairCanvas pairCanvas;  // the same, for the surfaces' own pixels
    uint32_t* windowBits = nullptr;
    size_t windowStride = 0;
    PairGrid windowGrid;
    uint32_t* pictureBits = nullptr;
    size_t pictureStride = 0;
    PairGrid pictureGrid;
    DrawnSpan drawn;
    DrawnSpan pictureDrawn;  // not tracked: pic1 is not repainted

    __attribute__((always_inline)) void readAgain()
    {
        current = true;
        colorIndex = form.colorIndex;
        // An invalid colour fails the statement: the point is not drawn.
        drawable = validQBColor(colorIndex);
        color = QBColor(colorIndex);
        origin = CanvasOrigin(form.platform_.scaleWidth(), form.platform_.scaleHeight(), canvas);
        pairCanvas = PairCanvas(canvas, origin);
        if (windowRaster) {
            windowBits = windowRaster->bits;
            windowStride = windowRaster->stride;
            windowGrid = PairGrid(windowRaster->grid);
            pictureBits = pictureRaster->bits;
            pictureStride = pictureRaster->stride;
            pictureGrid = PairGrid(pictureRaster->grid);
        }
    }

    __attribute__((always_inline)) void handOverDrawn()
    {
        if (windowRaster) {
            windowRaster->drawn.include(drawn.take());
        }
    }

    bool resetPending() const { return form.stopFlag == 1; }
    bool halted() const { return form.stopFlag == -1; }
    void starting(const MapFigure& f)
    {
        if (f.windowStart)
            f.windowStart(form);
    }
    void started(Orbit&) {}
    __attribute__((always_inline)) bool point(double u, double v)
    {
        if (!current || form.colorIndex != colorIndex)
            readAgain();
        // A coordinate that cannot be formed as a Single (infinite, not a
        // number, too large) fails the statement: the point is not drawn.
        // On the surfaces' own pixels that needs no test of its own: such a
        // coordinate converts to an infinity or not a number, which stays
        // one times a grid's factor (0 and infinity included) and is on
        // neither surface.
        if (drawable && windowRaster) {
            const CanvasPair XY = pairCanvas(u, v);
            PixelRaster::setPoint<true>(windowBits, windowStride, windowGrid, drawn, XY, color);
            PixelRaster::setPoint<false>(pictureBits, pictureStride, pictureGrid, pictureDrawn, XY, color);
        } else if (float X, Y; drawable && canvasPoint(u, v, canvas, origin, X, Y)) {
            form.platform_.setPointOnBoth(X, Y, color);
        }
        if (form.delayOn != 0)
            form.Delay();
        if (form.platform_.doEventsPumps()) {
            handOverDrawn();
            form.platform_.pumpNow();
            current = false;
        }
        if (form.stopFlag != 1)
            return true;
        if (resetKeepsNewPoint) {
            form.clearSurfaces();
            form.stopFlag = 0;
            form.x = 0;
            form.y = 0;
            form.z = 0;
        } else {
            form.resetExit();
        }
        return false;
    }
};

// Everything the drawing calls that can be compiled into it is: the row's
// step among them, which would otherwise stay a call where the routine is large.
template <const MapFigure& Row>
__attribute__((flatten)) void Form::runRowPasses()
{
    WindowHost host{*this, Row.canvas, Row.resetKeepsNewPoint, platform_.windowRaster(), platform_.pictureRaster()};
    PassCursor cursor;
    runPassesInto(Row, *this, cursor, host);
    host.handOverDrawn();
}

template <const MapFigure& Row>
void drawRowInWindow(Form& form)
{
    form.runRowPasses<Row>();
}

// The row with its drawing in the window compiled in.
template <const MapFigure& Row>
constexpr MapFigure windowRow(MapFigure row)
{
    row.drawInWindow = &drawRowInWindow<Row>;
    return row;
}

}  // namespace quillon
