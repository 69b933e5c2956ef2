#include "studio/widgets/LookPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

#include <cmath>

#include "render/kinds/OrbitColouring.h"
#include "render/look/ColourSpace.h"
#include "render/look/Palette.h"
#include "studio/controller/StudioController.h"

namespace quillon::studio {

using namespace render;

namespace {

// A tone control's slider steps across its range.
constexpr int kControlSteps = 200;
const QSize kSwatch(72, 14);
constexpr int kControlWidth = 84;

// A control whose range spans many powers (brightness, gamma) slides by its
// logarithm, so that the usual values are not crowded at one end.
bool slidesByPowers(const ToneControlRow& row) { return row.low > 0 && row.high / row.low >= 50; }

double alongSlider(const ToneControlRow& row, double value)
{
    if (slidesByPowers(row))
        return std::log(std::max(value, row.low) / row.low) / std::log(row.high / row.low);
    return (value - row.low) / (row.high - row.low);
}

double valueAlong(const ToneControlRow& row, double along)
{
    if (slidesByPowers(row))
        return row.low * std::pow(row.high / row.low, along);
    return row.low + (row.high - row.low) * along;
}

}  // namespace

QIcon LookPanel::swatch(const std::string& name, QSize size)
{
    const std::optional<Palette> palette = Palette::named(name);
    if (!palette)
        return {};
    QImage strip(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        const LinearRgb c = palette->at(size.width() > 1 ? x / (size.width() - 1.0) : 0);
        const auto byte = [](double linear) {
            return static_cast<int>(std::lround(std::clamp(linearToSrgb(linear), 0.0, 1.0) * 255));
        };
        const QRgb rgb = qRgb(byte(c.r), byte(c.g), byte(c.b));
        for (int y = 0; y < size.height(); ++y)
            strip.setPixel(x, y, rgb);
    }
    return QIcon(QPixmap::fromImage(strip));
}

LookPanel::LookPanel(StudioController* controller, QWidget* parent)
    : QGroupBox("Look", parent), controller_(controller)
{
    auto* form = new QFormLayout(this);
    // On a small screen a field goes under its label rather than widen the panel.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    style_ = new QComboBox;
    style_->addItem("Density", "density");
    style_->addItem("Classic", "classic");
    palette_ = new QComboBox;
    palette_->setIconSize(kSwatch);
    for (const std::string& name : Palette::names()) {
        palette_->addItem(swatch(name, kSwatch), QString::fromStdString(name), QString::fromStdString(name));
        palette_->setItemData(palette_->count() - 1, QString::fromStdString(Palette::named(name)->description()),
                              Qt::ToolTipRole);
    }
    tone_ = new QComboBox;
    tone_->addItem("Log", "log");
    tone_->addItem("Equalised", "eq");
    tone_->addItem("Flame", "flame");
    colourBy_ = new QComboBox;
    for (const std::string& name : orbitColourNames())
        colourBy_->addItem(QString::fromStdString(name), QString::fromStdString(name));
    background_ = new QLineEdit;
    background_->setToolTip("#rrggbb or a colour's name");
    style_->setObjectName("style");
    palette_->setObjectName("palette");
    tone_->setObjectName("tone");
    colourBy_->setObjectName("colourBy");
    form->addRow("Style", style_);
    form->addRow("Palette", palette_);
    form->addRow("Tone", tone_);
    form->addRow("Colour by", colourBy_);
    form->addRow("Background", background_);

    // What depth does, for a figure seen through a camera.
    depthCue_ = new QComboBox;
    depthCue_->addItem("None", QVariant::fromValue(static_cast<int>(DepthCue::None)));
    depthCue_->addItem("Fog", QVariant::fromValue(static_cast<int>(DepthCue::Fog)));
    depthCue_->addItem("Colour by depth", QVariant::fromValue(static_cast<int>(DepthCue::Colour)));
    depthCue_->setObjectName("depthCue");
    depthCue_->setToolTip("Far points fade into the background, or take the palette by their depth");
    solid_ = new QCheckBox("Solid");
    solid_->setObjectName("solid");
    solid_->setToolTip("Shade the figure's nearest points as a lit surface");
    const auto lightBox = [](double low, double high, const char* name, const char* tip) {
        auto* box = new QDoubleSpinBox;
        box->setRange(low, high);
        box->setDecimals(0);
        box->setSingleStep(5);
        box->setSuffix("°");
        box->setKeyboardTracking(false);
        box->setObjectName(name);
        box->setToolTip(tip);
        return box;
    };
    lightYaw_ = lightBox(-180, 180, "lightYaw", "Where the light comes from: degrees left (-) or right (+)");
    lightYaw_->setWrapping(true);
    lightPitch_ = lightBox(-90, 90, "lightPitch", "Where the light comes from: degrees below (-) or above (+)");
    auto* light = new QHBoxLayout;
    light->setContentsMargins(0, 0, 0, 0);
    light->addWidget(lightYaw_);
    light->addWidget(lightPitch_);
    form->addRow("Depth cue", depthCue_);
    form->addRow("", solid_);
    form->addRow("Light", light);

    for (const ToneControlRow& row : toneControlRows()) {
        auto* spin = new QDoubleSpinBox;
        spin->setRange(row.low, row.high);
        spin->setDecimals(3);
        spin->setSingleStep(row.step);
        spin->setToolTip(row.help);
        spin->setFixedWidth(kControlWidth);  // the sliders line up
        spin->setObjectName(QString("tone-") + row.key);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, kControlSteps);
        slider->setToolTip(row.help);
        slider->setMinimumWidth(40);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(slider, 1);
        line->addWidget(spin);
        form->addRow(row.label, line);
        controls_.push_back(spin);
        controlSliders_.push_back(slider);
        // Edits have the controller as their context: a field's signal that
        // comes once the controller is gone (as the window goes) reaches nothing.
        connect(spin, &QDoubleSpinBox::valueChanged, controller_, [this] { controlsEdited(); });
        // The slider sets the field, which tells the controller.
        connect(slider, &QSlider::valueChanged, controller_, [this, spin, &row](int step) {
            if (!syncing_)
                spin->setValue(valueAlong(row, static_cast<double>(step) / kControlSteps));
        });
    }

