/*
 * Draws the progress of work through a Sink, by its own printing thread or by a caller. The stderr
 * constructor starts that thread unless quiet; it wakes every 100 ms and calls poll(). The Sink
 * constructor starts no thread, so its caller calls poll() itself. Workers only touch the atomic
 * count, which poll() reads to work out a rate and the time left before it redraws the bar or,
 * every five seconds, writes a plain line. finish() and the destructor join the thread before they
 * write, so their output never lands between two redraws.
 */
#include "render/cli/Progress.h"

#include "render/jobs/Job.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace quillon::render {
namespace {

constexpr double kPlainInterval = 5.0;  // seconds; a log needs no more
constexpr auto kBarInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
// A rate over the first instants is mostly start-up; none is shown before this.
constexpr double kRateAfter = 0.5;

// Only differences of these values are used, so the clock's epoch does not matter.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Progress::Sink stderrSink()
{
    // Each piece is flushed at once so a bar redrawn after "\r" shows without waiting for a
    // newline.
    return {.write =
                [](std::string_view text) {
                    std::fwrite(text.data(), 1, text.size(), stderr);
                    std::fflush(stderr);
                },
            .terminal = ::isatty(STDERR_FILENO) == 1,
            .seconds = steadySeconds};
}

// Rounds down, so 999 of 1000 shows 99 and 100 appears only when done reaches total; a total of 0
// counts as complete.
int percentOf(uint64_t done, uint64_t total)
{
    if (total == 0 || done >= total)
        return 100;
    return static_cast<int>(100.0L * done / total);
}

// The suffix of the progress lines: rate and time left, where known.
std::string estimates(std::string_view unit, double rate, double secondsLeft, const char* separator)
{
    // A negative rate or time left means not yet known and leaves its part out.
    std::string text;
    if (rate >= 0)
        text += separator + Progress::rateText(rate, unit);
    if (secondsLeft >= 0)
        text += separator + timeText(secondsLeft) + " left";
    return text;
}

}  // namespace

// start_ reads sink_'s clock, which works because sink_ is declared, and so built, before start_;
// the first plain line comes five seconds in.
Progress::Progress(std::string what, uint64_t total, bool quiet, std::string unit)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      total_(total),
      quiet_(quiet),
      sink_(stderrSink()),
      start_(sink_.seconds()),
      lastPrint_(start_)
{
    // Started last, once every member printLoop reads is set.
    if (!quiet_)
        printer_ = std::thread([this] { printLoop(); });
}

Progress::Progress(std::string what, uint64_t total, std::string unit, Sink sink)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      total_(total),
      quiet_(false),
      sink_(std::move(sink)),
      start_(sink_.seconds()),
      lastPrint_(start_)
{
}

Progress::~Progress()
{
    stopPrinting();
    if (!finished_ && barShown_)
        sink_.write("\n");
}

void Progress::printLoop()
{
    std::unique_lock lock(mutex_);
    // The predicate returns true once stopping_ is set; otherwise the wait times out after 100 ms
    // and polls. The lock is dropped around poll() so stopPrinting() never waits on a write.
    while (!wake_.wait_for(lock, kBarInterval, [this] { return stopping_; })) {
        lock.unlock();
        poll();
        lock.lock();
    }
}

void Progress::stopPrinting()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the waiting thread cannot check the predicate and then miss the
        // notify.
        stopping_ = true;
    }
    wake_.notify_all();
    // Not joinable for a Sink, when quiet, or after an earlier join, so finish() followed by the
    // destructor is fine.
    if (printer_.joinable())
        printer_.join();
}

