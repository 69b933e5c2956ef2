#include "studio/model/ExportFraming.h"

#include <algorithm>

namespace quillon::studio {

using namespace render;

ExportFrame exportFrame(const FigureChoice& choice, const std::optional<View>& shown, const Framing& previewFraming,
                        const Framing& exportFraming)
{
    // A view shows scaleWidth / zoom by scaleHeight / zoom of the canvas; the
    // export zooms out until both of the preview's extents fit in its own.
    const double wide = exportFraming.scaleWidth() / previewFraming.scaleWidth();
    const double tall = exportFraming.scaleHeight() / previewFraming.scaleHeight();
    const double fit = std::min(wide, tall);
    ExportFrame out;
    out.shown = {.left = (1 - fit / wide) / 2, .top = (1 - fit / tall) / 2, .width = fit / wide, .height = fit / tall};
    if (!shown && previewFraming.frameWidth == exportFraming.frameWidth &&
        previewFraming.frameHeight == exportFraming.frameHeight) {
        out.shown = {};
        return out;
    }
    View view = shown.value_or(windowView(planeOf(choice, previewFraming), previewFraming));
    view.zoom *= fit;
    out.view = view;
    return out;
}

RenderSettings exportSettings(const StudioModel& model, const Framing& previewFraming, const Framing& exportFraming,
                              uint64_t points, int supersampling)
{
    RenderSettings s = model.pictureSettings(exportFraming, points, supersampling);
    s.request.view = exportFrame(s.request.choice, model.settings().request.view, previewFraming, exportFraming).view;
    // An export finds the figure's middle from its own orbits, as the command
    // line it shows does, so that both make the same file.
    if (s.request.camera)
        s.request.camera->pivot.reset();
    return s;
}

}  // namespace quillon::studio
