// Between QUILLON Studio's widgets and the renderer's engine. It owns the
// model, the history of places, the live preview's worker and the work off the
// interface thread (the orbit's statistics, fitting, kept pictures, the search
// for an interesting figure, exports), all on the lanes of one job runner.
// Widgets edit the model through it and hear back by its signals; every
// failure comes back as a message. Jobs hand their results back as queued
// calls to the controller, which Qt drops once it is gone, and its destructor
// stops the jobs and waits for them before anything they use is destroyed.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/analysis/Search.h"
#include "render/engine/Control.h"
#include "render/jobs/Job.h"
#include "studio/controller/PreviewWorker.h"
#include "studio/controller/StudioSettings.h"
#include "studio/model/JobRunner.h"
#include "studio/model/PlaceHistory.h"
#include "studio/model/StudioModel.h"
#include "studio/model/ViewMoves.h"

class QTimer;

namespace quillon::studio {

class StudioController : public QObject {
    Q_OBJECT
public:
    // The work the interface is told of as it starts, goes on and ends.
    enum class Job { Keep, Search, Export };
    Q_ENUM(Job)

    // The draws Interesting judges before it gives up, and the size, points
    // and framing each is judged at.
    static constexpr uint64_t kSearchDraws = 200;
    // Random gives up after so many draws that escape or leave a few dots.
    static constexpr uint64_t kRandomDraws = 50;
    static constexpr int kSearchWidth = 320, kSearchHeight = 240;
    static constexpr uint64_t kSearchPoints = 2'000'000;
    // The points of each of the variations' pictures.
    static constexpr uint64_t kVariationPoints = 1'000'000;
    // The kept pictures' size and points.
    static constexpr int kKeptWidth = 240, kKeptHeight = 180;
    static constexpr uint64_t kKeptPoints = 3'000'000;
    // A place is put in the history once the view has stood still this long.
    static constexpr int kSettleMs = 500;
    // How often the progress of a search or an export is told.
    static constexpr int kProgressMs = 100;

    // Given the captions of a caption file, the one to show, or nothing to open none.
    using CaptionChooser = std::function<std::optional<QString>(const QString& path, const QStringList& captions)>;

    explicit StudioController(QObject* parent = nullptr);
    // Stops every job and waits for them.
    ~StudioController() override;

    const StudioModel& model() const { return model_; }
    StudioSettings& settings() { return settings_; }
    const PreviewFrame& lastFrame() const { return lastFrame_; }
    bool searching() const { return searching_; }
    bool exporting() const { return exporting_; }

    // The preview's size in device pixels, asked whenever a preview is planned.
    void setPreviewSize(std::function<QSize()> size) { previewSize_ = std::move(size); }
    // Takes the settings kept from the last start and shows their place.
    void start();

    // The figure and its parameters.
    void setFigure(const render::RenderFigure* figure);
    // A figure typed as formulas, read from the text: the figure shown
    // becomes it. An edit of the figure shown keeps the values of parameters
    // of the same names (its sliders stay where they were); another figure
    // comes at its defaults, in the look its file suggests.
    void setTypedFigure(const render::RenderFigure* figure, const std::string& text, bool edit = true);
    // The text the figure was last typed as (in the editor or a file opened),
    // else its figure file's text; nothing for a window figure.
    std::optional<std::string> typedText(const render::RenderFigure& figure) const;
    void setValue(size_t parameter, double value);
    void setSeed(uint32_t seed);
    void setDefaults();
    void setRandom();

    // The look and the counting.
    void setStyle(render::Style style);
    void setPalette(const std::string& palette);
    void setTone(const std::string& tone);
    void setColour(const QString& name);
    void setBackground(const QString& text);
    void setControls(const render::ToneControls& controls);
    // The least points the preview counts: more go on from the count shown.
    void setBudget(uint64_t points);
    void setKeepGoing(bool on);
    // The hits a lit pixel of the view the preview counts to, kept in the
    // settings; a higher one counts on from the count shown.
    void setQuality(double hitsPerLit);
    double quality() const { return quality_; }
    // Stops the preview's count at once, its picture as it stands.
    void stopPreview();

    // Seeing the figure in depth: a drag turns it by so many degrees; the
    // camera's fields set it; none draws it flat again.
    void turnBy(double yaw, double pitch);
    // A drag of so many pixels turns it, its near side going with the hand.
    void turnByDrag(double dx, double dy);
    void setCamera(const std::optional<render::Camera>& camera);
    void setDepthCue(render::DepthCue cue);
    void setSolid(bool solid);
    void setLight(const render::LightDirection& light);

    // Moving about.
    void setView(const std::optional<render::View>& view);
    void moveView(const std::function<render::View(const ViewOnScreen&)>& move);
    void fitView();
    void goBack();
    void goForward();
    void restartPreview();

    // Opens a picture or video the programs wrote, a counts file, a figure file, a caption
    // file (the chooser picks among several captions; without one the last is
    // taken) or a caption; false, and a message, when it cannot be read.
    bool openPath(const QString& path, const CaptionChooser& choose = {});
    bool openCaption(const QString& caption);
    void pasteCaption(const QString& clipboardText);
    // Shows the counts of a counts file without counting them again.
    void showStoredCounts(const std::shared_ptr<const render::StoredCounts>& stored);

