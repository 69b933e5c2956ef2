// What QUILLON Studio keeps between starts, in the application's settings:
// the window's place and docks, the figure with its look, the files opened
// last, and the export dialogs' fields as the user last left them. Nothing
// else reads or writes them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "render/engine/Render.h"
#include "render/video/Video.h"
#include "studio/model/PreviewQuality.h"
#include "studio/model/StudioModel.h"

namespace quillon::studio {

// Export Picture's fields, as last exported.
struct PictureExportFields {
    int preset = 0;
    int width = 1920, height = 1080;
    double points = render::kDensityPoints / 1e6;  // millions
    int supersampling = 1;
    double quality = 100;  // hits a lit pixel
    bool byQuality = false;
    int depth = 8;
};

// Export Video's fields, as last exported.
struct VideoExportFields {
    int preset = 0;
    int width = 1280, height = 720;
    double seconds = render::VideoSettings{}.seconds;
    double fps = render::VideoSettings{}.fps;
    double points = render::kDensityPoints / 1e6;  // millions
    int supersampling = 1;
    bool title = false;
};

class StudioSettings {
public:
    static constexpr int kRecentFiles = 10;

    QByteArray geometry() const;
    QByteArray windowState() const;
    void setWindow(const QByteArray& geometry, const QByteArray& state);

    // The figure, its parameters, the seed and the look kept, into the model
    // (a first start keeps its defaults). Returns what was kept but cannot be
    // taken, one sentence each.
    QStringList readModel(StudioModel& model) const;
    void writeModel(const StudioModel& model);

    // The newest first.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);

    // Where Open starts: the folder of the file last opened through it, else
    // the pictures folder (or home).
    QString openFolder() const;
    void setOpenFolder(const QString& folder);

    // The folder of the last export.
    QString exportFolder() const;
    PictureExportFields pictureExport() const;
    // Kept with the folder the picture went to.
    void setPictureExport(const PictureExportFields& fields, const QString& folder);
    VideoExportFields videoExport() const;
    void setVideoExport(const VideoExportFields& fields, const QString& folder);

    // The hits a lit pixel of the view the preview counts to (kept apart from
    // the model: it is how long to count, not what is drawn).
    double previewQuality() const;
    void setPreviewQuality(double hitsPerLit);

    // Where Keep puts its pictures.
    static QString keptFolder();
};

}  // namespace quillon::studio
