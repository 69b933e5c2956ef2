#include "render/engine/Drawing.h"

#include <algorithm>
#include <limits>

#include "app/Form.h"
#include "app/PassRunner.h"
#include "render/kinds/HeadlessPlatform.h"
#include "render/kinds/OrbitPlan.h"
#include "render/kinds/Sweep.h"

namespace quillon::render {

namespace {

// Points between two looks at the control: a tenth of a millisecond or so.
constexpr uint64_t kChunk = 4096;

const BifurcationStart& startOf(const FigureChoice& choice)
{
    return *bifurcationStart(static_cast<float>(choice.values.at(0)));
}

// Shows a video's frames as the drawing passes their shares of the work.
class FrameClock {
public:
    FrameClock(const ClassicRequest& request, uint64_t total, const ClassicPicture& picture)
        : frames_(request.onFrame ? request.frames : 0), total_(total), onFrame_(request.onFrame), picture_(picture)
    {
    }
    // The work done at which the next frame is due.
    uint64_t next() const
    {
        return shown_ < frames_ ? shareOf(shown_ + 1, total_, frames_) : std::numeric_limits<uint64_t>::max();
    }
    void reached(uint64_t done)
    {
        while (shown_ < frames_ && next() <= done)
            show();
    }
    // The frames still due show the picture as the drawing left it.
    void finish()
    {
        while (shown_ < frames_)
            show();
    }

private:
    void show()
    {
        ++shown_;
        onFrame_(picture_);
    }
    const uint64_t frames_, total_;
    const std::function<void(const ClassicPicture&)>& onFrame_;
    const ClassicPicture& picture_;
    uint64_t shown_ = 0;
};

// The window's drawing routine with the renderer for its window: each point
// goes on pic1 in its pass colour as the window draws it, and the routine
// pauses after a given point, to go on from there. With passes, it halts at
// the end of the last.
struct ClassicHost {
    Form& form;
    const MapFigure& row;
    uint64_t& points;  // drawn so far
    std::optional<uint64_t> passes;
    uint64_t pause = 0;  // the point after which the routine pauses
    uint64_t pass = 0;
    int lastIter = std::numeric_limits<int>::max();
    bool halt = false;

    static bool resetPending() { return false; }
    bool halted() const { return halt; }
    void starting(const MapFigure& f) const
    {
        if (f.windowStart)
            f.windowStart(form);
    }
    static void started(Orbit&) {}
    bool point(double u, double v)
    {
        form.plotOnSurfaces(u, v, row.canvas);
        ++points;
        if (passes) {
            if (form.iter < lastIter)
                ++pass;
            lastIter = form.iter;
            if (pass >= *passes && form.iter == row.passLength - 1)
                halt = true;
        }
        return points < pause;
    }
};

// Classic diagram: every point in a colour of its own, as the window draws it.
void drawBifurcation(const ClassicRequest& request, HeadlessPlatform& platform, Form& form,
                     ClassicPicture& picture, const Control& control)
{
    const SweepColumns columns(startOf(request.choice),
                              pixelMapping(planeOf(request.choice, request.framing), request.framing, 1, request.view));
    const uint64_t perColumn = std::max<uint64_t>(1, request.points / picture.width);
    FrameClock frames(request, static_cast<uint64_t>(picture.width), picture);
    for (int c = 0; c < picture.width; ++c) {
        if (const auto column = columns.at(c)) {
            double x = settledValue(column->r);
            for (uint64_t k = 0; k < perColumn; ++k) {
                x = logisticValue(column->r, x);
                if (const auto Y = toSingle(bifurcationY(x))) {
                    form.newPassColor();  // a new colour for every point
                    platform.setPointOnBoth(column->canvasX, *Y, QBColor(form.colorIndex));
                }
            }
            picture.points += perColumn;
            control.reached(picture.points);
            control.throwIfStopped();
        }
        frames.reached(static_cast<uint64_t>(c) + 1);
    }
    frames.finish();
}

}  // namespace

ClassicPicture drawClassic(const ClassicRequest& request, const Control& control)
{
    ClassicPicture picture;
    picture.width = request.framing.width;
    picture.height = request.framing.height;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, request.background);

    HeadlessPlatform platform(request.framing.scaleWidth(), request.framing.scaleHeight());
    platform.setPicture(picture.pixels.data(), picture.width, picture.height);
    if (request.view)
        platform.setView(viewGrid(planeOf(request.choice, request.framing), request.framing, 1, *request.view));
    platform.setBackground(request.background);
    Form form(platform);
    prepareForm(form, platform, request.choice, request.seed);
    picture.caption = platform.caption();
    if (request.choice.figure->isBifurcation()) {
        drawBifurcation(request, platform, form, picture, control);
        return picture;
    }

    const MapFigure& row = request.choice.figure->map();
    FrameClock frames(request, request.points, picture);
    frames.reached(0);
    ClassicHost host{.form = form, .row = row, .points = picture.points, .passes = request.passes};
    PassCursor cursor;
    // The drawing pauses at every look at the control and every frame due,
    // and goes on from where it paused.
    const uint64_t end = request.passes ? std::numeric_limits<uint64_t>::max() : request.points;
    while (picture.points < end && cursor.at != PassCursor::At::Ended) {
        host.pause = std::min({end, picture.points + kChunk, frames.next()});
        runPassesInto(row, form, cursor, host);
        control.reached(picture.points);
        frames.reached(picture.points);
        control.throwIfStopped();
    }
    frames.finish();
    return picture;
}

}  // namespace quillon::render
