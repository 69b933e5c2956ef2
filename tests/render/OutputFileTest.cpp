/*
 * Tests OutputFile, which stages a picture in a temporary and puts it in place on commit. The
 * temporary is either a hidden ".NAME.partial-" file beside the target or an unnamed file, and the
 * unnamed one falls back to a named one when the system refuses it. Until commit the final file
 * keeps its old bytes. Leaving scope without commit removes the temporary. Errors name the folder
 * or the files the user knows. An interrupting signal removes every pending temporary and then
 * ends the process by that same signal. RefusingUnnamed flips a switch on the class itself, so it
 * must be scoped to one row.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "render/image/OutputFile.h"
#include "render/image/UsageError.h"
#include "support/InTempDirectory.h"

namespace quillon::render {
namespace {

namespace fs = std::filesystem;
using Temporary = OutputFile::Temporary;

// directory_iterator skips "." and "..", so this counts real entries, hidden partial files
// included.
int entries(const fs::path& folder)
{
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The ways of writing a file: named, unnamed, and unnamed asked for where the
// system refuses it (which must come out named).
struct Way {
    const char* name;
    Temporary temporary;
    bool refused;
    bool unnamed;
};
// The third way asks for Unnamed with the refusal switched on and expects unnamed() to be false, a
// named fallback.
constexpr Way kWays[] = {
    {"named", Temporary::Named, false, false},
    {"unnamed", Temporary::Unnamed, false, true},
    {"unnamed refused", Temporary::Unnamed, true, false},
};

// The destructor switches the refusal off again, so it cannot leak into later rows or tests.
class RefusingUnnamed {
public:
    explicit RefusingUnnamed(bool refuse) { OutputFile::refuseUnnamed(refuse); }
    ~RefusingUnnamed() { OutputFile::refuseUnnamed(false); }
};

TEST(RenderOutputFile, CommitReplacesTheFinalFileAndAbandoningKeepsIt)
{
    // The modes are 0666 masked by the umask: 022 gives 0644 and 077 gives 0600.
    struct Row { Way way; mode_t mask; fs::perms mode; };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    const Row rows[] = {
        {kWays[0], 022, rw | fs::perms::group_read | fs::perms::others_read},
        {kWays[1], 022, rw | fs::perms::group_read | fs::perms::others_read},
        {kWays[1], 077, rw},
        {kWays[2], 022, rw | fs::perms::group_read | fs::perms::others_read},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.way.name);
        testing::InTempDirectory dir;
        RefusingUnnamed refusing(row.way.refused);
        fs::create_directory("pics");
        std::ofstream("pics/out.png") << "old";
        // The umask is process-wide, so it is set before any OutputFile is built and restored
        // after the loop.
        const mode_t previousMask = ::umask(row.mask);
        // The first pass abandons its OutputFile and the second commits. The abandoned temporary
        // must be gone, or the count of entries below would be 2.
        for (const bool commit : {false, true}) {
            OutputFile output("pics/out.png", row.way.temporary);
            EXPECT_EQ(output.unnamed(), row.way.unnamed);
            const fs::path temp(output.tempPath());
            if (row.way.unnamed) {
                // Nothing in the folder until the file is whole.
                EXPECT_EQ(entries("pics"), 1);
            } else {
                EXPECT_TRUE(fs::equivalent(temp.parent_path(), "pics"));
                EXPECT_EQ(temp.filename().string().rfind(".out.png.partial-", 0), 0u) << temp;
            }
            std::ofstream(temp) << "new";
            EXPECT_EQ(dir.read("pics/out.png"), "old");
            if (commit) {
                output.commit();
                EXPECT_EQ(fs::status("pics/out.png").permissions(), row.mode);
            }
        }
        ::umask(previousMask);
        EXPECT_EQ(dir.read("pics/out.png"), "new");
        EXPECT_EQ(entries("pics"), 1);
    }
}

TEST(RenderOutputFile, AProgramStartedFromHereWritesTheUnnamedFileByItsPath)
{
    testing::InTempDirectory dir;
    OutputFile output("out.txt", Temporary::Unnamed);
    ASSERT_TRUE(output.unnamed());
    // The child's own /proc/self would name its own descriptors, not ours.
    ASSERT_EQ(std::system(("printf child > '" + output.tempPath() + "'").c_str()), 0);
    output.commit();
    EXPECT_EQ(dir.read("out.txt"), "child");
}

TEST(RenderOutputFile, FailuresNameTheFolderOrBothFiles)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        testing::InTempDirectory dir;
        RefusingUnnamed refusing(way.refused);
        // A plain file where a folder is expected makes the path under it fail with ENOTDIR.
        std::ofstream("plain") << "a file, not a folder";
        struct Row { const char* finalPath; const char* message; };
        const Row rows[] = {
            {"missing/out.png", "cannot write in missing: No such file or directory"},
            {"plain/out.png", "cannot write in plain: Not a directory"},
            {"pics/", "pics/: names a folder, not a file"},
        };
        for (const Row& row : rows) {
            try {
                OutputFile output(row.finalPath, way.temporary);
                ADD_FAILURE() << row.finalPath << " was accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), row.message);
            }
        }

        // Building the OutputFile succeeds here. Only the rename at commit fails, with EISDIR.
        fs::create_directory("taken");  // a folder where the picture should go
        {
            OutputFile output("taken", way.temporary);
            try {
                output.commit();
                ADD_FAILURE() << "renamed over a folder";
            } catch (const std::runtime_error& e) {
                // For every way the message shows an absolute hidden partial name with six letters
                // or digits.
                const std::regex told("cannot rename /.*/\\.taken\\.partial-[A-Za-z0-9]{6} to taken: Is a directory");
                EXPECT_TRUE(std::regex_match(e.what(), told)) << e.what();
            }
        }
        // The failed temporary was removed when output left scope.
        EXPECT_EQ(entries("."), 2);  // plain and taken
    }
}

