#include "studio/widgets/ExportForm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "render/jobs/Job.h"
#include "studio/controller/StudioSettings.h"
#include "studio/model/ExportFraming.h"
#include "studio/widgets/FramePreview.h"

namespace quillon::studio {

using namespace render;

QString exportPathOf(const StudioModel& model, const QString& extension)
{
    // The figure's name as a file's: "Lorenz Orbits (XZ)" is lorenz-orbits-xz.
    const QString figure = QString::fromStdString(model.figure().name)
                               .toLower()
                               .replace(QRegularExpression("[^a-z0-9]+"), "-")
                               .remove(QRegularExpression("^-|-$"));
    return StudioSettings().exportFolder() + "/" + figure + extension;
}

ExportForm::ExportForm(QDialog* dialog, std::vector<SizePreset> presets, const Sides& sides, const ShownView& shown)
    : form(new QFormLayout), dialog_(dialog), shown_(shown)
{
    // The view's own size leads, rounded down to the step (videos have even sides).
    const auto side = [&](int pixels) {
        return std::clamp(pixels - pixels % std::max(1, sides.step), sides.least, sides.most);
    };
    if (!shown_.size.isValid() || shown_.size.isEmpty())
        shown_.size = QSize(1024, 768);
    presets_.push_back({"Same as view", side(shown_.size.width()), side(shown_.size.height())});
    presets_.insert(presets_.end(), presets.begin(), presets.end());
    preset = new QComboBox;
    for (const SizePreset& p : presets_)
        preset->addItem(p.name);
    preset->addItem("Custom");
    width = new QSpinBox;
    height = new QSpinBox;
    for (QSpinBox* side : {width, height}) {
        side->setRange(sides.least, sides.most);
        side->setSingleStep(sides.step);
        side->setSuffix(" px");
        if (!sides.tip.isEmpty())
            side->setToolTip(sides.tip);
    }
    points = new QDoubleSpinBox;
    points->setRange(0.01, 1e6);
    points->setDecimals(2);
    points->setSuffix(" M points");
    supersampling = new QSpinBox;
    supersampling->setRange(1, 4);
    supersampling->setToolTip("Samples a side counted for each pixel");
    file = new QLineEdit;
    // Named, so that tests and accessibility tools find them.
    frame_ = new FramePreview(shown_.picture);
    frameWords_ = new QLabel;
    frameWords_->setWordWrap(true);
    frame_->setObjectName("exportFrame");
    frameWords_->setObjectName("exportFrameWords");
    preset->setObjectName("preset");
    width->setObjectName("width");
    height->setObjectName("height");
    points->setObjectName("points");
    supersampling->setObjectName("supersampling");
    file->setObjectName("path");
}

void ExportForm::addSizeRows()
{
    auto* size = new QHBoxLayout;
    size->addWidget(width);
    size->addWidget(height);
    form->addRow("Size", preset);
    form->addRow("", size);
    // The drawing with its words beside it: one low row, for small screens.
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(frame_);
    frameRow->addWidget(frameWords_, 1);
    form->addRow("Frame", frameRow);
    for (QSpinBox* sideBox : {width, height})
        QObject::connect(sideBox, &QSpinBox::valueChanged, dialog_, [this] { showFrame(); });
    showFrame();
}

void ExportForm::showFrame()
{
    const render::Framing view = framingOfSize(shown_.size.width(), shown_.size.height());
    const render::Framing exported = framingOfSize(width->value(), height->value());
    // The choice matters only for a plane's origin, which the shares do not use.
    const FrameInside inside = exportFrame(render::chooseFigure("Henon", {}), render::View{}, view, exported).shown;
    frame_->setFrame(width->value(), height->value(), inside);
    const bool whole = inside.width > 0.999 && inside.height > 0.999;
    frameWords_->setText(whole ? QString("The export shows the view as it is.")
                               : QString("The export shows the whole view (the dashed frame) and adds picture %1.")
                                     .arg(inside.width < 0.999 ? "left and right" : "above and below"));
}

void ExportForm::finish(const QString& title, const QString& filter, const QStringList& extensions)
{
    auto* browse = new QPushButton("Choose…");
    auto* row = new QHBoxLayout;
    row->addWidget(file);
    row->addWidget(browse);
    QObject::connect(browse, &QPushButton::clicked, file, [this, title, filter, extensions] {
        const QString chosen = QFileDialog::getSaveFileName(dialog_, title, file->text(), filter);
        if (chosen.isEmpty())
            return;
        const bool known = std::any_of(extensions.begin(), extensions.end(), [&](const QString& e) {
            return chosen.endsWith(e, Qt::CaseInsensitive);
        });
        file->setText(known ? chosen : chosen + extensions.value(0));
    });
    form->addRow("File", row);

    command_ = new QPlainTextEdit;
    command_->setReadOnly(true);
    command_->setMinimumWidth(560);
    command_->setMaximumHeight(110);
    command_->setObjectName("command");
    auto* copy = new QPushButton("Copy Command");
    copy->setObjectName("copyCommand");
    copy->setToolTip("Put the command on the clipboard");
    QObject::connect(copy, &QPushButton::clicked, command_,
                     [this] { QApplication::clipboard()->setText(command_->toPlainText()); });
    form->addRow("The same from a terminal", command_);
    form->addRow("", copy);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText("Export");
    // The fields scroll where the screen is lower than they are tall; the
    // buttons stay in sight.
    auto* body = new QWidget;
    body->setLayout(form);
    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int room = body->sizeHint().height();
    if (const QScreen* screen = dialog_->screen())
        room = std::min(room, screen->availableGeometry().height() - 2 * buttons_->sizeHint().height() - 40);
    scroll->setMinimumHeight(std::max(room, 120));
    scroll->setMinimumWidth(body->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    auto* layout = new QVBoxLayout(dialog_);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons_);
}

void ExportForm::show(int presetIndex, int w, int h, double millions, int aa, const QString& path)
{
    file->setText(path);
    preset->setCurrentIndex(presetIndex);
    width->setValue(w);
    height->setValue(h);
    points->setValue(millions);
    supersampling->setValue(aa);
}

void ExportForm::presetChosen()
{
    const int k = preset->currentIndex();
    const bool custom = k >= static_cast<int>(presets_.size());
    width->setEnabled(custom);
    height->setEnabled(custom);
    if (!custom) {
        width->setValue(presets_[static_cast<size_t>(k)].width);
        height->setValue(presets_[static_cast<size_t>(k)].height);
    }
    if (changed_)
        changed_();
}

void ExportForm::follow(const std::function<void()>& changed, const std::function<void()>& keep)
{
    presetChosen();
    changed_ = changed;
    QObject::connect(preset, &QComboBox::currentIndexChanged, dialog_, [this] { presetChosen(); });
    for (QSpinBox* spin : {width, height, supersampling})
        QObject::connect(spin, &QSpinBox::valueChanged, dialog_, changed);
    QObject::connect(points, &QDoubleSpinBox::valueChanged, dialog_, changed);
    QObject::connect(file, &QLineEdit::textChanged, dialog_, changed);
    QObject::connect(buttons_, &QDialogButtonBox::rejected, dialog_, &QDialog::reject);
    QObject::connect(buttons_, &QDialogButtonBox::accepted, dialog_, [this, keep] {
        keep();
        dialog_->accept();
    });
}

RenderSettings ExportForm::settings(const StudioModel& model) const
{
    return exportSettings(model, framingOfSize(shown_.size.width(), shown_.size.height()),
                          framingOfSize(width->value(), height->value()),
                          static_cast<uint64_t>(std::llround(points->value() * 1e6)), supersampling->value());
}

QString ExportForm::path() const { return file->text().trimmed(); }

void ExportForm::showCommand(const std::vector<std::string>& arguments)
{
    command_->setPlainText(QString::fromStdString(commandLineText(arguments)));
}

}  // namespace quillon::studio
