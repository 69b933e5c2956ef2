// An export shows what the preview shows. At the preview's own size it is the
// preview's picture; at another size or shape it keeps the whole of the view
// and adds picture around it: the view's frame fitted inside the export's
// (the view's width or height fills it, whichever is tighter), the centre
// where it was.
#pragma once

#include <optional>

#include "render/kinds/FigureChoice.h"
#include "render/kinds/View.h"
#include "studio/model/StudioModel.h"

namespace quillon::studio {

// Where the view's frame lies in the export's, as shares of the export's
// width and height (0 to 1): the rectangle the export dialog draws.
struct FrameInside {
    double left = 0, top = 0, width = 1, height = 1;
};

struct ExportFrame {
    // The export's view; nothing where the view is the window's framing and
    // the export is of the preview's shape, so that its picture is the preview's.
    std::optional<render::View> view;
    FrameInside shown;
};

// The export of `exportFraming` that holds what a picture of `previewFraming`
// shows at `shown` (the view, or nothing for the window's framing) of the figure.
ExportFrame exportFrame(const render::FigureChoice& choice, const std::optional<render::View>& shown,
                        const render::Framing& previewFraming, const render::Framing& exportFraming);

// The settings of an export of the model's place as a preview of
// `previewFraming` shows it, at the size, points and supersampling given.
RenderSettings exportSettings(const StudioModel& model, const render::Framing& previewFraming,
                              const render::Framing& exportFraming, uint64_t points, int supersampling);

}  // namespace quillon::studio