TEST(RenderOutputFile, AWritersFailureNamesTheFileTheUserKnows)
{
    testing::InTempDirectory dir;
    // usage throws a UsageError. namesFinal says the message should show out.png rather than the
    // temporary's path.
    struct Row { Temporary temporary; bool usage; bool namesFinal; };
    const Row rows[] = {
        {Temporary::Unnamed, false, true},
        {Temporary::Unnamed, true, false},  // not the writer's own failure: as thrown
        {Temporary::Named, false, false},   // a name to see in the folder
    };
    for (const Row& row : rows) {
        OutputFile output("out.png", row.temporary);
        const std::string temp = output.tempPath();
        // An unnamed temporary's path means nothing to the user, so the writer's runtime_error is
        // reworded to name out.png. A UsageError, or any error from a named temporary, keeps its
        // text.
        const std::string expected = (row.namesFinal ? "out.png" : temp) + ": No space left on device";
        try {
            output.write([&](const std::string& path) {
                EXPECT_EQ(path, temp);
                if (row.usage)
                    throw UsageError(path + ": No space left on device");
                throw std::runtime_error(path + ": No space left on device");
            });
            ADD_FAILURE() << "the failure was lost";
        } catch (const UsageError& e) {
            EXPECT_TRUE(row.usage);
            EXPECT_EQ(std::string(e.what()), expected);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(row.usage);
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

// Both files are still pending when the signal is raised, one written and one empty. No destructor
// runs, so only the signal handling can remove them.
void interruptWhileWriting(int signal, Temporary temporary)
{
    OutputFile first("a.png", temporary);
    OutputFile second("b.png", temporary);
    std::ofstream(first.tempPath()) << "partial";
    std::raise(signal);
}

TEST(RenderOutputFile, AnInterruptRemovesEveryPendingFileAndEndsByTheSignal)
{
    testing::InTempDirectory dir;
    struct Row { int signal; Temporary temporary; };
    // A kill that cannot be handled leaves nothing only where nothing has a name.
    const Row rows[] = {
        {SIGINT, Temporary::Named},   {SIGTERM, Temporary::Named},   {SIGHUP, Temporary::Named},
        {SIGINT, Temporary::Unnamed}, {SIGKILL, Temporary::Unnamed},
    };
    for (const Row& row : rows) {
        // EXPECT_EXIT runs this in a child process. KilledBySignal passes only if the handling
        // ends the child by the same signal after cleaning up. The count is taken afterwards in
        // this process.
        EXPECT_EXIT(interruptWhileWriting(row.signal, row.temporary), ::testing::KilledBySignal(row.signal), "")
            << row.signal;
        EXPECT_EQ(entries("."), 0) << row.signal;
    }
}

}  // namespace
}  // namespace quillon::render
