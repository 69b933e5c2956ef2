// The preview: the latest picture of the counts, drawn in device pixels. While
// a new view is being counted, the last picture is shown moved and scaled to
// where the new view puts it, over the young count's picture (which shows
// where the last one does not reach) until a picture replaces it. Mouse and
// keys ask for new views; the window decides what they are. A figure that can
// be seen in depth is turned by a right-drag or a Shift + left-drag.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QWidget>

#include <optional>

#include "studio/model/ViewMoves.h"

namespace quillon::studio {

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    // The picture's size in device pixels.
    QSize deviceSize() const;
    // The view now asked for, and a picture drawn at the view given.
    void setShown(const ViewOnScreen& shown);
    // A picture that does not replace the last is shown under it.
    void setFrame(const QImage& image, const ViewOnScreen& drawnAt, bool replaces = true);
    const QImage& frame() const { return frame_; }
    // Whether the figure shown can be turned: else a Shift-drag pans, as a
    // plain drag does, and a right-drag does nothing.
    void setTurnable(bool turnable) { turnable_ = turnable; }

    QSize sizeHint() const override { return {800, 600}; }

signals:
    // Positions and distances in device pixels of the picture.
    void panned(QPointF by);
    // A turning drag, by so many logical pixels (the hand's motion).
    void turnDragged(QPointF by);
    void zoomed(QPointF about, double factor);
    void centred(QPointF at);
    void windowFramingAsked();
    void fitAsked();
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointF devicePoint(QPointF logical) const { return logical * devicePixelRatioF(); }

    void drawPlaced(QPainter& painter, const QImage& image, const ViewOnScreen& drawnAt) const;

    QImage frame_, young_;
    std::optional<ViewOnScreen> drawnAt_, youngAt_, shown_;
    std::optional<QPointF> dragFrom_;
    bool turning_ = false;  // the drag under way turns the figure
    bool turnable_ = false;
};

}  // namespace quillon::studio
