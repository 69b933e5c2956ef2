/*
 * Writes CountsFileData as a scan-line OpenEXR file laid out as CountsFile.h gives. dataProblem
 * checks the grids and the text before any file is opened, so bad data leaves no file behind.
 * WriteBlock fills each block's float views and split UINT halves, and points a frame buffer at
 * them and straight at the counts. FileOut passes OpenEXR's bytes to stdio and keeps the first
 * failure, which writeCountsFile reports once the file is closed.
 */
#include "render/look/CountsFile.h"

#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfName.h>
#include <ImfOutputFile.h>
#include <ImfStringAttribute.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <set>
#include <utility>

#include "render/image/UsageError.h"
#include "render/look/CountsFileLayout.h"

namespace quillon::render {
namespace {

namespace Imf = OPENEXR_IMF_NAMESPACE;
using IMATH_NAMESPACE::Box2i;
using IMATH_NAMESPACE::V2i;
using namespace countsfile;

// OpenEXR calls write() as it goes and writes the table of row offsets from
// OutputFile's destructor, which swallows any failure; so the first failure is
// kept here, to be reported once the file is closed.
class FileOut : public Imf::OStream {
public:
    // A file that cannot be created leaves file_ null and the reason in error_; writeCountsFile
    // throws it before OpenEXR writes anything.
    explicit FileOut(const std::string& path)
        : Imf::OStream(path.c_str()), file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_)
            error_ = std::strerror(errno);
    }
    ~FileOut() override
    {
        if (file_)
            std::fclose(file_);
    }

    const std::string& error() const { return error_; }

    void write(const char c[], int n) override
    {
        // Once a failure is held, every later write throws it again, so OpenEXR goes no further.
        if (!error_.empty())
            throw IEX_NAMESPACE::IoExc(error_);
        if (n > 0 && std::fwrite(c, 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n))
            fail();
    }
    uint64_t tellp() override
    {
        const off_t position = ftello(file_);
        // A negative result from ftello is treated as a failure, not returned as a position.
        if (position < 0)
            fail();
        return static_cast<uint64_t>(position);
    }
    void seekp(uint64_t position) override
    {
        if (!error_.empty())
            throw IEX_NAMESPACE::IoExc(error_);
        // A buffered write that fails on that flush surfaces here as a failure.
        if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0)  // flushes first
            fail();
    }

    // Closes now, so that a failure to write the last bytes is seen.
    void close()
    {
        // Taking the pointer first keeps the destructor from closing the file a second time. A
        // failed fclose, as when the last buffered bytes cannot be written, is kept only if no
        // earlier failure was.
        std::FILE* file = std::exchange(file_, nullptr);
        if (file && std::fclose(file) != 0 && error_.empty())
            error_ = std::strerror(errno);
    }

private:
    [[noreturn]] void fail()
    {
        if (error_.empty())
            error_ = errno ? std::strerror(errno) : "write failed";
        throw IEX_NAMESPACE::IoExc(error_);
    }

    std::FILE* file_;
    std::string error_;
};

// Returns, rather than throws, the error with the path before the reason; each caller throws it.
std::runtime_error writeError(const std::string& path, const std::string& reason)
{
    return std::runtime_error(path + ": " + oneLine(reason));
}