    budget_ = new QDoubleSpinBox;
    budget_->setRange(0.1, 100000);
    budget_->setDecimals(1);
    budget_->setSuffix(" M points");
    budget_->setValue(kPreviewPoints / 1e6);
    budget_->setToolTip("The preview counts at least these points, then on to the quality");
    quality_ = new QDoubleSpinBox;
    quality_->setRange(kLowestQuality, kHighestQuality);
    quality_->setDecimals(0);
    quality_->setSuffix(" hits per lit pixel");
    quality_->setValue(kDefaultQuality);
    quality_->setToolTip("The preview counts on until the lit pixels of the view have this many hits on average");
    keepGoing_ = new QCheckBox("Keep going");
    keepGoing_->setToolTip("Count on past the quality until something changes");
    auto* stop = new QPushButton("Stop");
    stop->setToolTip("Stop counting now (Esc)");
    auto* counting = new QHBoxLayout;
    counting->addWidget(keepGoing_);
    counting->addWidget(stop);
    form->addRow("Budget", budget_);
    form->addRow("Quality", quality_);
    form->addRow("", counting);

    connect(style_, &QComboBox::currentIndexChanged, controller_, [this] {
        if (!syncing_)
            controller_->setStyle(style_->currentData().toString() == "classic" ? Style::Classic : Style::Density);
    });
    connect(palette_, &QComboBox::currentIndexChanged, controller_, [this] {
        if (!syncing_)
            controller_->setPalette(palette_->currentData().toString().toStdString());
    });
    connect(tone_, &QComboBox::currentIndexChanged, controller_, [this] {
        if (!syncing_)
            controller_->setTone(tone_->currentData().toString().toStdString());
    });
    connect(colourBy_, &QComboBox::currentIndexChanged, controller_, [this] {
        if (!syncing_)
            controller_->setColour(colourBy_->currentData().toString());
    });
    connect(background_, &QLineEdit::editingFinished, controller_,
            [this] { controller_->setBackground(background_->text()); });
    connect(depthCue_, &QComboBox::currentIndexChanged, controller_, [this] {
        if (!syncing_)
            controller_->setDepthCue(static_cast<DepthCue>(depthCue_->currentData().toInt()));
    });
    connect(solid_, &QCheckBox::toggled, controller_, [this](bool on) {
        if (!syncing_)
            controller_->setSolid(on);
    });
    for (QDoubleSpinBox* box : {lightYaw_, lightPitch_})
        connect(box, &QDoubleSpinBox::valueChanged, controller_, [this] {
            if (!syncing_)
                controller_->setLight({.yaw = lightYaw_->value(), .pitch = lightPitch_->value()});
        });
    connect(budget_, &QDoubleSpinBox::valueChanged, controller_, [this] { controller_->setBudget(budget()); });
    connect(keepGoing_, &QCheckBox::toggled, controller_, &StudioController::setKeepGoing);
    connect(quality_, &QDoubleSpinBox::valueChanged, controller_, [this](double quality) {
        if (!syncing_)
            controller_->setQuality(quality);
    });
    connect(stop, &QPushButton::clicked, controller_, &StudioController::stopPreview);
    connect(controller_, &StudioController::modelChanged, this, &LookPanel::sync);
    connect(controller_, &StudioController::lookChanged, this, &LookPanel::sync);
    // A first turn gives the figure a camera, and the depth looks with it.
    connect(controller_, &StudioController::cameraChanged, this, &LookPanel::sync);
}

