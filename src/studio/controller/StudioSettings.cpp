#include "studio/controller/StudioSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantList>

#include "render/cli/Options.h"
#include "render/kinds/OrbitColouring.h"

namespace quillon::studio {

using namespace render;

QByteArray StudioSettings::geometry() const { return QSettings().value("geometry").toByteArray(); }

QByteArray StudioSettings::windowState() const { return QSettings().value("windowState").toByteArray(); }

void StudioSettings::setWindow(const QByteArray& geometry, const QByteArray& state)
{
    QSettings settings;
    settings.setValue("geometry", geometry);
    settings.setValue("windowState", state);
}

QStringList StudioSettings::readModel(StudioModel& model) const
{
    QSettings settings;
    QStringList refused;
    if (const RenderFigure* figure = findFigure(settings.value("figure", "Henon").toString().toStdString()))
        model.setFigure(figure);
    const QVariantList values = settings.value("values").toList();
    for (int k = 0; k < values.size(); ++k)
        model.setValue(static_cast<size_t>(k), values[k].toDouble());
    model.setSeed(settings.value("seed", 1).toUInt());
    model.setStyle(settings.value("style").toString() == "classic" ? Style::Classic : Style::Density);
    // The tone first: it brings its own controls' defaults.
    model.setTone(settings.value("tone", "log").toString().toStdString());
    model.setPalette(settings.value("palette", "ember").toString().toStdString());
    model.setBackground(settings.value("background", "#000000").toString().toStdString());
    const QString colourName = settings.value("colourBy", "density").toString();
    if (const auto colour = orbitColourNamed(colourName.toStdString())) {
        try {
            model.setColour(*colour);
        } catch (const UsageError& e) {
            refused.push_back(QString("the colour by %1 (%2)").arg(colourName, QString::fromStdString(e.what())));
        }
    }
    const QVariantList stored = settings.value("controls").toList();
    if (stored.size() == 6) {
        const ToneControls c{stored[0].toDouble(), stored[1].toDouble(), stored[2].toDouble(),
                             stored[3].toDouble(), stored[4].toDouble(), stored[5].toDouble()};
        try {
            c.check();
            model.setControls(c);
        } catch (const UsageError& e) {
            refused.push_back(QString("the tone's controls (%1)").arg(QString::fromStdString(e.what())));
        }
    }
    return refused;
}

void StudioSettings::writeModel(const StudioModel& model)
{
    QSettings settings;
    const RenderSettings& s = model.settings();
    settings.setValue("figure", QString::fromStdString(s.choice.figure->name));
    QVariantList values;
    for (const double v : s.choice.values)
        values.push_back(v);
    settings.setValue("values", values);
    settings.setValue("seed", s.seed);
    settings.setValue("style", s.style == Style::Classic ? "classic" : "density");
    settings.setValue("tone", QString::fromStdString(s.tone));
    settings.setValue("palette", QString::fromStdString(s.palette));
    settings.setValue("background", QString::fromStdString(s.background));
    settings.setValue("colourBy", QString(orbitColourName(s.colour)));
    settings.setValue("controls", QVariantList{s.controls.brightness, s.controls.gamma, s.controls.gammaThreshold,
                                               s.controls.vibrancy, s.controls.highlight, s.controls.exposure});
}

QStringList StudioSettings::recentFiles() const { return QSettings().value("recentFiles").toStringList(); }

void StudioSettings::addRecentFile(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value("recentFiles").toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue("recentFiles", recent.mid(0, kRecentFiles));
}

QString StudioSettings::exportFolder() const
{
    return QSettings().value("export/folder", QDir::homePath()).toString();
}

PictureExportFields StudioSettings::pictureExport() const
{
    QSettings stored;
    PictureExportFields f;
    f.preset = stored.value("export/preset", f.preset).toInt();
    f.width = stored.value("export/width", f.width).toInt();
    f.height = stored.value("export/height", f.height).toInt();
    f.points = stored.value("export/points", f.points).toDouble();
    f.supersampling = stored.value("export/aa", f.supersampling).toInt();
    f.quality = stored.value("export/quality", f.quality).toDouble();
    f.byQuality = stored.value("export/byQuality", f.byQuality).toBool();
    f.depth = stored.value("export/depth", f.depth).toInt();
    return f;
}

void StudioSettings::setPictureExport(const PictureExportFields& f, const QString& folder)
{
    QSettings stored;
    stored.setValue("export/folder", folder);
    stored.setValue("export/preset", f.preset);
    stored.setValue("export/width", f.width);
    stored.setValue("export/height", f.height);
    stored.setValue("export/points", f.points);
    stored.setValue("export/aa", f.supersampling);
    stored.setValue("export/quality", f.quality);
    stored.setValue("export/byQuality", f.byQuality);
    stored.setValue("export/depth", f.depth);
}

VideoExportFields StudioSettings::videoExport() const
{
    QSettings stored;
    VideoExportFields f;
    f.preset = stored.value("video/preset", f.preset).toInt();
    f.width = stored.value("video/width", f.width).toInt();
    f.height = stored.value("video/height", f.height).toInt();
    f.seconds = stored.value("video/seconds", f.seconds).toDouble();
    f.fps = stored.value("video/fps", f.fps).toDouble();
    f.points = stored.value("video/points", f.points).toDouble();
    f.supersampling = stored.value("video/aa", f.supersampling).toInt();
    f.title = stored.value("video/title", f.title).toBool();
    return f;
}

void StudioSettings::setVideoExport(const VideoExportFields& f, const QString& folder)
{
    QSettings stored;
    stored.setValue("export/folder", folder);
    stored.setValue("video/preset", f.preset);
    stored.setValue("video/width", f.width);
    stored.setValue("video/height", f.height);
    stored.setValue("video/seconds", f.seconds);
    stored.setValue("video/fps", f.fps);
    stored.setValue("video/points", f.points);
    stored.setValue("video/aa", f.supersampling);
    stored.setValue("video/title", f.title);
}

QString StudioSettings::keptFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/kept";
}

}  // namespace quillon::studio
