// The controller's edits, the preview, moving about and opening files; its
// work off the interface thread is in StudioJobs.cpp.
#include "studio/controller/StudioController.h"

#include <QTimer>

#include <algorithm>
#include <random>

#include "render/record/OptionValues.h"
#include "render/record/SettingsText.h"
#include "render/kinds/OrbitColouring.h"
#include "studio/model/FigureFile.h"
#include "studio/model/OpenedFile.h"

namespace quillon::studio {

using namespace render;

namespace {

QString millions(double points)
{
    if (points >= 1e9)
        return QString::number(points / 1e9, 'f', 2) + " G";
    if (points >= 1e6)
        return QString::number(points / 1e6, 'f', 1) + " M";
    if (points >= 1e3)
        return QString::number(points / 1e3, 'f', 0) + " k";
    return QString::number(points, 'f', 0) + " ";
}

}  // namespace

StudioController::StudioController(QObject* parent) : QObject(parent)
{
    worker_ = new PreviewWorker(this);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &StudioController::placeSettled);
    progress_ = new QTimer(this);
    progress_->setInterval(kProgressMs);
    connect(progress_, &QTimer::timeout, this, &StudioController::tellProgress);
    connect(worker_, &PreviewWorker::frameReady, this, &StudioController::showFrame);
    // The figure's middle, found once by the preview's count: every turn of
    // the figure turns about it from then on.
    connect(worker_, &PreviewWorker::pivotFound, this,
            [this](const Place& place, const render::Pivot& pivot) { model_.takePivot(place, pivot); });
    connect(worker_, &PreviewWorker::failed, this, [this](const QString& message, quint64) {
        failure_ = message;
        showStatus();
    });
}

StudioController::~StudioController()
{
    // The jobs end before the members they report to; their results, queued
    // to this object, are dropped with it.
    jobs_.shutDown();
    delete worker_;
}

void StudioController::start()
{
    const QStringList refused = settings_.readModel(model_);
    quality_ = settings_.previewQuality();
    worker_->setQuality(quality_);
    emit modelChanged();
    if (!refused.isEmpty())
        emit message("Not taken from the last start: " + refused.join("; "), 10000);
    history_.record(model_.place());
    tellHistory();
    restartPreview();
    // The first picture is the figure framed whole, at the preview's shape
    // once the window is shown; the statistics follow the fit.
    QTimer::singleShot(0, this, [this] { fit(false); });
}

void StudioController::setFigure(const RenderFigure* figure)
{
    apply(model_.setFigure(figure));
    emit modelChanged();
    // A typed figure may bring its own look.
    emit lookChanged();
}

void StudioController::setTypedFigure(const RenderFigure* figure, const std::string& text, bool edit)
{
    if (!figure)
        return;
    typedTexts_[figure] = text;
    // The figure shown, typed again the same, stays as it is.
    if (figure == &model_.figure())
        return;
    apply(edit ? model_.setFigureKeepingValues(figure) : model_.setFigure(figure));
    emit modelChanged();
    emit lookChanged();
}

std::optional<std::string> StudioController::typedText(const RenderFigure& figure) const
{
    if (const auto typed = typedTexts_.find(&figure); typed != typedTexts_.end())
        return typed->second;
    return figureFileText(figure);
}

void StudioController::setValue(size_t parameter, double value)
{
    apply(model_.setValue(parameter, value));
    emit modelChanged();
}

void StudioController::setSeed(uint32_t seed) { apply(model_.setSeed(seed)); }

void StudioController::setDefaults()
{
    apply(model_.setDefaults());
    emit modelChanged();
}

void StudioController::setRandom()
{
    if (!model_.figure().can(Ability::RandomDraw))
        return;
    // A figure that cannot be followed along an orbit cannot be judged either.
    if (model_.figure().cannot(Ability::Orbit)) {
        std::random_device device;
        apply(model_.setRandom(device() & 0xFFFFFF));
        emit modelChanged();
        return;
    }
    if (searching_)
        stopSearch();
    lookFor(true);
}

void StudioController::setStyle(Style style)
{
    apply(model_.setStyle(style));
    // The look's controls are for density only: they follow the style.
    emit lookChanged();
}

void StudioController::setPalette(const std::string& palette) { apply(model_.setPalette(palette)); }

void StudioController::setTone(const std::string& tone)
{
    apply(model_.setTone(tone));
    emit lookChanged();
}

void StudioController::setColour(const QString& name)
{
    try {
        apply(model_.setColour(*orbitColourNamed(name.toStdString())));
        emit lookChanged();  // an angle may have brought a palette that goes round
    } catch (const UsageError& e) {
        emit failed("Colour by", QString::fromStdString(e.what()));
        emit lookChanged();
    }
}

void StudioController::setBackground(const QString& text)
{
    const std::string colour = text.trimmed().toStdString();
    if (!parseColour(colour)) {
        emit failed("Background",
                    "\"" + text + "\" is no colour: give #rrggbb or a name such as black, white or navy.");
        emit lookChanged();
        return;
    }
    apply(model_.setBackground(colour));
}

