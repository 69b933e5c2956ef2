// Export Picture: the size (presets for screens and paper at 300 dpi, or
// custom), the points (or a quality goal), the supersampling, the depth and
// the file; and the quillon-render command that makes the same file, to copy.
#pragma once

#include <QDialog>

#include <memory>

#include "render/jobs/Job.h"
#include "studio/model/StudioModel.h"
#include "studio/widgets/ExportForm.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace quillon::studio {

// Screens, and paper at 300 dots an inch, landscape (after "Same as view").
const std::vector<SizePreset>& sizePresets();

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // `shown`: the preview as the dialog opens, whose size is the first
    // size offered and whose view every size holds whole.
    ExportDialog(const StudioModel& model, const ShownView& shown, QWidget* parent = nullptr);
    ~ExportDialog() override;

    // The picture asked for, and where it goes.
    render::RenderSettings settings() const;
    QString path() const;
    // The export as a job, and the quillon-render arguments that make the
    // same file, as the dialog shows them.
    render::PictureJob job() const;
    std::vector<std::string> arguments() const;

    // The share of the preview's pixels that are lit, by which a quality goal
    // (hits a lit pixel) becomes points: 1 where the preview has not told.
    void setLitShare(double share);
    // The points that give a picture of the size asked `hits` hits a lit
    // pixel, where `litShare` of its pixels are lit.
    static uint64_t pointsForQuality(double hits, double litShare, int width, int height);

private:
    void update();

    const StudioModel& model_;
    std::unique_ptr<ExportForm> form_;
    QCheckBox* byQuality_ = nullptr;     // the points follow from the quality goal
    QDoubleSpinBox* quality_ = nullptr;  // hits a lit pixel
    double litShare_ = 1;
    QComboBox* depth_ = nullptr;
};

}  // namespace quillon::studio
