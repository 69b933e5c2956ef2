#include "studio/model/JobRunner.h"

#include <algorithm>

namespace quillon::studio {

int coreCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

JobRunner::JobRunner(size_t lanes) : lanes_(lanes)
{
    for (Lane& lane : lanes_)
        lane.thread = std::thread([this, &lane] { loop(lane); });
}

JobRunner::~JobRunner() { shutDown(); }

void JobRunner::post(size_t lane, render::Control control, std::function<void()> job, bool latestWish)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (quit_)
            return;
        Lane& l = lanes_.at(lane);
        if (latestWish)
            l.pending.clear();
        l.pending.push_back({std::move(control), std::move(job)});
    }
    wake_.notify_all();
}

void JobRunner::shutDown()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        for (Lane& lane : lanes_) {
            lane.pending.clear();
            if (lane.busy)
                lane.running.stop();
        }
    }
    wake_.notify_all();
    for (Lane& lane : lanes_)
        if (lane.thread.joinable())
            lane.thread.join();
}

void JobRunner::loop(Lane& lane)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || !lane.pending.empty(); });
        if (quit_)
            return;
        Job job = std::move(lane.pending.front());
        lane.pending.pop_front();
        lane.running = job.control;
        lane.busy = true;
        lock.unlock();
        job.run();
        job = {};  // what it holds goes outside the lock
        lock.lock();
        lane.busy = false;
    }
}

}  // namespace quillon::studio