    // Work off the interface thread.
    void keepPicture();
    // Starts looking, or stops the search under way.
    void lookForInteresting();
    void stopSearch();
    // False, and a message, while another export is under way.
    bool readyToExport(const QString& what);
    // Draws neighbours of the figure for the variations panel, in the view
    // shown, each told by variationReady as soon as it is drawn; a new call
    // drops the ones under way. Nothing for a figure without parameters.
    void makeVariations(const render::VariationRequest& request, QSize cell);
    void stopVariations();
    // Takes a neighbour's values as the figure's.
    void adoptVariation(const std::vector<double>& values);

    // Runs the export the dialog titled `what` asked for: the same job the
    // command line it showed makes.
    void startExport(const QString& what, render::Job job);
    // The export's file is not written.
    void cancelExport();
    const QString& exportWhat() const { return exportWhat_; }
    const QString& exportPath() const { return exportPath_; }
    bool exportIsVideo() const { return exportIsVideo_; }
    uint64_t exportTotal() const { return exportTotal_; }

signals:
    // A picture of the preview, counted at the view given. One that does not
    // replace the last is a young count of a new view: the last picture stays
    // over it, moved to the new view, until a picture that replaces it comes.
    void frameReady(const QImage& image, const quillon::studio::ViewOnScreen& drawnAt, bool replaces);
    // The view now asked for, before its picture comes.
    void shownChanged(const quillon::studio::ViewOnScreen& shown);
    void previewStatus(const QString& text);
    void orbitStatus(const QString& text);
    // A passing word for the status line (no timeout: until the next; empty: none).
    void message(const QString& text, int timeoutMs);
    void failed(const QString& title, const QString& message);
    // The model changed other than by the widget that edited it: every widget follows.
    void modelChanged();
    // The look changed other than as its widget shows it.
    void lookChanged();
    // The camera moved (a drag turned the figure, or a field was edited).
    void cameraChanged();
    void historyChanged(bool canGoBack, bool canGoForward);
    // The model's settings were kept; the window keeps its own with them.
    void settingsWritten();
    void jobStarted(quillon::studio::StudioController::Job job);
    // Units done of the total: draws judged, points counted or frames made.
    void jobProgress(quillon::studio::StudioController::Job job, quint64 done, quint64 total);
    void jobEnded(quillon::studio::StudioController::Job job);
    void pictureKept(const QString& path);
    // Neighbour `index` of the batch made by the makeVariations call numbered `batch`.
    void variationReady(quint64 batch, int index, const QImage& image, const QString& caption,
                        const std::vector<double>& values);

private:
    enum Lane : size_t { kStatsLane, kKeepLane, kSearchLane, kExportLane, kVariationsLane, kLanes };

    // What an edit costs, done: the preview colours again or counts again.
    void apply(Change change);
    // A camera change: its pictures take the place of the last one at once,
    // which shows the figure turned otherwise.
    void applyTurn(Change change);
    void writeSettings();
    void placeSettled();
    render::RenderSettings previewSettings() const;
    ViewOnScreen shownNow() const;
    void showFrame(const PreviewFrame& frame);
    void showStatus();
    void askStats();
    // Frames the orbit whole; a failure is told where asked (not as the studio starts).
    void fit(bool tellFailure);
    void tellHistory();
    // Looks through random draws on every core: for an interesting one, or
    // for Random any that neither escapes nor leaves a few dots.
    void lookFor(bool anyBounded);
    void searchEnded(const render::RenderFigure* figure, const std::optional<render::Candidate>& found,
                     uint64_t draws, bool anyBounded, bool stopped, const QString& error);
    void exportEnded(bool cancelled, const QString& error);
    void tellProgress();

    // Runs f on the interface thread later, unless the controller has gone.
    template <typename F>
    void later(F f);

    StudioModel model_;
    PlaceHistory history_;
    StudioSettings settings_;
    PreviewWorker* worker_ = nullptr;
    std::function<QSize()> previewSize_ = [] { return QSize(320, 240); };
    uint64_t budget_ = kPreviewPoints;
    bool keepGoing_ = false;
    double quality_ = kDefaultQuality;
    ViewOnScreen countingView_;
    PreviewFrame lastFrame_;
    // The picture that stands on the canvas: its count and quality.
    uint64_t standingGeneration_ = 0;
    double standingQuality_ = 0;
    QString failure_;
    QTimer* settle_ = nullptr;
    QTimer* progress_ = nullptr;

    uint64_t statsAsked_ = 0;
    render::Control statsControl_;
    bool searching_ = false;
    render::Control searchControl_;
    uint64_t searchTold_ = 0;
    render::Control variationsControl_;
    quint64 variationsBatch_ = 0;
    bool exporting_ = false;
    render::Control exportControl_;
    QString exportWhat_, exportPath_;
    bool exportIsVideo_ = false;
    uint64_t exportTotal_ = 1;

    std::map<const render::RenderFigure*, std::string> typedTexts_;

    JobRunner jobs_{kLanes};
};

}  // namespace quillon::studio
