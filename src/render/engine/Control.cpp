/*
 * Control keeps its stop flag and State in shared_ptrs, so copies made by part() and quiet() share
 * both and differ only in offset_ and tells_. telling() keeps the stop but gives a fresh State.
 */
#include "render/engine/Control.h"

namespace quillon::render {

Control::Control() : stop_(std::make_shared<std::atomic<bool>>(false)), state_(std::make_shared<State>()) {}

Control::Control(ProgressFn progress) : Control() { state_->progress = std::move(progress); }

void Control::throwIfStopped() const
{
    if (stopped())
        throw Stopped();
}

void Control::reached(uint64_t done) const
{
    if (!tells_)
        return;
    // After part(2e9), reached(3e8) stores and tells 2.3e9.
    const uint64_t total = offset_ + done;
    state_->done.store(total, std::memory_order_relaxed);
    if (state_->progress)
        state_->progress(total);
}

Control Control::part(uint64_t before) const
{
    Control part = *this;
    part.offset_ = offset_ + before;
    return part;
}

Control Control::quiet() const
{
    Control part = *this;
    part.tells_ = false;
    return part;
}

Control Control::telling(ProgressFn progress) const
{
    // A default Control brings its own State, and its own stop flag is replaced by the shared one;
    // offset 0, telling.
    Control stage;
    stage.stop_ = stop_;
    stage.state_->progress = std::move(progress);
    return stage;
}

void Control::setSnapshots(double seconds, SnapshotFn snapshot)
{
    state_->snapshotSeconds = seconds;
    state_->snapshot = std::move(snapshot);
}

void Control::setOrbitStarting(std::function<void(uint64_t orbit)> starting)
{
    state_->orbitStarting = std::move(starting);
}

}  // namespace quillon::render
