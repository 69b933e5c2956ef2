// The controller's work off the interface thread: the orbit's statistics and
// fitting, kept pictures, the search for an interesting figure and exports,
// each on a lane of the job runner. A job hands back what it made, or what
// went wrong, as a queued call to the controller.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <random>

#include "render/analysis/OrbitStats.h"
#include "render/engine/Bands.h"
#include "render/video/Video.h"
#include "studio/controller/StudioController.h"
#include "studio/model/ExportFraming.h"

namespace quillon::studio {

using namespace render;

template <typename F>
void StudioController::later(F f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void StudioController::askStats()
{
    // Each request takes a new number, and only the newest may show its text: a reply from an
    // older request finds statsAsked_ moved on and is dropped.
    const uint64_t asked = ++statsAsked_;
    // The statistics of a place left behind are of no more use.
    statsControl_.stop();
    // A figure without an orbit is answered at once, with no job; its nature gets a capital first
    // letter, so a nature "abc" reads "Abc: no one orbit to follow".
    if (!model_.figure().can(Ability::Orbit)) {
        QString nature = QString::fromStdString(model_.figure().kindOf().nature());
        nature[0] = nature[0].toUpper();
        emit orbitStatus(nature + ": no one orbit to follow");
        return;
    }
    RenderSettings s = previewSettings();
    s.run.threads = 1;
    emit orbitStatus("Orbit: …");
    const Control control;
    // The control kept here is what the next askStats stops at its start, so at most one
    // statistics job for the current place keeps running.
    statsControl_ = control;
    jobs_.post(kStatsLane, control, [this, s, asked, control] {
        QString text;
        try {
            const OrbitStats stats = followOrbit(s, {}, control);
            text = QString("Orbit: %1").arg(outcomeName(stats.outcome));
            // largestExponent is optional and is shown only when present, with four decimals, as
            // in ", largest exponent 0.1234".
            if (const auto largest = stats.largestExponent())
                text += QString(", largest exponent %1").arg(*largest, 0, 'f', 4);
        } catch (const Stopped&) {
            return;  // a newer place's statistics follow
        } catch (const std::exception& e) {
            // Any other failure becomes the status text itself, so the status line always ends
            // with an answer or a stop.
            text = "Orbit: " + QString::fromStdString(e.what());
        }
        later([this, text, asked] {
            if (asked == statsAsked_)
                emit orbitStatus(text);
        });
    });
}

// The user's fit: its failures are reported; the start's fit calls fit(false) and stays silent.
void StudioController::fitView() { fit(true); }

void StudioController::fit(bool tellFailure)
{
    // Fitting follows the orbit: off the interface thread, like counting. It
    // cannot be stopped, and is short.
    RenderSettings s = previewSettings();
    // The lambda is mutable and takes s by value so that resolveFit can fill in the view, which is
    // then handed on to the queued call.
    s.request.fit = true;
    jobs_.post(
        kStatsLane, Control(),
        [this, s, tellFailure]() mutable {
            QString error;
            try {
                resolveFit(s);
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
            }
            later([this, s, error, tellFailure] {
                // A failed fit changes nothing; only a user's fit is told of it.
                if (!error.isEmpty()) {
                    if (tellFailure)
                        emit failed("Fit the Orbit", "The orbit cannot be framed: " + error);
                } else if (s.request.choice.figure == &model_.figure() &&
                           s.request.choice.values == model_.settings().request.choice.values &&
                           (tellFailure || !model_.settings().request.view)) {
                    // As the studio starts, a view the user chose meanwhile stays.
                    setView(s.request.view);
                    return;  // the place settles and its statistics follow
                }
                // As the studio starts, the statistics wait for the fit: a
                // newer job on their lane would drop it.
                if (!tellFailure)
                    askStats();
            });
        },
        false);
}

void StudioController::keepPicture()
{
    const QString folder = StudioSettings::keptFolder();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops the keep.
    if (!QDir().mkpath(folder)) {
        emit failed("Keep", "Cannot make the folder " + folder + " for kept pictures. Check that it can be written.");
        return;
    }
    // The time down to milliseconds names the file, so keeps made in the same second still get
    // different names.
    const QString path =
        folder + "/kept-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz") + ".png";
    // A kept picture, like an export, holds the whole view.
    RenderSettings s = exportSettings(model_, previewSettings().request.framing, framingOfSize(kKeptWidth, kKeptHeight),
                                      kKeptPoints, 1);
    s.run.threads = coreCount();
    emit message("Keeping the picture…", 0);
    // Each jobStarted(Job::Keep) is matched by the jobEnded below, on success and on failure
    // alike.
    emit jobStarted(Job::Keep);
    // A kept picture is small: one asked for is finished even as the window
    // closes, so it is drawn without the lane's control.
    jobs_.post(
        kKeepLane, Control(),
        [this, s, path] {
            QString error;
            try {
                renderToFile(readyForFile(s), path.toStdString());
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
            }
            later([this, path, error] {
                emit jobEnded(Job::Keep);
                if (!error.isEmpty()) {
                    emit failed("Keep", "The picture was not kept: " + error);
                    return;
                }
                emit pictureKept(path);
                emit message("Kept " + QFileInfo(path).fileName() + " in " +
                                 QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                             5000);
            });
        },
        false);
}

void StudioController::lookForInteresting()
{
    // The same action both starts a search and, while one runs, stops it.
    if (searching_) {
        stopSearch();
        return;
    }
    // cannot gives the reason as text when the figure lacks the ability; the sentence is finished
    // here, as "<reason> to look through.".
    if (const auto why = model_.figure().cannot(Ability::RandomDraw)) {
        emit failed("Interesting", QString::fromStdString(*why) + " to look through.");
        return;
    }
    if (const auto why = model_.figure().cannot(Ability::Orbit)) {
        emit failed("Interesting", QString::fromStdString(*why) + " to judge.");
        return;
    }
    lookFor(false);
}

void StudioController::lookFor(bool anyBounded)
{
    SearchRequest request;
    request.figure = &model_.figure();
    std::random_device device;
    // The seed is masked to its low 24 bits, from 0 to 16777215.
    request.seed = device() & 0xFFFFFF;
    request.wanted = 1;
    // Random drawing takes the first bounded draw it finds, and its limit is kRandomDraws; the
    // search for interest uses kSearchDraws.
    request.maxDraws = anyBounded ? kRandomDraws : kSearchDraws;
    request.interest.anyBoundedDraw = anyBounded;
    request.threads = coreCount();
    RenderSettings base = model_.pictureSettings(framingOfSize(kSearchWidth, kSearchHeight), kSearchPoints, 1);
    // Each draw seen in depth turns about its own middle.
    if (base.request.camera)
        base.request.camera->pivot.reset();
    // Every candidate gets the search framing, its own choice, a fit and no view, so each draw is
    // framed afresh around its own orbit.
    request.settingsFor = [base](const FigureChoice& choice) {
        RenderSettings s = base;
        s.request.choice = choice;
        s.request.fit = true;
        s.request.view.reset();
        return s;
    };
    searching_ = true;
    // Resets the count tellProgress compares against, so the first batch of the new search is
    // reported.
    searchTold_ = 0;
    const Control control;
    searchControl_ = control;
    emit jobStarted(Job::Search);
    emit message(anyBounded ? "Drawing at random…" : "Looking for an interesting figure…", 0);
    // progress_ drives tellProgress while a search or an export runs; tellProgress stops it once
    // neither does.
    progress_->start();
    jobs_.post(
        kSearchLane, control,
        [this, request, control, anyBounded] {
            std::optional<Candidate> found;
            uint64_t draws = 0;
            bool stopped = false;
            QString error;
            try {
                SearchResult result = searchInteresting(request, control);
                draws = result.draws;
                if (!result.kept.empty())
                    found = std::move(result.kept.front());
            } catch (const Stopped&) {
                stopped = true;
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
            }
            // A search that was stopped may return normally; with nothing found and the control
            // stopped, it still counts as stopped.
            stopped = stopped || (!found && control.stopped());
            // The figure searched is passed on, so the place found is set on that figure even if
            // the model moved to another meanwhile.
            later([this, figure = request.figure, found, draws, anyBounded, stopped, error] {
                searchEnded(figure, found, draws, anyBounded, stopped, error);
            });
        },
        false);
}

void StudioController::stopSearch() { searchControl_.stop(); }

void StudioController::searchEnded(const RenderFigure* figure, const std::optional<Candidate>& found, uint64_t draws,
                                   bool anyBounded, bool stopped, const QString& error)
{
    // Cleared before anything is reported, so a second lookForInteresting starts a new search
    // instead of stopping one.
    searching_ = false;
    emit jobEnded(Job::Search);
    const QString what = anyBounded ? "Random" : "Interesting";
    if (!error.isEmpty()) {
        emit message(QString(), 0);
        emit failed(what, "The search for " + QString(anyBounded ? "a figure" : "an interesting figure") +
                              " failed: " + error);
        return;
    }
    if (stopped || !found) {
        emit message(stopped ? "Stopped looking"
                     : anyBounded
                         ? QString("Every one of %1 draws escaped or left a few dots").arg(draws)
                         : QString("Nothing interesting in %1 draws").arg(draws),
                     5000);
        return;
    }
    // The found values and view are taken, but the model's current seed is kept.
    apply(model_.setPlace({figure, found->settings.request.choice.values, model_.settings().request.seed,
                           found->settings.request.view}));
    emit modelChanged();
    // draw counts from zero: in random mode it is the number of draws rejected before this one
    // (draw 2 gives "Drew again 2 times", draw 0 no message); the search shows it plus one.
    const uint64_t skipped = found->draw;
    if (anyBounded)
        emit message(skipped ? QString("Drew again %1 %2: escaped or a few dots")
                                   .arg(skipped)
                                   .arg(skipped == 1 ? "time" : "times")
                             : QString(),
                     5000);
    else
        emit message(QString("Found at draw %1: %2").arg(found->draw + 1).arg(QString::fromStdString(found->reason)),
                     8000);
}

void StudioController::makeVariations(const VariationRequest& asked, QSize cell)
{
    stopVariations();
    // The batch number rises even when nothing is drawn, so late pictures of an earlier batch are
    // dropped all the same.
    const quint64 batch = ++variationsBatch_;
    // A figure without parameters, or an empty cell, has no variations to draw.
    if (model_.figure().parameters.empty() || cell.isEmpty())
        return;
    VariationRequest request = asked;
    request.centre = model_.settings().request.choice;
    // Density pictures in the view shown, whatever the style: the neighbours
    // are compared with each other, and with the figure.
    RenderSettings base = model_.pictureSettings(framingOfSize(cell.width(), cell.height()), kVariationPoints, 1);
    base.request.style = Style::Density;
    base.request.fit = false;
    if (base.request.camera)
        base.request.camera->pivot.reset();
    const Control control;
    variationsControl_ = control;
    jobs_.post(
        kVariationsLane, control,
        [this, request, base, control, batch] {
            try {
                const std::vector<FigureChoice> choices = variationsOf(request);
                // The variations are drawn one after another, and each picture is handed back as
                // soon as it is ready, not after the whole set.
                for (size_t k = 0; k < choices.size(); ++k) {
                    RenderSettings s = base;
                    s.request.choice = choices[k];
                    resolveColourRange(s);
                    const RenderResult picture = render::render(s, control);
                    later([this, batch, k, image = PreviewWorker::imageOf(picture.image),
                           caption = QString::fromStdString(picture.caption), values = choices[k].values] {
                        // Only pictures of the newest batch reach the view; the index k tells
                        // which cell each fills.
                        if (batch == variationsBatch_)
                            emit variationReady(batch, static_cast<int>(k), image, caption, values);
                    });
                }
            } catch (const Stopped&) {
            } catch (const std::exception& e) {
                later([this, error = QString::fromStdString(e.what())] {
                    emit message("The variations were not drawn: " + error, 5000);
                });
            }
        },
        false);
}

void StudioController::stopVariations() { variationsControl_.stop(); }

void StudioController::adoptVariation(const std::vector<double>& values)
{
    // The model's seed and view are kept; only the parameter values change.
    apply(model_.setPlace({&model_.figure(), values, model_.settings().request.seed, model_.settings().request.view}));
    emit modelChanged();
}

bool StudioController::readyToExport(const QString& what)
{
    // Only one export runs at a time.
    if (!exporting_)
        return true;
    emit failed(what, "An export is under way; wait for it, or cancel it first.");
    return false;
}

void StudioController::startExport(const QString& what, render::Job job)
{
    // The job is the one quillon-render makes of the command the dialog showed.
    std::string path;
    // A job that is neither a picture nor a video leaves the path empty and the total at 1.
    uint64_t total = 1;
    try {
        std::visit(
            [&](auto& j) {
                using J = std::decay_t<decltype(j)>;
                if constexpr (std::is_same_v<J, PictureJob> || std::is_same_v<J, VideoJob>) {
                    j.settings.run.threads = coreCount();  // never changes the file
                    path = j.path;
                    if constexpr (std::is_same_v<J, VideoJob>)
                        total = j.video.frames();
                    else
                        total = progressTotal(j.settings, j.path);
                }
            },
            job);
    } catch (const UsageError& e) {
        // A bad job is reported before any state changes or any job starts.
        emit failed(what, QString::fromStdString(e.what()));
        return;
    }
    exporting_ = true;
    exportWhat_ = what;
    exportPath_ = QString::fromStdString(path);
    exportIsVideo_ = std::holds_alternative<VideoJob>(job);
    // At least 1, so the progress total is never zero.
    exportTotal_ = std::max<uint64_t>(1, total);
    const Control control;
    exportControl_ = control;
    emit jobStarted(Job::Export);
    progress_->start();
    jobs_.post(
        kExportLane, control,
        [this, job, control] {
            QString error;
            bool cancelled = false;
            try {
                QuietSink sink;
                // The job captured by value carries the thread count set above.
                runJob(job, control, sink);
            } catch (const Stopped&) {
                cancelled = true;
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
            }
            later([this, cancelled, error] { exportEnded(cancelled, error); });
        },
        false);
}

void StudioController::cancelExport() { exportControl_.stop(); }

void StudioController::exportEnded(bool cancelled, const QString& error)
{
    // Cleared first, so another export may start from the reports below.
    exporting_ = false;
    emit jobEnded(Job::Export);
    if (cancelled)
        emit message("Export cancelled; no file was written", 4000);
    else if (!error.isEmpty())
        emit failed(exportWhat_, "The file was not written: " + error);
    else
        emit message("Exported " + exportPath_, 5000);
}

void StudioController::tellProgress()
{
    if (exporting_)
        emit jobProgress(Job::Export, std::min(exportControl_.done(), exportTotal_), exportTotal_);
    // The search tells the draws judged as each batch of them ends.
    if (searching_ && searchControl_.done() != searchTold_) {
        searchTold_ = searchControl_.done();
        emit jobProgress(Job::Search, searchTold_, kSearchDraws);
        emit message(QString("Looking for an interesting figure… %1 of %2 draws judged")
                         .arg(searchTold_)
                         .arg(kSearchDraws),
                     0);
    }
    // The timer runs only while a search or an export does.
    if (!exporting_ && !searching_)
        progress_->stop();
}

}  // namespace quillon::studio
