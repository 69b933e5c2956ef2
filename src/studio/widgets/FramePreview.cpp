#include "studio/widgets/FramePreview.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace quillon::studio {

FramePreview::FramePreview(const QImage& view, QWidget* parent) : QWidget(parent), view_(view)
{
    setMinimumSize(150, 90);
    setToolTip("The export's frame: the view shown now, and the picture added around it");
}

void FramePreview::setFrame(int width, int height, const FrameInside& shown)
{
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    shown_ = shown;
    update();
}

void FramePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The export's rectangle, as large as fits, centred.
    const double k = std::min((width() - 8.0) / width_, (height() - 8.0) / height_);
    const QSizeF size(width_ * k, height_ * k);
    const QRectF outer(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const QRectF inner(outer.left() + shown_.left * outer.width(), outer.top() + shown_.top * outer.height(),
                       shown_.width * outer.width(), shown_.height * outer.height());
    painter.fillRect(outer, QColor(40, 40, 48));
    painter.fillRect(outer, QBrush(QColor(90, 90, 104), Qt::BDiagPattern));
    if (!view_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(inner, view_);
    } else {
        painter.fillRect(inner, Qt::black);
    }
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5, Qt::DashLine));
    painter.drawRect(inner);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawRect(outer);
}

}  // namespace quillon::studio
