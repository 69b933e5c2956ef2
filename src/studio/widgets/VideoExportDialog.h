// Export Video: the size, the length and rate, the points, and a video that
// moves (a flight to another view, parameters that slide, a turntable that
// takes the camera once around a figure seen in depth, framed to the orbit); the file, and the quillon-render command that makes the same file.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "render/jobs/Job.h"
#include "render/video/Video.h"
#include "studio/model/StudioModel.h"
#include "studio/widgets/ExportForm.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;

namespace quillon::studio {

class VideoExportDialog : public QDialog {
    Q_OBJECT
public:
    VideoExportDialog(const StudioModel& model, const ShownView& shown, QWidget* parent = nullptr);
    ~VideoExportDialog() override;

    // The video asked for, and where it goes.
    render::RenderSettings settings() const;
    render::VideoSettings video() const;
    QString path() const;
    // The export as a job, and the quillon-render arguments that make the
    // same file, as the dialog shows them.
    render::VideoJob job() const;
    std::vector<std::string> arguments() const;

private:
    void update();

    const StudioModel& model_;
    std::unique_ptr<ExportForm> form_;
    QDoubleSpinBox* seconds_ = nullptr;
    QDoubleSpinBox* fps_ = nullptr;
    QLabel* frames_ = nullptr;
    QCheckBox* title_ = nullptr;
    QGroupBox* flyTo_ = nullptr;
    QDoubleSpinBox* toX_ = nullptr;
    QDoubleSpinBox* toY_ = nullptr;
    QDoubleSpinBox* toZoom_ = nullptr;
    struct Slide {
        QCheckBox* on = nullptr;
        QDoubleSpinBox* from = nullptr;
        QDoubleSpinBox* to = nullptr;
    };
    std::vector<Slide> slides_;  // one a parameter
    QCheckBox* turntable_ = nullptr;
    QCheckBox* ease_ = nullptr;
    QCheckBox* fit_ = nullptr;
};

}  // namespace quillon::studio
