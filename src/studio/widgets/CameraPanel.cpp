/*
 * A group box of four spin boxes and a Flat button that edits the model's camera through the
 * controller. Typed values go to edited, which builds a Camera from all four boxes and calls
 * setCamera. The controller's model, camera and look signals come back through sync, which
 * rewrites the boxes and hides the panel for figures that cannot turn. The syncing_ flag, raised
 * during sync, stops the boxes' valueChanged signals from running edited again.
 */
#include "studio/widgets/CameraPanel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "studio/controller/StudioController.h"

namespace quillon::studio {

using namespace render;

namespace {

// Shared by the three angle boxes: one decimal place, steps of five degrees, and the bounds given.
QDoubleSpinBox* degreesBox(double low, double high, const char* name, const QString& tip)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSingleStep(5);
    box->setSuffix("°");
    box->setObjectName(name);
    box->setToolTip(tip);
    // The figure turns once a value is typed whole, not at each digit.
    box->setKeyboardTracking(false);
    return box;
}

}  // namespace

CameraPanel::CameraPanel(StudioController* controller, QWidget* parent)
    : QGroupBox("Camera", parent), controller_(controller)
{
    setToolTip("Right-drag or Shift-drag on the preview to turn the figure");
    auto* form = new QFormLayout(this);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Yaw and roll wrap, so stepping past 180 comes round to −180. Pitch stops at ±90, as turnBy
    // clamps it.
    yaw_ = degreesBox(-180, 180, "yaw", "Degrees about the up axis (a drag across)");
    yaw_->setWrapping(true);
    pitch_ = degreesBox(-90, 90, "pitch", "Then degrees about the across axis (a drag up or down)");
    roll_ = degreesBox(-180, 180, "roll", "Then degrees about the line of sight");
    roll_->setWrapping(true);
    perspective_ = new QDoubleSpinBox;
    perspective_->setRange(0, 1000);
    perspective_->setDecimals(2);
    perspective_->setSingleStep(0.5);
    // Zero, the lowest value, shows as "none", meaning no perspective.
    perspective_->setSpecialValueText("none");
    perspective_->setSuffix(" sizes");
    perspective_->setKeyboardTracking(false);
    perspective_->setObjectName("perspective");
    perspective_->setToolTip(QString("The eye's distance from the figure's middle, in figure sizes (at least %1); "
                                     "none: seen from afar")
                                 .arg(kLeastPerspective));
    flat_ = new QPushButton("Flat");
    flat_->setObjectName("flat");
    flat_->setToolTip("Draw the figure flat again, as the window draws it");
    form->addRow("Yaw", yaw_);
    form->addRow("Pitch", pitch_);
    form->addRow("Roll", roll_);
    form->addRow("Perspective", perspective_);
    form->addRow("", flat_);

    for (QDoubleSpinBox* box : {yaw_, pitch_, roll_, perspective_})
        connect(box, &QDoubleSpinBox::valueChanged, controller_, [this] { edited(); });
    connect(flat_, &QPushButton::clicked, controller_, [this] { controller_->setCamera(std::nullopt); });
    connect(controller_, &StudioController::modelChanged, this, &CameraPanel::sync);
    connect(controller_, &StudioController::cameraChanged, this, &CameraPanel::sync);
    connect(controller_, &StudioController::lookChanged, this, &CameraPanel::sync);
}

// Starts from the model's camera, so fields the panel does not show keep their values. A distance
// of 0 stays 0 (none); any other distance is raised to at least kLeastPerspective. The closing
// sync also puts the boxes back when setCamera refused the edit.
void CameraPanel::edited()
{
    if (syncing_)
        return;
    Camera camera = controller_->model().settings().request.camera.value_or(Camera{});
    camera.yaw = yaw_->value();
    camera.pitch = pitch_->value();
    camera.roll = roll_->value();
    // A distance nearer than the least is taken as the least: the eye stays
    // outside the figure.
    const double distance = perspective_->value();
    camera.perspective = distance == 0 ? 0 : std::max(distance, kLeastPerspective);
    controller_->setCamera(camera);
    // A distance taken as the least shows so.
    sync();
}

// A flat model shows a default Camera's values. The Flat button is disabled while there is no
// camera to drop.
void CameraPanel::sync()
{
    syncing_ = true;
    const StudioModel& model = controller_->model();
    setVisible(model.canTurn());
    const Camera camera = model.settings().request.camera.value_or(Camera{});
    yaw_->setValue(camera.yaw);
    pitch_->setValue(camera.pitch);
    roll_->setValue(camera.roll);
    perspective_->setValue(camera.perspective);
    flat_->setEnabled(model.settings().request.camera.has_value());
    setTitle(model.settings().request.camera ? "Camera" : "Camera (flat)");
    syncing_ = false;
}

}  // namespace quillon::studio
