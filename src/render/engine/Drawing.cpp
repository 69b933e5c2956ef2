#include "render/engine/Drawing.h"

#include <algorithm>
#include <limits>

#include "app/Form.h"
#include "render/kinds/HeadlessPlatform.h"
#include "render/kinds/OrbitPlan.h"

namespace quillon::render {

namespace {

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
    // The form as the figure's command leaves it: its orbit, cleared surfaces
    // and its caption.
    Form form(platform);
    const FigureStart start = figureStart(request.choice, request.seed);
    static_cast<Orbit&>(form) = start.orbit;
    form.clearSurfaces();
    platform.setCaption(start.caption);
    picture.caption = start.caption;

    const auto routine = request.choice.figure->kindOf().classic({.form = form,
                                                                  .platform = platform,
                                                                  .choice = request.choice,
                                                                  .framing = request.framing,
                                                                  .view = request.view,
                                                                  .points = request.points,
                                                                  .passes = request.passes});
    FrameClock frames(request, routine->totalWork(), picture);
    if (routine->framesBeforeWork())
        frames.reached(0);
    // The drawing pauses at every look at the control and every frame due,
    // and goes on from where it paused.
    bool going = true;
    while (going && routine->work() < routine->endWork()) {
        going = routine->drawTo(
            std::min({routine->endWork(), routine->work() + routine->pauseEvery(), frames.next()}));
        picture.points = routine->points();
        control.reached(picture.points);
        frames.reached(routine->work());
        control.throwIfStopped();
    }
    frames.finish();
    return picture;
}

}  // namespace quillon::render
