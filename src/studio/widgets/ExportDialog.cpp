#include "studio/widgets/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "studio/controller/StudioSettings.h"

namespace quillon::studio {

using namespace render;

const std::vector<SizePreset>& sizePresets()
{
    // Paper at 300 dpi: A4 297 x 210 mm, A3 420 x 297, A2 594 x 420.
    static const std::vector<SizePreset> presets = {
        {"1920 × 1080 (Full HD)", 1920, 1080}, {"3840 × 2160 (4K)", 3840, 2160},
        {"A4 at 300 dpi", 3508, 2480},         {"A3 at 300 dpi", 4961, 3508},
        {"A2 at 300 dpi", 7016, 4961},
    };
    return presets;
}

ExportDialog::ExportDialog(const StudioModel& model, const ShownView& shown, QWidget* parent)
    : QDialog(parent), model_(model)
{
    setWindowTitle("Export Picture");
    // A density picture is made in bands where it does not fit the memory,
    // so it may be as large as a PNG file holds; a classic one is drawn whole.
    const bool density = model.settings().request.style == Style::Density;
    form_ = std::make_unique<ExportForm>(this, sizePresets(),
                                         ExportForm::Sides{1, density ? kMaxPngSide : kMaxSide, 1, {}}, shown);
    ExportForm& f = *form_;
    f.points->setToolTip("The points counted: more give smoother tones and take longer");
    byQuality_ = new QCheckBox("Count to");
    byQuality_->setToolTip("Count as many points as give every lit pixel this many hits on average");
    quality_ = new QDoubleSpinBox;
    quality_->setRange(1, 1e6);
    quality_->setDecimals(0);
    quality_->setSuffix(" hits a lit pixel");
    auto* quality = new QHBoxLayout;
    quality->addWidget(byQuality_);
    quality->addWidget(quality_, 1);
    depth_ = new QComboBox;
    depth_->addItem("8 bits a channel", 8);
    depth_->addItem("16 bits a channel", 16);
    byQuality_->setObjectName("byQuality");
    quality_->setObjectName("quality");
    depth_->setObjectName("depth");

    f.addSizeRows();
    f.form->addRow("Points", f.points);
    f.form->addRow("Or a quality", quality);
    f.form->addRow("Supersampling", f.supersampling);
    f.form->addRow("Depth", depth_);
    f.finish("Export Picture", "PNG (*.png)", {".png"});

    const PictureExportFields stored = StudioSettings().pictureExport();
    f.show(stored.preset, stored.width, stored.height, stored.points, stored.supersampling,
           exportPathOf(model, ".png"));
    quality_->setValue(stored.quality);
    byQuality_->setChecked(stored.byQuality);
    depth_->setCurrentIndex(stored.depth == 16 ? 1 : 0);
    // A classic picture is 8-bit, a point a pixel.
    f.supersampling->setEnabled(density);
    depth_->setEnabled(density);
    f.follow([this] { update(); },
             [this] {
                 const ExportForm& f = *form_;
                 StudioSettings().setPictureExport(
                     {f.preset->currentIndex(), f.width->value(), f.height->value(), f.points->value(),
                      f.supersampling->value(), quality_->value(), byQuality_->isChecked(),
                      depth_->currentData().toInt()},
                     QFileInfo(path()).absolutePath());
             });
    connect(quality_, &QDoubleSpinBox::valueChanged, this, &ExportDialog::update);
    connect(byQuality_, &QCheckBox::toggled, this, &ExportDialog::update);
    connect(depth_, &QComboBox::currentIndexChanged, this, &ExportDialog::update);
    update();
}

ExportDialog::~ExportDialog() = default;

RenderSettings ExportDialog::settings() const
{
    RenderSettings s = form_->settings(model_);
    if (s.request.style == Style::Density)
        s.look.depth = depth_->currentData().toInt();
    return s;
}

QString ExportDialog::path() const { return form_->path(); }

render::PictureJob ExportDialog::job() const { return {.settings = settings(), .path = path().toStdString()}; }

std::vector<std::string> ExportDialog::arguments() const { return argumentsOf(job()); }

void ExportDialog::setLitShare(double share)
{
    litShare_ = share > 0 && share <= 1 ? share : 1;
    update();
}

uint64_t ExportDialog::pointsForQuality(double hits, double litShare, int width, int height)
{
    return static_cast<uint64_t>(std::llround(hits * litShare * width * height));
}

void ExportDialog::update()
{
    // A quality goal sets the points: shown, not typed.
    QDoubleSpinBox* points = form_->points;
    points->setEnabled(!byQuality_->isChecked());
    quality_->setEnabled(byQuality_->isChecked());
    if (byQuality_->isChecked()) {
        const QSignalBlocker quiet(points);
        const auto goal =
            pointsForQuality(quality_->value(), litShare_, form_->width->value(), form_->height->value());
        points->setValue(std::max(points->minimum(), static_cast<double>(goal) / 1e6));
    }
    form_->showCommand(arguments());
}

}  // namespace quillon::studio
