#include "studio/widgets/VideoExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

#include "studio/controller/StudioSettings.h"
#include "studio/widgets/ExportForm.h"

namespace quillon::studio {

using namespace render;

namespace {

struct VideoSize {
    const char* name;
    int width, height;
};
const VideoSize kVideoSizes[] = {
    {"1280 × 720 (HD)", 1280, 720}, {"1920 × 1080 (Full HD)", 1920, 1080}, {"3840 × 2160 (4K)", 3840, 2160}};
constexpr int kCustom = static_cast<int>(std::size(kVideoSizes));

QDoubleSpinBox* numberBox(double low, double high, int decimals)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(low, high);
    box->setDecimals(decimals);
    return box;
}

}  // namespace

VideoExportDialog::VideoExportDialog(const StudioModel& model, const ShownView& preview, QWidget* parent)
    : QDialog(parent), model_(model)
{
    setWindowTitle("Export Video");
    std::vector<SizePreset> presets;
    for (const VideoSize& size : kVideoSizes)
        presets.push_back({size.name, size.width, size.height});
    form_ = std::make_unique<ExportForm>(this, presets,
                                         ExportForm::Sides{2, kMaxVideoSide, 2, "Videos have even sides"}, preview);
    ExportForm& f = *form_;
    seconds_ = numberBox(0.01, 86400, 2);
    seconds_->setSuffix(" s");
    fps_ = numberBox(1, 240, 2);
    fps_->setSuffix(" frames a second");
    frames_ = new QLabel;
    f.points->setToolTip("A growing video counts them over its frames; a moving one counts them for every frame");
    title_ = new QCheckBox("The caption at the bottom");

    // The flight: from the view shown to another.
    const View shown = model.viewAt(framingOfSize(1024, 768));
    flyTo_ = new QGroupBox("Fly to a view");
    flyTo_->setCheckable(true);
    flyTo_->setChecked(false);
    toX_ = numberBox(-1e12, 1e12, 8);
    toY_ = numberBox(-1e12, 1e12, 8);
    toZoom_ = numberBox(1e-6, 1e12, 4);
    toX_->setValue(shown.centerX);
    toY_->setValue(shown.centerY);
    toZoom_->setValue(shown.zoom * 8);
    auto* flight = new QFormLayout(flyTo_);
    flight->addRow("Centre x", toX_);
    flight->addRow("Centre y", toY_);
    flight->addRow("Zoom", toZoom_);

    // Parameters that slide, from their value now to another.
    auto* slideBox = new QGroupBox("Slide parameters");
    auto* slideRows = new QFormLayout(slideBox);
    const RenderFigure& figure = model.figure();
    for (size_t k = 0; k < figure.parameters.size(); ++k) {
        Slide slide{new QCheckBox(QString::fromStdString(figure.parameters[k].label)), numberBox(-1e9, 1e9, 6),
                    numberBox(-1e9, 1e9, 6)};
        const double now = model.settings().request.choice.values.at(k);
        slide.from->setValue(now);
        slide.to->setValue(now);
        slide.on->setObjectName(QString("slide%1").arg(k));
        slide.from->setObjectName(QString("slideFrom%1").arg(k));
        slide.to->setObjectName(QString("slideTo%1").arg(k));
        auto* row = new QHBoxLayout;
        row->addWidget(slide.from);
        row->addWidget(new QLabel("to"));
        row->addWidget(slide.to);
        slideRows->addRow(slide.on, row);
        slides_.push_back(slide);
    }
    slideBox->setEnabled(!figure.parameters.empty() && figure.can(Ability::Morph));
    // Once around a figure seen through a camera, from the yaw it is seen at.
    turntable_ = new QCheckBox("Turntable: the camera goes once around the figure");
    const bool camera = model.settings().request.camera.has_value();
    turntable_->setEnabled(camera);
    if (!camera)
        turntable_->setToolTip("For a figure seen through a camera: turn it first (right-drag on the preview)");
    ease_ = new QCheckBox("Start and end gently");
    fit_ = new QCheckBox("Frame the orbit (each frame's, when parameters slide or the camera turns)");

    // Named, so that tests and accessibility tools find them.
    seconds_->setObjectName("seconds");
    fps_->setObjectName("fps");
    frames_->setObjectName("frames");
    title_->setObjectName("title");
    flyTo_->setObjectName("flyTo");
    toX_->setObjectName("toX");
    toY_->setObjectName("toY");
    toZoom_->setObjectName("toZoom");
    turntable_->setObjectName("turntable");
    ease_->setObjectName("ease");
    fit_->setObjectName("fit");

    f.addSizeRows();
    f.form->addRow("Length", seconds_);
    f.form->addRow("Rate", fps_);
    f.form->addRow("", frames_);
    f.form->addRow("Points", f.points);
    f.form->addRow("Supersampling", f.supersampling);
    f.form->addRow("Title", title_);
    f.form->addRow(flyTo_);
    f.form->addRow(slideBox);
    f.form->addRow("", turntable_);
    f.form->addRow("", ease_);
    f.form->addRow("", fit_);
    f.finish("Export Video", "Videos (*.mp4 *.webm)", {".mp4", ".webm"});

    const VideoExportFields stored = StudioSettings().videoExport();
    f.show(stored.preset, stored.width, stored.height, stored.points, stored.supersampling,
           exportPathOf(model, ".mp4"));
    seconds_->setValue(stored.seconds);
    fps_->setValue(stored.fps);
    title_->setChecked(stored.title);
    // A classic video is a point a pixel.
    f.supersampling->setEnabled(model.settings().request.style == Style::Density);

    f.follow([this] { update(); },
             [this] {
                 const ExportForm& f = *form_;
                 StudioSettings().setVideoExport({f.preset->currentIndex(), f.width->value(), f.height->value(),
                                                  seconds_->value(), fps_->value(), f.points->value(),
                                                  f.supersampling->value(), title_->isChecked()},
                                                 QFileInfo(path()).absolutePath());
             });
    for (QDoubleSpinBox* spin : {seconds_, fps_, toX_, toY_, toZoom_})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &VideoExportDialog::update);
    for (const Slide& slide : slides_) {
        connect(slide.on, &QCheckBox::toggled, this, &VideoExportDialog::update);
        connect(slide.from, &QDoubleSpinBox::valueChanged, this, &VideoExportDialog::update);
        connect(slide.to, &QDoubleSpinBox::valueChanged, this, &VideoExportDialog::update);
    }
    for (QCheckBox* box : {title_, turntable_, ease_, fit_})
        connect(box, &QCheckBox::toggled, this, &VideoExportDialog::update);
    connect(flyTo_, &QGroupBox::toggled, this, &VideoExportDialog::update);
    update();
}

