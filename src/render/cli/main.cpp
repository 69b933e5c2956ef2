// quillon-render: any figure of the window program as a picture file, without a
// window. See --help, and the manual page quillon-render(1).
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "render/cli/Options.h"
#include "render/cli/Progress.h"
#include "render/image/OutputFile.h"
#include "render/image/UsageError.h"
#include "render/look/Palette.h"

namespace {

using namespace quillon::render;

// Results on stdout, notes on stderr, and a progress bar (or lines in a
// log) for every stage of the work unless quiet.
class CommandSink : public JobSink {
public:
    explicit CommandSink(bool quiet) : quiet_(quiet) {}
    void result(const std::string& line) override { std::cout << line << '\n'; }
    void note(const std::string& line) override { std::cerr << "quillon-render: " << line << '\n'; }
    std::unique_ptr<JobStage> stage(const Control& job, const std::string& what, uint64_t total,
                                    const std::string& unit) override
    {
        return std::make_unique<Stage>(job, what, total, quiet_ || total == 0, unit);
    }

private:
    class Stage : public JobStage {
    public:
        Stage(const Control& job, const std::string& what, uint64_t total, bool quiet, const std::string& unit)
            : progress_(what, total, quiet, unit),
              control_(job.telling([this](uint64_t done) { progress_.reached(done); }))
        {
        }
        const Control& control() const override { return control_; }
        void finish() override { progress_.finish(); }

    private:
        Progress progress_;
        Control control_;
    };
    bool quiet_;
};

int run(const Arguments& a)
{
    if (a.list) {
        std::cout << figureListText();
        return 0;
    }
    if (a.listPalettes) {
        // A terminal that shows 24-bit colour sees each palette too.
        const char* colourTerm = std::getenv("COLORTERM");
        const bool strips = isatty(STDOUT_FILENO) && colourTerm &&
                            (std::string_view(colourTerm) == "truecolor" || std::string_view(colourTerm) == "24bit");
        size_t widest = 0;
        for (const std::string& name : Palette::names())
            widest = std::max(widest, name.size());
        for (const std::string& name : Palette::names()) {
            const Palette palette = *Palette::named(name);
            if (strips)
                std::cout << name << std::string(widest - name.size() + 2, ' ') << terminalStrip(palette, 48) << "  "
                          << palette.description() << '\n';
            else
                std::cout << name << "  " << palette.description() << '\n';
        }
        return 0;
    }
    const Plan plan = planFor(a);
    CommandSink sink(a.quiet);
    int status = 0;
    for (const Job& job : plan.jobs)
        status = std::max(status, runJob(job, Control(), sink));
    return status;
}

// An exception a drawing thread did not catch, or one met while threads were
// still drawing, ends here rather than in an abort: the partial files go and
// the status is that of a failed run.
[[noreturn]] void onTerminate()
{
    OutputFile::removePending();
    std::string what = "stopped by an unexpected failure";
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            what = "out of memory";
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
    }
    std::fprintf(stderr, "quillon-render: %s\n", what.c_str());
    std::_Exit(kExitFailed);
}

// Caught rather than left to kill the program with its file half written: the
// write then fails (EFBIG), and the failure is told and cleaned up. A program
// started from here gets the default action back.
void onFileSizeLimit(int) {}

void tell(const char* what) { std::cerr << "quillon-render: " << what << '\n'; }

}  // namespace

int main(int argc, char** argv)
{
    Arguments a;
    const auto app = commandLine(a);
    try {
        app->parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app->exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app->exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "quillon-render: " << e.what() << " (--help)\n";
        return kExitUsage;
    }
    std::set_terminate(onTerminate);
    std::signal(SIGXFSZ, onFileSizeLimit);
    try {
        return run(a);
    } catch (const SettingError& e) {
        tell(inOptionTerms(e).c_str());
        return kExitUsage;
    } catch (const UsageError& e) {
        tell(e.what());
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        tell("out of memory");
        return kExitFailed;
    } catch (const std::exception& e) {
        tell(e.what());
        return kExitFailed;
    }
}
