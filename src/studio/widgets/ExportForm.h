// What both export dialogs ask alike: the size (a preset or custom), the
// points, the supersampling and the file; then the quillon-render command
// that makes the same file, to copy, and the buttons.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "render/record/Settings.h"
#include "studio/model/StudioModel.h"

class QComboBox;
class QLabel;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace quillon::studio {

// A size a picture is often wanted at.
struct SizePreset {
    const char* name;
    int width, height;
};

// Where an export goes unless the user says otherwise: the folder of the
// last export, the figure's name as a file's, the extension (".png").
QString exportPathOf(const StudioModel& model, const QString& extension);

class FramePreview;

// What the preview shows as an export starts: its size in device pixels and
// its latest picture.
struct ShownView {
    QSize size;
    QImage picture;
};

// The fields of one dialog, made with the dialog as their parent.
class ExportForm {
public:
    struct Sides {
        int least, most, step;
        QString tip;
    };
    // The first size is "Same as view", the preview's own (rounded down to the
    // sides' step), then the presets and "Custom".
    ExportForm(QDialog* dialog, std::vector<SizePreset> presets, const Sides& sides, const ShownView& shown);

    // The size's rows (the preset, the sides, and the export's frame over the view).
    void addSizeRows();
    // The file's row, the command's rows, the buttons and the dialog's layout.
    void finish(const QString& title, const QString& filter, const QStringList& extensions);
    // The stored fields shown; a preset sets the sides, "Custom" frees them.
    void show(int preset, int width, int height, double points, int supersampling, const QString& path);
    // Tells of every edit of the fields; Export keeps what `keep` keeps and accepts.
    void follow(const std::function<void()>& changed, const std::function<void()>& keep);

    // The picture of the model at the size, points and supersampling asked:
    // all the view shows, and more around it where the shape differs.
    render::RenderSettings settings(const StudioModel& model) const;
    QString path() const;
    void showCommand(const std::vector<std::string>& arguments);

    QFormLayout* form = nullptr;
    QComboBox* preset = nullptr;
    QSpinBox* width = nullptr;
    QSpinBox* height = nullptr;
    QDoubleSpinBox* points = nullptr;  // millions
    QSpinBox* supersampling = nullptr;
    QLineEdit* file = nullptr;

private:
    void presetChosen();
    void showFrame();

    QDialog* dialog_;
    std::vector<SizePreset> presets_;
    ShownView shown_;
    FramePreview* frame_ = nullptr;
    QLabel* frameWords_ = nullptr;
    QPlainTextEdit* command_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::function<void()> changed_;
};

}  // namespace quillon::studio
