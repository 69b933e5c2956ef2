// The panel beside the preview: the figure panel over the camera and look panels, in a
// scroll area. The wheel scrolls the panel; it turns a field only once the
// field is chosen.
#pragma once

#include <QScrollArea>

namespace quillon::studio {

class CameraPanel;
class FigurePanel;
class LookPanel;
class StudioController;

class SidePanel : public QScrollArea {
    Q_OBJECT
public:
    explicit SidePanel(StudioController* controller, QWidget* parent = nullptr);

    FigurePanel* figurePanel() const { return figure_; }
    LookPanel* lookPanel() const { return look_; }
    // A field made narrow enough for a small screen.
    static void narrow(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A field's least width, in logical pixels.
    static constexpr int kFieldWidth = 70;

    FigurePanel* figure_ = nullptr;
    CameraPanel* camera_ = nullptr;
    LookPanel* look_ = nullptr;
};

}  // namespace quillon::studio