void StudioController::setControls(const ToneControls& controls) { apply(model_.setControls(controls)); }

void StudioController::setBudget(uint64_t points)
{
    budget_ = points;
    // The budget is the least the preview counts: a count already past it
    // stands, one short of it counts on.
    if (lastFrame_.generation == worker_->generation() && failure_.isEmpty() &&
        model_.settings().request.style == Style::Density)
        worker_->countOn(points, keepGoing_);
    else
        restartPreview();
}

void StudioController::setKeepGoing(bool on)
{
    keepGoing_ = on;
    worker_->setKeepGoing(on);
    if (on && model_.settings().request.style == Style::Density)
        worker_->countOn(std::max(lastFrame_.points, budget_), true);
}

void StudioController::setQuality(double hitsPerLit)
{
    quality_ = hitsPerLit;
    settings_.setPreviewQuality(hitsPerLit);
    worker_->setQuality(hitsPerLit);
    // A count that has ended looks at its goal again, and goes on if it is
    // now short of it.
    if (lastFrame_.done && lastFrame_.generation == worker_->generation() && failure_.isEmpty() &&
        model_.settings().request.style == Style::Density)
        worker_->countOn(std::max(lastFrame_.points, budget_), keepGoing_);
}

void StudioController::stopPreview() { worker_->stop(); }

void StudioController::turnBy(double yaw, double pitch) { applyTurn(model_.turnBy(yaw, pitch)); }

void StudioController::turnByDrag(double dx, double dy)
{
    try {
        const auto [yaw, pitch] = turnOfDrag(shownNow().plane, dx, dy);
        turnBy(yaw, pitch);
    } catch (const UsageError& e) {
        emit message(QString::fromStdString(e.what()), 4000);
    }
}

void StudioController::setCamera(const std::optional<Camera>& camera)
{
    try {
        applyTurn(model_.setCamera(camera));
    } catch (const UsageError& e) {
        emit failed("Camera", QString::fromStdString(e.what()));
        emit cameraChanged();
    }
}

void StudioController::applyTurn(Change change)
{
    if (change == Change::None)
        return;
    apply(change);
    standingGeneration_ = worker_->generation();
    emit cameraChanged();
}

void StudioController::setDepthCue(DepthCue cue)
{
    try {
        apply(model_.setDepthCue(cue));
    } catch (const UsageError& e) {
        emit failed("Depth cue", QString::fromStdString(e.what()));
    }
    emit lookChanged();
}

void StudioController::setSolid(bool solid)
{
    apply(model_.setSolid(solid));
    emit lookChanged();
}

void StudioController::setLight(const LightDirection& light) { apply(model_.setLight(light)); }

void StudioController::apply(Change change)
{
    switch (change) {
    case Change::None: return;
    case Change::Retone:
        writeSettings();
        // A classic picture keeps no counts to colour again: it is drawn again.
        if (model_.settings().request.style == Style::Classic)
            restartPreview();
        else
            worker_->retone(previewSettings());
        return;
    case Change::Recount:
        restartPreview();
        settle_->start();
        return;
    }
}

void StudioController::writeSettings()
{
    settings_.writeModel(model_);
    emit settingsWritten();
}

void StudioController::placeSettled()
{
    history_.record(model_.place());
    tellHistory();
    askStats();
    // Kept as it settles, so that the next start finds it even after a crash.
    writeSettings();
}

void StudioController::tellHistory() { emit historyChanged(history_.canGoBack(), history_.canGoForward()); }

RenderSettings StudioController::previewSettings() const
{
    const QSize size = previewSize_();
    RenderSettings s = model_.pictureSettings(framingOfSize(size.width(), size.height()), budget_, 1);
    s.run.threads = coreCount();
    return s;
}

ViewOnScreen StudioController::shownNow() const
{
    const RenderSettings s = previewSettings();
    return {planeOf(s.request.choice, s.request.framing), s.request.framing, model_.viewAt(s.request.framing)};
}

void StudioController::restartPreview()
{
    const RenderSettings s = previewSettings();
    failure_.clear();
    try {
        checkSettings(s);
        countingView_ = shownNow();
    } catch (const UsageError& e) {
        failure_ = QString::fromStdString(e.what());
        showStatus();
        return;
    }
    emit shownChanged(countingView_);
    worker_->recount(s, s.request.points, keepGoing_);
}

void StudioController::showFrame(const PreviewFrame& frame)
{
    lastFrame_ = frame;
    const double quality = frame.quality().hitsPerLit();
    const bool replaces = frame.generation == standingGeneration_ ||
                          replacesShown(frame.quality(), frame.seconds, frame.done, standingQuality_, quality_);
    if (replaces) {
        standingGeneration_ = frame.generation;
        standingQuality_ = quality;
    }
    emit frameReady(frame.image, countingView_, replaces);
    showStatus();
}

