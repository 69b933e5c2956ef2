// The look panel: the style, palette, tone, colour by and background, the
// tone's controls, what depth does to a figure seen through a camera (a depth
// cue, solid shading and its light), and the preview's counting: the points it counts at least,
// the quality it counts on to, whether it keeps going past it, and Stop. It edits the model through the controller and follows
// the look when it changes elsewhere.
#pragma once

#include <QGroupBox>
#include <QIcon>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSlider;

namespace quillon::studio {

class StudioController;

class LookPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit LookPanel(StudioController* controller, QWidget* parent = nullptr);

    // The widgets follow the model's look.
    void sync();

    // A strip of the palette's colours, for its entry in the list.
    static QIcon swatch(const std::string& palette, QSize size);

private:
    void controlsEdited();
    void syncSliders();
    uint64_t budget() const;

    StudioController* controller_;
    QComboBox* style_ = nullptr;
    QComboBox* palette_ = nullptr;
    QComboBox* tone_ = nullptr;
    QComboBox* colourBy_ = nullptr;
    QLineEdit* background_ = nullptr;
    QComboBox* depthCue_ = nullptr;
    QCheckBox* solid_ = nullptr;
    QDoubleSpinBox* lightYaw_ = nullptr;
    QDoubleSpinBox* lightPitch_ = nullptr;
    std::vector<QDoubleSpinBox*> controls_;
    std::vector<QSlider*> controlSliders_;  // beside each control, across its range
    QDoubleSpinBox* budget_ = nullptr;  // millions of points
    QCheckBox* keepGoing_ = nullptr;
    QDoubleSpinBox* quality_ = nullptr;  // hits a lit pixel
    bool syncing_ = false;
};

}  // namespace quillon::studio
