// The studio's work off the interface thread: lanes, each a thread that runs
// its jobs one at a time, in order, so that a long export never holds up the
// orbit's statistics. A job posted as the latest wish drops those still
// waiting on its lane, so that only the newest of them is run. Every job comes
// with the Control it obeys: shutting the runner down tells the jobs under way
// to stop, drops those waiting and waits for the lanes' threads. Jobs hand
// their results back themselves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "render/engine/Control.h"

namespace quillon::studio {

// The threads a count or a search may use.
int coreCount();

class JobRunner {
public:
    explicit JobRunner(size_t lanes);
    // Shuts down.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    void post(size_t lane, render::Control control, std::function<void()> job, bool latestWish = true);
    // Stops the jobs under way, drops those waiting and waits for them; later
    // posts are dropped too.
    void shutDown();

private:
    struct Job {
        render::Control control;
        std::function<void()> run;
    };
    struct Lane {
        std::deque<Job> pending;
        render::Control running;
        bool busy = false;
        std::thread thread;
    };
    void loop(Lane& lane);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::vector<Lane> lanes_;
};

}  // namespace quillon::studio
