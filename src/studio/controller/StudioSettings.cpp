/*
 * Reads and writes QStudio's lasting state through a fresh QSettings for every call, so nothing is
 * cached between calls. The model is stored as the picture-metadata keys that start with
 * kPictureKeyPrefix, under "model/" in place of that prefix, and its style under a separate key;
 * reading rebuilds the text chunks and parses them with settingsFrom. When no "model/" key exists,
 * the flat keys of an earlier version are read instead, and writeModel removes them once it writes
 * the new keys. The export dialogs' fields fall back, each on its own, to the defaults of their
 * structs.
 */
#include "studio/controller/StudioSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantList>

#include "render/record/OptionValues.h"
#include "render/record/SettingsText.h"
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

double StudioSettings::previewQuality() const
{
    bool ok = false;
    const double quality = QSettings().value("previewQuality", kDefaultQuality).toDouble(&ok);
    // A stored value that is not a number, or lies outside kLowestQuality..kHighestQuality, gives
    // kDefaultQuality.
    return ok && quality >= kLowestQuality && quality <= kHighestQuality ? quality : kDefaultQuality;
}

// Stored unchecked; previewQuality checks the range when the value is read back.
void StudioSettings::setPreviewQuality(double hitsPerLit) { QSettings().setValue("previewQuality", hitsPerLit); }

namespace {

// The model is kept as a density picture's text (every setting of the look is
// one then), its style beside it.
const QString kPicture = "model/";
// The model's own style sits outside the "model/" group, as the text always carries the density
// style.
const QString kStyle = "style";

// The figure of a first start: a flow whose density shows its sheets, framed whole as the studio starts.
const char* const kFirstFigure = "Lorenz Orbits (XZ)";

// Settings of an earlier version, one key each, read once (at a first
// start, none: the first figure at its defaults).
QStringList readEarlierModel(QSettings& settings, StudioModel& model)
{
    QStringList refused;
    // An unknown figure name leaves the model's figure as it is.
    if (const RenderFigure* figure = findFigure(settings.value("figure", kFirstFigure).toString().toStdString()))
        model.setFigure(figure);
    const QVariantList values = settings.value("values").toList();
    // Values are set by position, as many as were stored.
    for (int k = 0; k < values.size(); ++k)
        model.setValue(static_cast<size_t>(k), values[k].toDouble());
    model.setSeed(settings.value("seed", 1).toUInt());
    model.setStyle(settings.value("style").toString() == "classic" ? Style::Classic : Style::Density);
    // The tone first: it brings its own controls' defaults.
    model.setTone(settings.value("tone", "log").toString().toStdString());
    model.setPalette(settings.value("palette", "ember").toString().toStdString());
    model.setBackground(settings.value("background", "#000000").toString().toStdString());
    const QString colourName = settings.value("colourBy", "density").toString();
    // An unknown colour name is passed over in silence; a known one the model refuses becomes a
    // sentence of the list returned.
    if (const auto colour = orbitColourNamed(colourName.toStdString())) {
        try {
            model.setColour(*colour);
        } catch (const UsageError& e) {
            refused.push_back(QString("the colour by %1 (%2)").arg(colourName, QString::fromStdString(e.what())));
        }
    }
    const QVariantList stored = settings.value("controls").toList();
    // The controls are taken only if their count matches the rows of toneControlRows; each number
    // is written through the member pointer of its row.
    if (stored.size() == static_cast<int>(toneControlRows().size())) {
        ToneControls c;
        for (int k = 0; k < stored.size(); ++k)
            c.*toneControlRows()[static_cast<size_t>(k)].member = stored[k].toDouble();
        try {
            // The whole set is checked before it is applied, so a refused set leaves the model's
            // controls unchanged.
            c.check();
            model.setControls(c);
        } catch (const UsageError& e) {
            refused.push_back(QString("the tone's controls (%1)").arg(QString::fromStdString(e.what())));
        }
    }
    return refused;
}

}  // namespace

QStringList StudioSettings::readModel(StudioModel& model) const
{
    QSettings settings;
    TextChunks text;
    for (const QString& key : settings.allKeys())
        if (key.startsWith(kPicture))
            text.emplace_back(kPictureKeyPrefix + key.mid(kPicture.size()).toStdString(),
                              settings.value(key).toString().toStdString());
    // No "model/" key means a first start or an earlier version's keys.
    if (text.empty())
        return readEarlierModel(settings, model);
    try {
        RenderSettings kept = settingsFrom(text);
        kept.request.view.reset();  // a start frames the figure afresh
        kept.look.turnInRange = true;  // the studio always sees turns in their range
        model.setPicture(kept);
    } catch (const UsageError& e) {
        // Text that cannot be taken leaves the model and its style untouched and comes back as a
        // single sentence.
        return {QString::fromStdString(e.what())};
    }
    model.setStyle(settings.value(kStyle).toString() == "classic" ? Style::Classic : Style::Density);
    return {};
}

void StudioSettings::writeModel(const StudioModel& model)
{
    QSettings settings;
    RenderSettings kept = model.settings();
    const bool classic = kept.request.style == Style::Classic;
    // Written as density so every setting of the look is in the text; the real style goes under
    // kStyle.
    kept.request.style = Style::Density;
    // Removes the "model/" group with all its keys, so no key of an earlier figure outlives this
    // write.
    settings.remove("model");
    // An earlier version's keys, read once, are replaced by these.
    for (const char* earlier : {"figure", "values", "seed", "tone", "palette", "background", "colourBy", "controls"})
        settings.remove(earlier);
    for (const auto& [key, value] : metadataOf(kept, captionOf(kept.request.choice)))
        if (key.rfind(kPictureKeyPrefix, 0) == 0)
            settings.setValue(kPicture + QString::fromStdString(key.substr(std::string(kPictureKeyPrefix).size())),
                              QString::fromStdString(value));
    settings.setValue(kStyle, classic ? "classic" : "density");
}

QStringList StudioSettings::recentFiles() const { return QSettings().value("recentFiles").toStringList(); }

void StudioSettings::addRecentFile(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value("recentFiles").toStringList();
    // A path already present moves to the front instead of appearing twice, and the list is cut to
    // kRecentFiles, dropping the oldest.
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue("recentFiles", recent.mid(0, kRecentFiles));
}

QString StudioSettings::openFolder() const
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder counts only if it exists; a stored folder wins over either.
    const QString fallback = !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
    return QSettings().value("open/folder", fallback).toString();
}

void StudioSettings::setOpenFolder(const QString& folder) { QSettings().setValue("open/folder", folder); }

QString StudioSettings::exportFolder() const
{
    return QSettings().value("export/folder", QDir::homePath()).toString();
}

PictureExportFields StudioSettings::pictureExport() const
{
    QSettings stored;
    PictureExportFields f;
    // Each field falls back to its struct default when its key is absent.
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
    // The picture and video exports share "export/folder", so exportFolder gives the folder of
    // whichever ran last.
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
    // The same key as the picture export's folder.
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
    // keepPicture creates this folder before each keep.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/kept";
}

}  // namespace quillon::studio