uint64_t LookPanel::budget() const { return static_cast<uint64_t>(budget_->value() * 1e6); }

void LookPanel::controlsEdited()
{
    if (syncing_)
        return;
    ToneControls c;
    for (size_t k = 0; k < controls_.size(); ++k)
        c.*toneControlRows()[k].member = controls_[k]->value();
    syncSliders();
    controller_->setControls(c);
}

void LookPanel::sync()
{
    syncing_ = true;
    const RenderSettings& s = controller_->model().settings();
    style_->setCurrentIndex(style_->findData(s.request.style == Style::Classic ? "classic" : "density"));
    // A figure drawn as a density picture only (a typed one) offers no other style.
    if (auto* items = qobject_cast<QStandardItemModel*>(style_->model()))
        if (QStandardItem* classic = items->item(style_->findData("classic")))
            classic->setEnabled(s.request.choice.figure->can(Ability::Classic));
    const QString palette = QString::fromStdString(s.look.palette.name());
    if (palette_->findData(palette) < 0)
        palette_->addItem(QFileInfo(palette).fileName(), palette);
    palette_->setCurrentIndex(palette_->findData(palette));
    tone_->setCurrentIndex(tone_->findData(QString(toneCurveName(s.look.tone))));
    colourBy_->setCurrentIndex(colourBy_->findData(QString(orbitColourName(s.look.colour))));
    background_->setText(QString::fromStdString(s.look.background.text()));
    quality_->setValue(controller_->quality());
    for (size_t k = 0; k < controls_.size(); ++k)
        controls_[k]->setValue(s.look.controls.*toneControlRows()[k].member);
    syncSliders();
    const bool density = s.request.style == Style::Density;
    for (QWidget* w : std::initializer_list<QWidget*>{palette_, tone_, colourBy_})
        w->setEnabled(density);
    for (QDoubleSpinBox* c : controls_)
        c->setEnabled(density);
    for (QSlider* slider : controlSliders_)
        slider->setEnabled(density);
    // The depth looks are for a figure seen through a camera; colour by depth
    // takes the palette, which a colour by the orbit takes too.
    const bool camera = s.request.camera.has_value();
    depthCue_->setCurrentIndex(depthCue_->findData(static_cast<int>(s.look.depthCue)));
    solid_->setChecked(s.look.solid);
    lightYaw_->setValue(s.look.light.yaw);
    lightPitch_->setValue(s.look.light.pitch);
    depthCue_->setEnabled(camera);
    solid_->setEnabled(camera);
    lightYaw_->setEnabled(camera && s.look.solid);
    lightPitch_->setEnabled(camera && s.look.solid);
    if (auto* items = qobject_cast<QStandardItemModel*>(depthCue_->model()))
        if (QStandardItem* byDepth = items->item(depthCue_->findData(static_cast<int>(DepthCue::Colour))))
            byDepth->setEnabled(s.look.colour == OrbitColour::None);
    const QString noCamera = camera ? QString() : "Turn the figure (right-drag on the preview) to see it in depth";
    for (QWidget* w : std::initializer_list<QWidget*>{depthCue_, solid_, lightYaw_, lightPitch_})
        w->setStatusTip(noCamera);
    syncing_ = false;
}

void LookPanel::syncSliders()
{
    const bool was = syncing_;
    syncing_ = true;
    for (size_t k = 0; k < controls_.size(); ++k) {
        const ToneControlRow& row = toneControlRows()[k];
        const double along = alongSlider(row, controls_[k]->value());
        controlSliders_[k]->setValue(static_cast<int>(std::lround(std::clamp(along, 0.0, 1.0) * kControlSteps)));
    }
    syncing_ = was;
}

}  // namespace quillon::studio