void Progress::poll()
{
    if (quiet_ || finished_)
        return;
    const double now = sink_.seconds();
    const double elapsed = now - start_;
    const uint64_t done = done_.load(std::memory_order_relaxed);
    // 2,000,000 done after 4 s gives 500,000 a second; under 0.5 s in, or with nothing done, it is
    // -1.
    const double rate = elapsed >= kRateAfter && done > 0 ? static_cast<double>(done) / elapsed : -1;
    // min keeps the subtraction from wrapping when reached() passes the total. 8,000,000 left at
    // 500,000 a second gives 16 s.
    const double secondsLeft = rate > 0 ? static_cast<double>(total_ - std::min(done, total_)) / rate : -1;
    if (sink_.terminal) {
        // Back to the start of the line, the new bar, and clear what a longer one left.
        sink_.write("\r" + barLine(what_, done, total_, unit_, rate, secondsLeft) + "\x1b[K");
        barShown_ = true;
    } else if (now - lastPrint_ >= kPlainInterval) {
        sink_.write(plainLine(what_, done, total_, unit_, rate, secondsLeft) + "\n");
        lastPrint_ = now;
    }
}

void Progress::finish()
{
    if (finished_)
        return;
    stopPrinting();
    // Set only after the join, so the printing thread has stopped before poll() would see it.
    finished_ = true;
    if (quiet_)
        return;
    const std::string line =
        closingLine(what_, done_.load(std::memory_order_relaxed), unit_, sink_.seconds() - start_);
    // On a terminal the closing line overwrites the bar and clears whatever the bar left beyond
    // it.
    sink_.write(sink_.terminal ? "\r" + line + "\x1b[K\n" : line + "\n");
}

std::string Progress::rateText(double perSecond, std::string_view unit)
{
    static const char* const prefixes[] = {"", "k ", "M ", "G ", "T "};
    const auto digits = [](double value) {
        char text[32];
        // 9.994 gives "9.99", 12.34 gives "12.3", and 123.4 gives "123".
        std::snprintf(text, sizeof text, value < 9.995 ? "%.2f" : value < 99.95 ? "%.1f" : "%.0f", value);
        return std::string(text);
    };
    int prefix = 0;
    // The threshold is 999.5 so a value that would print as "1000" moves up a prefix: 999,600
    // becomes 0.9996 M, which prints as "1.00". The prefix stops at T.
    while (perSecond >= 999.5 && prefix < 4) {
        perSecond /= 1000;
        ++prefix;
    }
    return digits(perSecond) + " " + prefixes[prefix] + std::string(unit) + "/s";
}


std::string Progress::barLine(std::string_view what, uint64_t done, uint64_t total,
                              std::string_view unit, double rate, double secondsLeft)
{
    const int percent = percentOf(done, total);
    // 1,500 of 10,000 gives 30 × 0.15 = 4.5, so 4 '#' and 26 '.'.
    const int filled =
        total == 0 || done >= total ? kBarWidth : static_cast<int>(static_cast<long double>(kBarWidth) * done / total);
    char percentText[8];
    // The fixed width of three keeps the estimates from shifting as the percent grows.
    std::snprintf(percentText, sizeof percentText, "%3d%%", percent);
    return std::string(what) + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') +
           "] " + percentText + estimates(unit, rate, secondsLeft, "  ");
}

std::string Progress::plainLine(std::string_view what, uint64_t done, uint64_t total,
                                std::string_view unit, double rate, double secondsLeft)
{
    return std::string(what) + ": " + std::to_string(percentOf(done, total)) + "% (" +
           std::to_string(done) + " of " + std::to_string(total) + " " + std::string(unit) +
           estimates(unit, rate, secondsLeft, ", ") + ")";
}

std::string Progress::closingLine(std::string_view what, uint64_t done, std::string_view unit,
                                  double seconds)
{
    std::string line = std::string(what) + ": " + std::to_string(done) + " " + std::string(unit) +
                       " in " + timeText(std::round(seconds));  // time taken: to the nearest
    // A rate is added only when it cannot divide by zero and is not zero.
    if (seconds > 0 && done > 0)
        line += " (" + rateText(static_cast<double>(done) / seconds, unit) + ")";
    return line;
}

}  // namespace quillon::render