std::string dataProblem(const CountsFileData& data)
{
    // The grid is checked first, then each grid's length, then the text, and the first problem
    // found is the one returned.
    if (std::string problem = gridProblem(data.width, data.height); !problem.empty())
        return problem;
    const size_t n = static_cast<size_t>(data.width) * static_cast<size_t>(data.height);
    if (data.counts.size() != n)
        return std::to_string(data.counts.size()) + " counts do not match the grid of " +
               std::to_string(data.width) + "x" + std::to_string(data.height);
    if (!data.valueSums.empty() && data.valueSums.size() != n)
        return "the value sums do not match the grid";
    // The cos and sin sums must both be empty or both be the grid's size.
    if (data.cosSums.size() != data.sinSums.size() || (!data.cosSums.empty() && data.cosSums.size() != n))
        return "the direction sums do not match the grid";
    if (!data.nearnessSums.empty() && data.nearnessSums.size() != n)
        return "the nearness sums do not match the grid";
    if (!data.nearest.empty() && data.nearest.size() != n)
        return "the nearest points do not match the grid";
    std::set<std::string> keys;
    for (const auto& [key, value] : data.text) {
        if (key.rfind(kKeyPrefix, 0) != 0)
            return "the text key \"" + key + "\" does not begin with " + kKeyPrefix;
        if (key == kCountsMarkerKey)
            return std::string("the text key ") + kCountsMarkerKey + " is the file's own";
        if (key.size() > static_cast<size_t>(Imf::Name::MAX_LENGTH))
            return "the text key \"" + key.substr(0, 40) + "...\" is over 255 bytes";
        // Example: the key "quillon:a" followed by a NUL and "b" is named only as "quillon:a", cut
        // at its NUL, so the message holds no NUL.
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            return "the text of \"" + key.substr(0, key.find('\0')) + "\" holds a NUL";
        // The set finds a key given twice.
        if (!keys.insert(key).second)
            return "the text key \"" + key + "\" is given twice";
    }
    return {};
}

// Fills the channels computed from the counts and sums for rows [y, y + rows)
// and points a frame buffer at them.
struct WriteBlock {
    // The buffers are kept across blocks, and each fill resizes them to its block.
    std::vector<float> y, colour, directionX, directionY, depth;
    std::vector<uint32_t> valueLo, valueHi, cosLo, cosHi, sinLo, sinHi, nearnessLo, nearnessHi;

    Imf::FrameBuffer fill(const CountsFileData& data, int firstRow, int rows)
    {
        const size_t width = static_cast<size_t>(data.width);
        const size_t first = static_cast<size_t>(firstRow) * width;
        const size_t n = static_cast<size_t>(rows) * width;
        const V2i origin(0, firstRow);
        Imf::FrameBuffer frame;
        const auto insert = [&](const char* name, Imf::PixelType type, const void* pixels) {
            frame.insert(name, Imf::Slice::Make(type, pixels, origin, data.width, rows));
        };

        y.resize(n);
        for (size_t i = 0; i < n; ++i)
            y[i] = static_cast<float>(data.counts[first + i]);
        insert("Y", Imf::FLOAT, y.data());
        // The exact counts are pointed to in data itself, with no copy.
        insert("count", Imf::UINT, data.counts.data() + first);

        // Sums of values of 0 to 65535 a point: their mean for viewers, and
        // their halves exactly.
        const auto splitSums = [&](const std::vector<uint64_t>& sums, auto& mean, auto& lo, auto& hi) {
            mean.resize(n);
            lo.resize(n);
            hi.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const uint32_t count = data.counts[first + i];
                const uint64_t sum = sums[first + i];
                // Example: a count of 2 with a sum of 65535 gives a mean of 0.5. A pixel with a
                // count of 0 gets 0 instead of a division by zero.
                mean[i] = count ? static_cast<float>(static_cast<double>(sum) / count / 65535.0) : 0.0f;
                lo[i] = low(sum);
                hi[i] = high(sum);
            }
        };
        if (!data.valueSums.empty()) {
            splitSums(data.valueSums, colour, valueLo, valueHi);
            insert("colour", Imf::FLOAT, colour.data());
            insert(kValue.lo, Imf::UINT, valueLo.data());
            insert(kValue.hi, Imf::UINT, valueHi.data());
        }
        if (!data.cosSums.empty()) {
            for (auto* v : {&directionX, &directionY})
                v->resize(n);
            for (auto* v : {&cosLo, &cosHi, &sinLo, &sinHi})
                v->resize(n);
            for (size_t i = 0; i < n; ++i) {
                const uint32_t count = data.counts[first + i];
                const int64_t c = data.cosSums[first + i];
                const int64_t s = data.sinSums[first + i];
                // Example: a count of 4 with a cos sum of -65534 gives -0.5.
                directionX[i] = count ? static_cast<float>(static_cast<double>(c) / count / 32767.0) : 0.0f;
                directionY[i] = count ? static_cast<float>(static_cast<double>(s) / count / 32767.0) : 0.0f;
                // The cast to unsigned keeps the two's complement bits, and the reader's joined
                // and signed cast restore the sum from them.
                cosLo[i] = low(static_cast<uint64_t>(c));
                cosHi[i] = high(static_cast<uint64_t>(c));
                sinLo[i] = low(static_cast<uint64_t>(s));
                sinHi[i] = high(static_cast<uint64_t>(s));
            }
            insert("direction.x", Imf::FLOAT, directionX.data());
            insert("direction.y", Imf::FLOAT, directionY.data());
            insert(kCos.lo, Imf::UINT, cosLo.data());
            insert(kCos.hi, Imf::UINT, cosHi.data());
            insert(kSin.lo, Imf::UINT, sinLo.data());
            insert(kSin.hi, Imf::UINT, sinHi.data());
        }
        if (!data.nearnessSums.empty()) {
            splitSums(data.nearnessSums, depth, nearnessLo, nearnessHi);
            insert("depth", Imf::FLOAT, depth.data());
            insert(kNearness.lo, Imf::UINT, nearnessLo.data());
            insert(kNearness.hi, Imf::UINT, nearnessHi.data());
        }
        if (!data.nearest.empty())
            insert(kNearest, Imf::UINT, data.nearest.data() + first);
        return frame;
    }
};


}  // namespace

