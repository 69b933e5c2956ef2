// A small drawing of an export's frame before it is made: the export's
// rectangle, with the preview's picture where the view lies inside it and the
// picture the export adds around the view shaded.
#pragma once

#include <QImage>
#include <QWidget>

#include "studio/model/ExportFraming.h"

namespace quillon::studio {

class FramePreview : public QWidget {
public:
    explicit FramePreview(const QImage& view, QWidget* parent = nullptr);

    // The export's size in pixels and where the view lies in it.
    void setFrame(int width, int height, const FrameInside& shown);
    QSize sizeHint() const override { return {170, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage view_;
    int width_ = 4, height_ = 3;
    FrameInside shown_;
};

}  // namespace quillon::studio