void StudioController::showStatus()
{
    if (!failure_.isEmpty()) {
        emit previewStatus(QString::fromStdString(model_.figure().name) + " · cannot draw: " + failure_);
        return;
    }
    const PreviewFrame& f = lastFrame_;
    // Which figure is shown first: a typed one says where it came from.
    const RenderFigure& figure = model_.figure();
    QString text = QString::fromStdString(figure.name);
    if (figure.kindOf().definition())
        text += figure.menu == "Library" ? " (library)" : " (typed)";
    text += " · " + millions(static_cast<double>(f.points)) + "points";
    if (f.seconds > 0 && f.points > f.from)
        text += " · " + millions(static_cast<double>(f.points - f.from) / f.seconds) + "points/s";
    // Counts tell the hits inside the view; a classic picture only its points.
    if (f.litPixels > 0)
        text += " · " +
                QString::number(f.inside > 0 ? f.quality().hitsPerLit() : static_cast<double>(f.points) / f.litPixels,
                                'f', 1) +
                " hits per lit pixel";
    else if (f.points > 0 && model_.settings().request.style == Style::Density)
        text += " · nothing in view";
    text += f.stopped ? " · stopped" : f.done ? " · done" : " · counting";
    emit previewStatus(text);
}

void StudioController::moveView(const std::function<View(const ViewOnScreen&)>& move)
{
    // A figure whose parameters give it no plane (a diagram's start that is
    // none of its four) cannot be moved about; the status line says why.
    try {
        setView(move(shownNow()));
    } catch (const UsageError& e) {
        emit message(QString::fromStdString(e.what()), 4000);
    }
}

void StudioController::setView(const std::optional<View>& view)
{
    if (view) {
        try {
            const RenderSettings s = previewSettings();
            checkView(*view, planeOf(s.request.choice, s.request.framing), s.request.framing);
        } catch (const UsageError& e) {
            emit message(QString::fromStdString(e.what()), 4000);
            return;
        }
    }
    apply(model_.setView(view));
}

void StudioController::goBack()
{
    if (const auto place = history_.back()) {
        apply(model_.setPlace(*place));
        emit modelChanged();
    }
    tellHistory();
}

void StudioController::goForward()
{
    if (const auto place = history_.forward()) {
        apply(model_.setPlace(*place));
        emit modelChanged();
    }
    tellHistory();
}

bool StudioController::openPath(const QString& path, const CaptionChooser& choose)
{
    OpenedFile opened;
    try {
        opened = readOpenedFile(path.toStdString());
    } catch (const UsageError& e) {
        emit failed("Open", QString::fromStdString(e.what()));
        return false;
    }
    if (opened.kind == FileKind::Captions) {
        // A caption file: one of its captions, the last kept by default.
        QStringList captions;
        for (const std::string& caption : opened.captions)
            captions.push_back(QString::fromStdString(caption));
        QString chosen = captions.back();
        if (captions.size() > 1 && choose) {
            const std::optional<QString> picked = choose(path, captions);
            if (!picked)
                return false;
            chosen = *picked;
        }
        if (!openCaption(chosen))
            return false;
    } else if (opened.kind == FileKind::Figure) {
        typedTexts_[opened.figure] = opened.figureText;
        apply(model_.setFigure(opened.figure));
        emit lookChanged();
    } else if (opened.counts) {
        showStoredCounts(opened.counts);
    } else {
        apply(model_.setPicture(opened.settings));
    }
    emit modelChanged();
    settings_.addRecentFile(path);
    return true;
}

void StudioController::showStoredCounts(const std::shared_ptr<const StoredCounts>& stored)
{
    // The counts as they are, at their own framing, until the figure, the view
    // or the window's size changes.
    model_.setPicture(stored->settings);
    RenderSettings counted = stored->settings;
    counted.run.threads = coreCount();
    failure_.clear();
    countingView_ = {planeOf(counted.request.choice, counted.request.framing), counted.request.framing, model_.viewAt(counted.request.framing)};
    emit shownChanged(shownNow());
    worker_->adoptCounts(stored, counted);
    writeSettings();
    settle_->start();
}

bool StudioController::openCaption(const QString& caption)
{
    try {
        const FigureChoice choice = parseCaption(caption.trimmed().toStdString());
        RenderSettings picture = model_.settings();
        picture.request.choice = choice;
        picture.request.view.reset();
        apply(model_.setPicture(picture));
    } catch (const UsageError& e) {
        emit failed("Caption", QString("\"%1\" is not a caption QUILLON wrote: %2")
                                   .arg(caption.trimmed(), QString::fromStdString(e.what())));
        return false;
    }
    emit modelChanged();
    return true;
}

void StudioController::pasteCaption(const QString& clipboardText)
{
    if (clipboardText.trimmed().isEmpty()) {
        emit failed("Paste Caption", "The clipboard holds no text. Copy a caption such as one from ss_save.txt.");
        return;
    }
    openCaption(clipboardText.split('\n', Qt::SkipEmptyParts).value(0));
}

}  // namespace quillon::studio
