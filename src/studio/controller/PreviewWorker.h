// The live preview's counting: a thread of its own owns the density counter.
// A new request cancels the count under way and starts again; a new look
// colours the counts again without counting. Snapshots are coloured on the
// counting thread and handed to the interface thread as pictures, so the
// interface never waits on counting.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "render/engine/CountsRender.h"
#include "render/engine/Render.h"
#include "studio/model/PreviewQuality.h"
#include "studio/model/StudioModel.h"

namespace quillon::studio {

struct PreviewFrame {
    QImage image;  // the picture's pixels, one a device pixel
    uint64_t generation = 0;  // of the request it shows
    uint64_t points = 0;
    uint64_t from = 0;   // the points there were when this run of counting began
    double seconds = 0;  // since it began
    uint64_t litPixels = 0;
    uint64_t inside = 0;  // the points that fell inside the view
    bool done = false;     // counting has ended: the goal reached, or told to stop
    bool stopped = false;  // told to stop before the goal
    CountQuality quality() const { return {points, inside, litPixels}; }
};

class PreviewWorker : public QObject {
    Q_OBJECT
public:
    // Points counted before the first picture of a request, so that it shows
    // at once; more follow as snapshots.
    static constexpr uint64_t kFirstPoints = 30'000;
    // Snapshots come this often while a count is young, and then no more
    // often than keeps their cost (colouring the picture, on a counting
    // thread) under kSnapshotShare of the counting time, yet at least every
    // kLongestSnapshotSeconds.
    static constexpr double kSnapshotSeconds = 0.1;
    static constexpr double kLongestSnapshotSeconds = 1.5;
    static constexpr double kSnapshotShare = 0.03;
    static constexpr double kYoungSnapshotShare = 0.1;
    static constexpr double kYoungSeconds = 0.5;
    // Past the budget, each step of a count adds this share of its points:
    // the count ends at the end of the step where the goal is reached.
    static constexpr uint64_t kStepShare = 2;
    // How much lower than the interface the counting threads run (a nice value).
    static constexpr int kCountingNiceness = 5;

    explicit PreviewWorker(QObject* parent = nullptr);
    ~PreviewWorker() override;

    // Counts the settings (at their framing) to the budget at least and on
    // until the view has the quality asked for (setQuality), or on and on
    // when keepGoing; the picture's generation is returned.
    uint64_t recount(const render::RenderSettings& settings, uint64_t budget, bool keepGoing);
    // Counts the request shown on to a new budget (or on and on), from where
    // its count stands.
    void countOn(uint64_t budget, bool keepGoing);
    // The hits a lit pixel of the view that counting aims at; a count under
    // way takes it at once.
    void setQuality(double hitsPerLit);
    // Stops the count under way at once; its picture as it stands is shown,
    // done. Counting on (a larger budget, Keep going) goes on from there.
    void stop();
    // Shows counts kept in a file, at their own framing and without counting,
    // as the count of a request of their settings: a new look colours them
    // again, a larger budget counts on from them. The generation is returned.
    uint64_t adoptCounts(std::shared_ptr<const render::StoredCounts> stored, const render::RenderSettings& settings);
    // Colours the counts again with the settings' look.
    void retone(const render::RenderSettings& settings);
    void setKeepGoing(bool keepGoing);
    uint64_t generation() const { return generation_; }

    // A classic preview draws no more points than this.
    static constexpr uint64_t kClassicPreviewPoints = 2'000'000;
    // The classic preview of the settings (its points at most
    // kClassicPreviewPoints), or nothing when the control was told to stop;
    // the control is told the points drawn as it goes.
    static std::optional<PreviewFrame> drawClassicPreview(const render::RenderSettings& settings,
                                                          const render::Control& control = {});

    // The picture of counts, in the look of the settings, as a QImage.
    // The lit pixels and the hits inside the view are told where asked.
    static QImage pictureOf(const render::CountGrids& grids, int width, int height,
                            const render::RenderSettings& settings, uint64_t* litPixels = nullptr,
                            uint64_t* inside = nullptr);
    static QImage imageOf(const render::Image& image);
    // The quality of counts of so many points.
    static CountQuality qualityOf(const render::CountGrids& grids, uint64_t points);

signals:
    void frameReady(const quillon::studio::PreviewFrame& frame);
    void failed(const QString& message, quint64 generation);
    // The middle of the figure of a place, found for a count of a camera that had none.
    void pivotFound(const quillon::studio::Place& place, const quillon::render::Pivot& pivot);

private:
    struct Job {
        render::RenderSettings settings;
        uint64_t generation = 0;
        uint64_t budget = 0;
        bool resume = false;  // the count of the generation goes on
        std::shared_ptr<const render::StoredCounts> stored;  // counts to show, not count
    };

    void loop();
    void count(Job job);
    void resume(const Job& job);
    void adopt(const Job& job);
    void countToGoal(std::chrono::steady_clock::time_point start);
    CountGoal goalNow() const;
    // Shows the counts; their quality is returned.
    CountQuality showCounts(const render::CountGrids& grids, uint64_t points, bool done,
                            std::chrono::steady_clock::time_point start, bool stopped = false);
    void drawClassic(const Job& job);
    void post(PreviewFrame frame);
    void postFailure(const QString& message, uint64_t generation);
    render::RenderSettings lookNow();
    // The control of the work under way.
    render::Control running();
    render::RenderSettings countedLook(render::RenderSettings look) const;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool retonePending_ = false;
    bool counting_ = false;    // the counting thread is in a count
    bool retoneStop_ = false;  // and was stopped to show a new look
    bool recheckStop_ = false;  // or to look at its goal again (Keep going off)
    bool haltStop_ = false;     // or to end (Stop)
    bool quit_ = false;
    render::RenderSettings look_;  // the settings whose look the snapshots take
    render::Control running_;       // the work under way's, to stop it
    std::atomic<bool> keepGoing_{false};
    std::atomic<uint64_t> budget_{0};
    std::atomic<double> quality_{kDefaultQuality};
    uint64_t generation_ = 0;  // the interface thread's
    render::DepthGrids countedDepth_;  // the depth grids of the count asked last

    // The counting thread's own.
    std::unique_ptr<render::DensityCounter> counter_;
    render::RenderSettings counted_;
    std::optional<render::RenderSettings> foundRange_;  // the settings a colour range was found for last
    uint64_t countedGeneration_ = 0;
    uint64_t runFrom_ = 0;
    bool countedDone_ = false;  // the count shown last ended (its goal reached, or stopped)
    bool countedStopped_ = false;
    std::thread thread_;
};

}  // namespace quillon::studio