void writeCountsFile(const std::string& path, const CountsFileData& data)
{
    // Bad data is refused before the file is opened or created.
    if (std::string problem = dataProblem(data); !problem.empty())
        throw writeError(path, problem);

    // A header made from the width and height gives the data and display windows both as
    // (0,0)-(width-1,height-1), as the reader requires.
    Imf::Header header(data.width, data.height);
    header.compression() = Imf::ZIP_COMPRESSION;
    Imf::ChannelList& channels = header.channels();
    channels.insert("Y", Imf::Channel(Imf::FLOAT));
    channels.insert("count", Imf::Channel(Imf::UINT));
    if (!data.valueSums.empty()) {
        channels.insert("colour", Imf::Channel(Imf::FLOAT));
        channels.insert(kValue.lo, Imf::Channel(Imf::UINT));
        channels.insert(kValue.hi, Imf::Channel(Imf::UINT));
    }
    if (!data.cosSums.empty()) {
        channels.insert("direction.x", Imf::Channel(Imf::FLOAT));
        channels.insert("direction.y", Imf::Channel(Imf::FLOAT));
        for (const SumChannels& pair : {kCos, kSin}) {
            channels.insert(pair.lo, Imf::Channel(Imf::UINT));
            channels.insert(pair.hi, Imf::Channel(Imf::UINT));
        }
    }
    if (!data.nearnessSums.empty()) {
        channels.insert("depth", Imf::Channel(Imf::FLOAT));
        channels.insert(kNearness.lo, Imf::Channel(Imf::UINT));
        channels.insert(kNearness.hi, Imf::Channel(Imf::UINT));
    }
    if (!data.nearest.empty())
        channels.insert(kNearest, Imf::Channel(Imf::UINT));
    header.insert(kCountsMarkerKey, Imf::StringAttribute(kCountsVersion));
    for (const auto& [key, value] : data.text)
        header.insert(key, Imf::StringAttribute(value));

    FileOut out(path);
    if (!out.error().empty())
        throw writeError(path, out.error());
    try {
        // The OutputFile lives inside the try, so its destructor, which writes the table of row
        // offsets, has run before either the catch or the close that follows.
        Imf::OutputFile file(out, header);
        WriteBlock block;
        // The rows are written in blocks of the same height the reader uses; a width of 1000 gives
        // 65 rows.
        const int rows = rowsPerBlock(data.width);
        for (int y = 0; y < data.height; y += rows) {
            const int n = std::min(rows, data.height - y);
            file.setFrameBuffer(block.fill(data, y, n));
            // Each call writes the next n rows in order, and these match y because the blocks run
            // from the top row down.
            file.writePixels(n);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory passes as it is.
        throw;
    } catch (const std::exception& e) {
        // The file is closed first so that a failure to flush is caught too, and the stream's own
        // reason is preferred to OpenEXR's message.
        out.close();
        throw writeError(path, out.error().empty() ? e.what() : out.error());
    }
    // Closing can still fail after every row was written, and that failure is reported as well.
    out.close();
    if (!out.error().empty())
        throw writeError(path, out.error());
}

}  // namespace quillon::render
