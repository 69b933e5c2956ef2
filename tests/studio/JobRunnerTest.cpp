// The studio's job runner: a lane runs its jobs one at a time in the order
// posted, and a job posted as the latest wish drops those still waiting; lanes
// run side by side; shutting down stops the jobs under way through their
// controls and never runs the waiting ones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "studio/model/JobRunner.h"

namespace quillon::studio {
namespace {

using namespace std::chrono_literals;

struct PostCase {
    const char* name;
    std::vector<std::pair<char, bool>> posts;  // a job's name, and whether it is the latest wish
    std::string ran;  // the jobs run, in order, while the first one held the lane
};

TEST(JobRunner, RunsInOrderAndTheLatestWishDropsTheWaiting)
{
    const PostCase cases[] = {
        {"all queued", {{'a', false}, {'b', false}, {'c', false}}, "abc"},
        {"only the latest wish of those waiting", {{'a', true}, {'b', true}, {'c', true}}, "ac"},
        {"queued ones after the wish stay", {{'a', true}, {'b', true}, {'c', false}, {'d', false}}, "abcd"},
        {"a wish drops queued ones before it", {{'a', false}, {'b', false}, {'c', false}, {'d', true}}, "ad"},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::condition_variable changed;
        std::string ran;
        bool release = false;
        {
            JobRunner runner(2);
            for (size_t k = 0; k < c.posts.size(); ++k) {
                const char name = c.posts[k].first;
                // The first job holds the lane until every other is posted.
                runner.post(
                    1, render::Control(),
                    [&, name, first = k == 0] {
                        std::unique_lock<std::mutex> lock(mutex);
                        ran += name;
                        changed.notify_all();
                        if (first)
                            changed.wait(lock, [&] { return release; });
                    },
                    c.posts[k].second);
                if (k == 0) {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return !ran.empty(); });
                }
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                release = true;
            }
            changed.notify_all();
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return ran.size() == c.ran.size(); });
        }
        EXPECT_EQ(ran, c.ran);
    }
}

// A job that waits for its control to be told to stop, as long work does.
std::function<void()> untilStopped(const render::Control& control, std::atomic<int>& started,
                                   std::atomic<int>& stopped)
{
    return [control, &started, &stopped] {
        ++started;
        while (!control.stopped())
            std::this_thread::sleep_for(1ms);
        ++stopped;
    };
}

TEST(JobRunner, LanesRunSideBySideAndShuttingDownStopsThem)
{
    std::atomic<int> started{0}, stopped{0}, ranLate{0};
    {
        JobRunner runner(3);
        const render::Control first, second;
        runner.post(0, first, untilStopped(first, started, stopped), false);
        runner.post(2, second, untilStopped(second, started, stopped), false);
        // Waiting behind the first: dropped, never run.
        runner.post(0, render::Control(), [&] { ++ranLate; }, false);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (started < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(started, 2) << "the two lanes did not run at once";
        runner.shutDown();
        EXPECT_EQ(stopped, 2);
        runner.post(1, render::Control(), [&] { ++ranLate; }, false);
    }
    EXPECT_EQ(ranLate, 0);
}

}  // namespace
}  // namespace quillon::studio
