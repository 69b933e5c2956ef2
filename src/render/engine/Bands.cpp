/*
 * Makes a density picture in two sweeps over row bands and streams it to a PNG. The first sweep
 * counts each band through countPicture, limited to that band's supersampled rows. It adds each
 * band to a CountSummary and to the lit-pixel total, and, unless the plan recounts, appends the
 * band's grids to a ScratchFile. The second sweep builds one Tone from the whole summary. Inside
 * OutputFile::write it gets each band back, read from the scratch file in the order it was written
 * or counted again, and colours it into a PngWriter. Progress runs across both sweeps by
 * offsetting each count's Control.
 */
#include "render/engine/Bands.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "render/image/OutputFile.h"
#include "render/image/PngFile.h"
#include "render/image/UsageError.h"
#include "render/look/Palette.h"
#include "render/look/Tone.h"

namespace quillon::render {
namespace {

std::string folderOf(const std::string& path)
{
    // "out.png" has an empty parent, so the scratch file goes in the current folder.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// A file of the bands' counts, without a name in its folder: nothing is left
// behind however the program ends. Where the filesystem cannot make a file
// without a name, it is named for the moment between making and unlinking it.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& folder) : folder_(folder)
    {
        // O_TMPFILE makes a file without a name. Where the filesystem refuses it, the named
        // fallback below is used.
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            return;
        std::string name = folder + "/.quillon-bands-XXXXXX";
        // mkostemp fills in the X's and opens the file. Unlinking it right away leaves only the
        // descriptor holding it.
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0)
            fail("cannot be made");
        ::unlink(name.c_str());
    }
    // Closing the last descriptor frees the unlinked file's space.
    ~ScratchFile() { ::close(fd_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Grids are appended in this order; read() must take them back in the same order and sizes.
    void write(const CountGrids& grids)
    {
        put(grids.counts.data(), grids.counts.size() * sizeof(uint32_t));
        put(grids.values.data(), grids.values.size() * sizeof(uint64_t));
        put(grids.cosines.data(), grids.cosines.size() * sizeof(int64_t));
        put(grids.sines.data(), grids.sines.size() * sizeof(int64_t));
    }

    // The next band's counts, as written.
    CountGrids read(size_t pixels, OrbitColour colour)
    {
        // The pixels and colour must be those the band was counted with, or every later band is
        // read from the wrong offset.
        CountGrids grids(pixels, colour);
        get(grids.counts.data(), grids.counts.size() * sizeof(uint32_t));
        get(grids.values.data(), grids.values.size() * sizeof(uint64_t));
        get(grids.cosines.data(), grids.cosines.size() * sizeof(int64_t));
        get(grids.sines.data(), grids.sines.size() * sizeof(int64_t));
        return grids;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error("the scratch file for the picture's bands in " + folder_ + " " + what + ": " +
                                 std::strerror(errno));
    }

    // pwrite may write less than asked, so it loops on. An EINTR is retried, and any other
    // failure, such as a full disk, throws with errno's reason.
    void put(const void* data, size_t bytes)
    {
        const auto* from = static_cast<const char*>(data);
        while (bytes > 0) {
            const ssize_t done = ::pwrite(fd_, from, bytes, static_cast<off_t>(written_));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                fail("cannot be written");
            from += done;
            bytes -= static_cast<size_t>(done);
            written_ += static_cast<uint64_t>(done);
        }
    }

    void get(void* data, size_t bytes)
    {
        auto* into = static_cast<char*>(data);
        while (bytes > 0) {
            const ssize_t done = ::pread(fd_, into, bytes, static_cast<off_t>(read_));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                // A read that finds the end of the file sets no errno, so EIO gives the message a
                // reason.
                if (done == 0)
                    errno = EIO;
                fail("cannot be read back");
            }
            into += done;
            bytes -= static_cast<size_t>(done);
            read_ += static_cast<uint64_t>(done);
        }
    }

    std::string folder_;
    int fd_ = -1;
    // Separate offsets: all writes happen in the first sweep, all reads in the second, each from
    // the start.
    uint64_t written_ = 0, read_ = 0;
};

}  // namespace

RenderResult renderInBands(const RenderSettings& s, const std::string& path, const BandPlan& plan,
                           const Control& control)
{
    // Height 1000 is covered by 4 bands of 250 rows; 3 bands of 300 reach only 900 and are
    // refused.
    if (s.request.style != Style::Density || plan.bands < 1 || plan.rows < 1 ||
        static_cast<int64_t>(plan.bands) * plan.rows < s.request.framing.height)
        throw std::invalid_argument("renderInBands: a plan that does not cover the picture");
    OutputFile file(path, OutputFile::Temporary::Unnamed);
    RenderSettings resolved = s;
    resolveColourRange(resolved);
    const int width = s.request.framing.width, height = s.request.framing.height, aa = s.request.supersampling;
    // Clamped to the height: with 300 rows a band, bands start at 0, 300, 600 and 900, and band 4
    // "starts" at 1000, so the last band has 100 rows.
    const auto firstRow = [&](int band) { return std::min(height, band * plan.rows); };
    const auto countedPixels = [&](int band) {
        // In supersampled pixels: 100 rows, aa 2 and width 800 give 200 × 1600 = 320,000.
        return static_cast<size_t>(firstRow(band + 1) - firstRow(band)) * aa * static_cast<size_t>(width) * aa;
    };
    int sweep = 0;
    const auto count = [&](int band) {
        // Every count, in either sweep, runs all the points. The third count made is told as
        // coming after 2 × points.
        const uint64_t before = static_cast<uint64_t>(sweep++) * s.request.points;
        return countPicture(resolved, control.part(before), RowBand{firstRow(band) * aa, firstRow(band + 1) * aa});
    };
    const Colouring look = colouringOf(s);

    // First sweep: the tone's summary of every band, and their counts put by.
    RenderResult result;
    result.points = s.request.points;
    CountSummary summary(look.curve == ToneCurve::Equalized);
    std::optional<ScratchFile> scratch;
    if (!plan.recount)
        scratch.emplace(folderOf(path));
    // Bands that would start at or past the height are skipped, so a plan with spare bands is
    // fine.
    for (int band = 0; band < plan.bands && firstRow(band) < height; ++band) {
        const DensityCounter counter = count(band);
        const CountGrids& grids = counter.grids();
        if (band == 0)
            result.caption = counter.caption();
        summary.add(grids.counts.data(), grids.counts.size());
        result.litPixels += static_cast<uint64_t>(
            std::count_if(grids.counts.begin(), grids.counts.end(), [](uint32_t c) { return c != 0; }));
        if (scratch)
            scratch->write(grids);
    }

    // Second sweep: every band toned as the whole picture is, and written.
    const Tone tone(summary, look.curve, look.controls);
    file.write([&](const std::string& to) {
        PngWriter writer(to, width, height, s.look.depth, metadataOf(s, result.caption));
        for (int band = 0; band < plan.bands && firstRow(band) < height; ++band) {
            const CountGrids grids =
                scratch ? scratch->read(countedPixels(band), s.look.colour) : count(band).takeGrids();
            writer.write(colourise(grids.view(), width, firstRow(band + 1) - firstRow(band), aa, look, tone));
            if (scratch) {
                // With a scratch file nothing is counted here, so progress is told by rows
                // written. With 1e9 points, 4 counts made and height 1000, finishing the band that
                // ends at row 500 tells 4.5e9.
                control.reached(
                    static_cast<uint64_t>(sweep) * s.request.points +
                    static_cast<uint64_t>(static_cast<double>(s.request.points) * firstRow(band + 1) / height));
                // A stop throws out of write(), so commit() is never reached.
                control.throwIfStopped();
            }
        }
        writer.finish();
    });
    file.commit();
    return result;
}

}  // namespace quillon::render