VideoExportDialog::~VideoExportDialog() = default;

RenderSettings VideoExportDialog::settings() const
{
    RenderSettings s = form_->settings(model_);
    s.look.depth = 8;  // what a video holds
    if (fit_->isChecked()) {
        s.request.fit = true;
        s.request.view.reset();
    }
    return s;
}

VideoSettings VideoExportDialog::video() const
{
    VideoSettings v;
    v.seconds = seconds_->value();
    v.fps = fps_->value();
    v.title = title_->isChecked();
    if (flyTo_->isChecked())
        v.motion.zoomTo = View{toX_->value(), toY_->value(), toZoom_->value()};
    for (size_t k = 0; k < slides_.size(); ++k)
        if (slides_[k].on->isChecked())
            v.motion.morphs.push_back(
                {model_.figure().parameters[k].label, slides_[k].from->value(), slides_[k].to->value()});
    v.motion.turntable = turntable_->isChecked() && model_.settings().request.camera && !v.motion.zoomTo;
    v.motion.ease = ease_->isChecked() && v.motion.moving();
    v.motion.fitFrames = fit_->isChecked() && (!v.motion.morphs.empty() || v.motion.turntable);
    return v;
}

QString VideoExportDialog::path() const { return form_->path(); }

render::VideoJob VideoExportDialog::job() const
{
    return {.settings = settings(), .video = video(), .path = path().toStdString()};
}

std::vector<std::string> VideoExportDialog::arguments() const { return argumentsOf(job()); }

void VideoExportDialog::update()
{
    // A flight ends at a view of its own; framing to the orbit is the other
    // way, and a turntable stays in one view.
    const bool turning = video().motion.turntable;
    fit_->setEnabled(!flyTo_->isChecked());
    flyTo_->setEnabled(!fit_->isChecked() && !turning);
    turntable_->setEnabled(model_.settings().request.camera.has_value() && !flyTo_->isChecked());
    for (const Slide& slide : slides_) {
        slide.from->setEnabled(slide.on->isChecked());
        slide.to->setEnabled(slide.on->isChecked());
    }
    const VideoSettings v = video();
    ease_->setEnabled(v.motion.moving());
    frames_->setText(QString("%1 frames").arg(v.frames()));
    form_->showCommand(arguments());
}

}  // namespace quillon::studio
