// The camera panel, for a figure that can be seen in depth: the yaw, pitch
// and roll it is turned by, the perspective it is seen in, and Flat, which
// draws it flat again. It edits the model through the controller and follows
// the camera as a drag turns the figure; for a flat-only figure it is hidden.
#pragma once

#include <QGroupBox>

class QDoubleSpinBox;
class QPushButton;

namespace quillon::studio {

class StudioController;

class CameraPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit CameraPanel(StudioController* controller, QWidget* parent = nullptr);

    // The fields follow the model's camera.
    void sync();

private:
    void edited();

    StudioController* controller_;
    QDoubleSpinBox* yaw_ = nullptr;
    QDoubleSpinBox* pitch_ = nullptr;
    QDoubleSpinBox* roll_ = nullptr;
    QDoubleSpinBox* perspective_ = nullptr;  // 0: none
    QPushButton* flat_ = nullptr;
    bool syncing_ = false;
};

}  // namespace quillon::studio
