// Long work and whoever waits for it: a wish to stop, the work done so far,
// and looks at the counts while they grow. Every long call (counting, the
// classic drawing, pictures in bands, counts files, videos, statistics,
// searches) takes one and stops within milliseconds of being told; a file
// being written is then not written.
//
// A Control is a handle: copies share the stop and the progress, so the one
// the interface thread keeps stops the work a worker thread was given.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace quillon::render {

struct CountGrids;

// Thrown where stopped work cannot hand back a part of itself (a file that
// is not written, a search that ends).
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

class Control {
public:
    using ProgressFn = std::function<void(uint64_t done)>;
    using SnapshotFn = std::function<void(const CountGrids&)>;

    // No progress told, no snapshots; stops only when told.
    Control();
    // Told the work done so far (a running total in the work's own units:
    // points, frames, draws) on the working thread, as it goes.
    explicit Control(ProgressFn progress);

    // From any thread; the work stops within milliseconds.
    void stop() const { stop_->store(true, std::memory_order_relaxed); }
    bool stopped() const { return stop_->load(std::memory_order_relaxed); }
    // Throws Stopped when told to stop.
    void throwIfStopped() const;

    // The work's running total, told by the work.
    void reached(uint64_t done) const;
    // The last total told (with the offset of a part).
    uint64_t done() const { return state_->done.load(std::memory_order_relaxed); }

    // A part of the work that comes `before` units in: the same stop, its
    // progress counted on from there.
    Control part(uint64_t before) const;
    // A part whose progress is not told (the frames of a video tell theirs,
    // not the points counted for each).
    Control quiet() const;
    // The same stop with a progress of its own, from 0: a stage of the work
    // told in its own units (a search's figures, then a picture's points).
    Control telling(ProgressFn progress) const;

    // The progress told from now on (the work's own thread sets it before it
    // starts).
    void setProgress(ProgressFn progress) { state_->progress = std::move(progress); }

    // Every `seconds`, the counts as they stand, on the counting thread that
    // reports progress; they are the counter's own until it returns, so a
    // snapshot is looked at, not kept.
    void setSnapshots(double seconds, SnapshotFn snapshot);
    double snapshotSeconds() const { return state_->snapshotSeconds; }
    const SnapshotFn& snapshot() const { return state_->snapshot; }

    // Told of every orbit a counting thread starts, on that thread (for tests
    // that stop a count at a given place).
    void setOrbitStarting(std::function<void(uint64_t orbit)> starting);
    const std::function<void(uint64_t)>& orbitStarting() const { return state_->orbitStarting; }

private:
    struct State {
        std::atomic<uint64_t> done{0};
        ProgressFn progress;
        double snapshotSeconds = 0;
        SnapshotFn snapshot;
        std::function<void(uint64_t)> orbitStarting;
    };
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<State> state_;
    uint64_t offset_ = 0;
    bool tells_ = true;
};

}  // namespace quillon::render
