/*
 * Reads a counts file back into CountsFileData and refuses anything it cannot read exactly, with
 * one CountsFileError line. FileIn feeds OpenEXR from a stdio file and remembers whether reading
 * failed or the file ran out. scanHeader walks the raw header before OpenEXR does, so that no
 * attribute size can make it allocate more than the file holds. guarded turns OpenEXR's exceptions
 * into refusals, using what FileIn saw. readCountsFile then checks the header's sizes and
 * channels, lets the caller's check see it, allocates the grids, and reads the rows a block at a
 * time, joining each sum's two UINT halves.
 */
#include "render/look/CountsFile.h"

#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfName.h>
#include <ImfStringAttribute.h>
#include <ImfVersion.h>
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

// Remembers whether the file ended early or could not be read, so that a
// refusal says so rather than what OpenEXR made of it.
class FileIn : public Imf::IStream {
public:
    // Opens the file and takes its size from fstat. Any failure, or a path that is not a regular
    // file, is kept in error_ and leaves size_ at 0; readCountsFile refuses such a file before any
    // read.
    explicit FileIn(const std::string& path)
        : Imf::IStream(path.c_str()), file_(std::fopen(path.c_str(), "rb"))
    {
        struct stat info {};
        if (!file_) {
            error_ = std::strerror(errno);
        } else if (fstat(fileno(file_), &info) != 0) {
            error_ = std::strerror(errno);
        } else if (!S_ISREG(info.st_mode)) {
            error_ = "not a regular file";
        } else {
            size_ = static_cast<uint64_t>(info.st_size);
        }
    }
    ~FileIn() override
    {
        if (file_)
            std::fclose(file_);
    }

    const std::string& error() const { return error_; }
    bool cutShort() const { return cutShort_; }
    uint64_t size() const { return size_; }
    // The bytes between the position and the size fstat gave, or 0 once the position is at or past
    // that size, as after a seek beyond the end.
    uint64_t left() const { return position_ < size_ ? size_ - position_ : 0; }

    // Any read that gets fewer bytes than asked for throws. First it marks whether the stream
    // failed (keeping errno, unless an error is already held) or simply ended, so that guarded can
    // report that in place of OpenEXR's message. Returns whether bytes remain after this read.
    bool read(char c[], int n) override
    {
        if (n < 0)
            throw IEX_NAMESPACE::InputExc("negative read");
        const size_t got = std::fread(c, 1, static_cast<size_t>(n), file_);
        position_ += got;
        if (got != static_cast<size_t>(n)) {
            if (std::ferror(file_)) {
                if (error_.empty())
                    error_ = std::strerror(errno);
            } else {
                cutShort_ = true;
            }
            throw IEX_NAMESPACE::InputExc("the file is cut short");
        }
        return position_ < size_;
    }
    uint64_t tellg() override { return position_; }
    // A position above INT64_MAX cannot be an off_t and is refused before fseeko is called. A seek
    // past the end succeeds, and the next read then comes up short.
    void seekg(uint64_t position) override
    {
        if (position > static_cast<uint64_t>(INT64_MAX) ||
            fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0)
            throw IEX_NAMESPACE::InputExc("cannot seek in the file");
        position_ = position;
    }
    // Clears the stream's end-of-file and error indicators.
    void clear() override { std::clearerr(file_); }

private:
    std::FILE* file_;
    std::string error_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool cutShort_ = false;
};

// Throws the one error type the reader gives, with the path before the reason.
[[noreturn]] void refuse(const std::string& path, const std::string& reason)
{
    throw CountsFileError(path + ": " + oneLine(reason));
}

// Assembles four bytes least significant first, so the magic number and the version read the same
// on any host.
uint32_t littleEndian32(const unsigned char* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

// Reads bytes up to a NUL. A name that passes Imf::Name::MAX_LENGTH without one is refused rather
// than growing on through a damaged file, and a file that ends first throws from read.
std::string readName(FileIn& in, const std::string& path)
{
    std::string name;
    for (char c; in.read(&c, 1), c != '\0';) {
        name += c;
        if (name.size() > static_cast<size_t>(Imf::Name::MAX_LENGTH))
            refuse(path, "damaged OpenEXR file: a header name is too long");
    }
    return name;
}

// The bytes OpenEXR reads for an attribute of a type of fixed size, whatever
// size the header gives it.
int fixedSizeOf(const std::string& type)
{
    static const std::pair<const char*, int> kSizes[] = {
        {"compression", 1}, {"lineOrder", 1}, {"envmap", 1}, {"deepImageState", 1}, {"int", 4}, {"float", 4},
        {"double", 8},      {"v2i", 8},       {"v2f", 8},    {"rational", 8},       {"timecode", 8}, {"tiledesc", 9},
        {"v3i", 12},        {"v3f", 12},      {"box2i", 16}, {"box2f", 16},         {"v2d", 16},    {"v3d", 24},
        {"keycode", 28},    {"chromaticities", 32}, {"m33f", 36}, {"m44f", 64},     {"m33d", 72},   {"m44d", 128}};
    for (const auto& [name, size] : kSizes)
        if (type == name)
            return size;
    // Gives -1 for any type not listed, which includes string, floatvector and chlist, whose sizes
    // vary.
    return -1;
}

// Whether a channel list's value is its entries (a name, then 16 bytes) and the
// empty name that ends them, exactly filling its size.
bool soundChannelList(const std::string& value)
{
    // Steps over each entry, which is its name up to a NUL plus 16 bytes, until the empty name.
    // Example: a single channel "Y" is 'Y', a NUL, 16 bytes and the final NUL, 19 bytes in all; at
    // reaches 18, finds the NUL there, and 18 + 1 equals 19. An entry whose 16 bytes run past the
    // end leaves at beyond the size, and an empty value fails as well.
    size_t at = 0;
    while (at < value.size() && value[at] != '\0') {
        const size_t end = value.find('\0', at);
        if (end == std::string::npos)
            return false;
        at = end + 1 + 16;
    }
    return at + 1 == value.size();
}

// OpenEXR allocates an attribute's value by the size the header gives before
// reading it, and reads some types by their own size or until their own end,
// whatever the header gives; it then takes what follows for the next
// attribute, whose size may be anything. Walks the header first and refuses
// one that claims more bytes than the file has, a type read otherwise than by
// its size, or a type that allocates by sizes inside its value (string
// vectors, previews, ID manifests), which counts files never hold. Returns the
// version field.
int scanHeader(FileIn& in, const std::string& path)
{
    unsigned char start[8] = {};
    // Asks only for the bytes that are there, up to 8, so that a short file is refused below by
    // what it holds and not by a throw from read.
    const size_t got = static_cast<size_t>(std::min<uint64_t>(in.size(), 8));
    in.read(reinterpret_cast<char*>(start), static_cast<int>(got));
    // Fewer than 4 bytes cannot hold the magic number, and an empty file is named as such.
    if (got < 4 || static_cast<int>(littleEndian32(start)) != Imf::MAGIC)
        refuse(path, in.size() == 0 ? "not an OpenEXR file (it is empty)" : "not an OpenEXR file");
    if (got < 8)
        refuse(path, "the file is cut short");
    const int version = static_cast<int>(littleEndian32(start + 4));
    if (Imf::getVersion(version) != Imf::EXR_VERSION || !Imf::supportsFlags(Imf::getFlags(version)))
        refuse(path, "an OpenEXR file of a version this program does not read");
    // Only a single-part scan-line image is read; the message names which other kind the file is.
    if (Imf::isTiled(version) || Imf::isMultiPart(version) || Imf::isNonImage(version))
        refuse(path, std::string("an OpenEXR file, but not QUILLON counts: it is ") +
                         (Imf::isMultiPart(version) ? "of several images"
                          : Imf::isNonImage(version) ? "deep"
                                                     : "tiled"));
    // The header is a run of attributes, each a name, a type name, a 4-byte size and that many
    // bytes, and the run ends with an empty name.
    for (std::string name; !(name = readName(in, path)).empty();) {
        const std::string type = readName(in, path);
        unsigned char sizeBytes[4];
        in.read(reinterpret_cast<char*>(sizeBytes), 4);
        const auto size = static_cast<int32_t>(littleEndian32(sizeBytes));
        // The size is read as signed, as OpenEXR reads it. A negative size, or one larger than
        // what is left of the file, is refused here before OpenEXR could allocate for it.
        if (size < 0 || static_cast<uint64_t>(size) > in.left())
            refuse(path, "the file is cut short or damaged: a header attribute runs past its end");
        const int fixed = fixedSizeOf(type);
        // A fixed type with another size would make OpenEXR read a different number of bytes than
        // the header gives, and so lose its place at the next attribute.
        if (fixed >= 0 && size != fixed)
            refuse(path, "damaged: the header attribute \"" + name.substr(0, 40) + "\" of type " + type.substr(0, 40) +
                             " gives " + std::to_string(size) + " bytes, not " + std::to_string(fixed));
        // The channel list is read and walked here because OpenEXR reads it up to its own end
        // rather than by its size.
        if (type == "chlist") {
            std::string value(static_cast<size_t>(size), '\0');
            in.read(value.data(), size);
            if (!soundChannelList(value))
                refuse(path, "damaged: the channel list does not fill its " + std::to_string(size) + " bytes");
            continue;
        }
        // Of the types whose size varies, only strings and float vectors of whole floats get
        // through; every other unlisted type is refused.
        if (fixed < 0 && type != "string" && !(type == "floatvector" && size % 4 == 0))
            refuse(path, "an OpenEXR file, but not QUILLON counts: its header holds an attribute of type " +
                             type.substr(0, 40));
        // Skips the value without reading it; the size check above keeps the target within the
        // file.
        in.seekg(in.tellg() + static_cast<uint64_t>(size));
    }
    return version;
}

// Runs a step that calls OpenEXR, turning whatever it throws into one line.
// A refusal of our own passes as it is, and so does running out of memory.
template <typename Step>
void guarded(FileIn& in, const std::string& path, Step step)
{
    try {
        step();
    } catch (const CountsFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // What FileIn saw comes first: a failure to read, then an early end. OpenEXR's own message
        // is used only when neither happened.
        if (!in.error().empty())
            refuse(path, in.error());
        if (in.cutShort())
            refuse(path, "the file is cut short");
        refuse(path, std::string("damaged OpenEXR file: ") + e.what());
    } catch (...) {
        refuse(path, "damaged OpenEXR file");
    }
}

// Names a pixel type for the refusals.
const char* typeName(Imf::PixelType type)
{
    switch (type) {
    case Imf::UINT: return "UINT";
    case Imf::HALF: return "HALF";
    case Imf::FLOAT: return "FLOAT";
    default: return "an unknown type";
    }
}

// Every channel the reader relies on must exist, hold UINT, and have a sample at every pixel,
// because the frame buffer below gives each channel one slot per pixel.
void checkChannel(const Imf::Header& header, const char* name, const std::string& path)
{
    const Imf::Channel* channel = header.channels().findChannel(name);
    if (!channel)
        refuse(path, std::string("the channel \"") + name + "\" is missing");
    if (channel->type != Imf::UINT)
        refuse(path, std::string("the channel \"") + name + "\" holds " + typeName(channel->type) +
                         ", not UINT");
    if (channel->xSampling != 1 || channel->ySampling != 1)
        refuse(path, "damaged: the channel \"" + std::string(name) + "\" is sampled " +
                         std::to_string(channel->xSampling) + "x" +
                         std::to_string(channel->ySampling) + ", not at every pixel of the grid");
}

// Whether the file holds the sums of these channel pairs; all of them or none.
bool hasSums(const Imf::Header& header, std::initializer_list<SumChannels> pairs,
             const std::string& path)
{
    // Example: a file with cos.lo alone finds a channel, so it must have all four cos and sin
    // halves, and it is refused for the missing cos.hi. With none of them present, the function
    // returns false without checking.
    bool any = false;
    for (const SumChannels& pair : pairs)
        any = any || header.channels().findChannel(pair.lo) || header.channels().findChannel(pair.hi);
    if (any) {
        for (const SumChannels& pair : pairs) {
            checkChannel(header, pair.lo, path);
            checkChannel(header, pair.hi, path);
        }
    }
    return any;
}

}  // namespace

CountsFileData readCountsFile(const std::string& path, const CountsHeaderCheck& check)
{
    FileIn in(path);
    if (!in.error().empty())
        refuse(path, in.error());

    Imf::Header header;
    guarded(in, path, [&] {
        int version = scanHeader(in, path);
        // The walk leaves the stream past the header, so OpenEXR reads the same header again from
        // just after the magic number and version.
        in.seekg(8);
        header.readFrom(in, version);
    });

    // Any OpenEXR image without this string attribute is refused as not ours.
    const auto* marker = header.findTypedAttribute<Imf::StringAttribute>(kCountsMarkerKey);
    if (!marker)
        refuse(path, std::string("an OpenEXR file, but not QUILLON counts (no ") + kCountsMarkerKey +
                         " attribute)");
    if (marker->value() != kCountsVersion)
        refuse(path, "QUILLON counts of format " + marker->value().substr(0, 20) +
                         "; this program reads format " + kCountsVersion);

    // In 64 bits: a forged window's corners may be anywhere in int.
    const Box2i window = header.dataWindow();
    // Example: corners at -2^31 and 2^31-1 give a width of 2^32, which gridProblem refuses and
    // which would have overflowed an int.
    const int64_t width = int64_t{window.max.x} - window.min.x + 1;
    const int64_t height = int64_t{window.max.y} - window.min.y + 1;
    if (std::string problem = gridProblem(width, height); !problem.empty())
        refuse(path, problem);
    // The display window must equal the data window, as writeCountsFile writes them.
    if (header.displayWindow() != window)
        refuse(path, "damaged: the data window is not the display window");
    // Whatever OpenEXR's sanityCheck finds wrong with the header comes back as a refusal.
    guarded(in, path, [&] { header.sanityCheck(); });
    const Imf::Compression compression = header.compression();
    // Only the compressions whose packing kMostPackedBytes bounds are accepted, so that the size
    // check below holds.
    if (compression != Imf::NO_COMPRESSION && compression != Imf::RLE_COMPRESSION &&
        compression != Imf::ZIPS_COMPRESSION && compression != Imf::ZIP_COMPRESSION)
        refuse(path, "an OpenEXR file, but not QUILLON counts: it is compressed otherwise than with ZIP, RLE or "
                     "nothing");
    // Before anything is allocated: a grid its file is too small to hold.
    const uint64_t countBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint32_t);
    // Example: a 1000x1000 grid holds 4,000,000 bytes of counts, which is 3875 after the division,
    // so a file of 3874 bytes or fewer is refused. The product cannot overflow, because
    // gridProblem has bounded the pixels to 2^31.
    if (countBytes / kMostPackedBytes > in.size())
        refuse(path, "damaged: a grid of " + std::to_string(width) + "x" + std::to_string(height) + " holds " +
                         std::to_string(countBytes) + " bytes of counts, more than a file of " +
                         std::to_string(in.size()) + " bytes can (at most " + std::to_string(kMostPackedBytes) +
                         " bytes for each of its own)");

    int channelCount = 0;
    for (auto i = header.channels().begin(); i != header.channels().end(); ++i)
        ++channelCount;
    if (channelCount > kMaxChannels)
        refuse(path, "damaged: " + std::to_string(channelCount) + " channels, more than " +
                         std::to_string(kMaxChannels));
    // count is the only channel every file must hold. nearest stands alone rather than in a pair
    // of halves.
    checkChannel(header, "count", path);
    const bool values = hasSums(header, {kValue}, path);
    const bool directions = hasSums(header, {kCos, kSin}, path);
    const bool nearness = hasSums(header, {kNearness}, path);
    const bool nearest = header.channels().findChannel(kNearest) != nullptr;
    if (nearest)
        checkChannel(header, kNearest, path);

    CountsFileData data;
    data.width = static_cast<int>(width);
    data.height = static_cast<int>(height);
    // Keeps the string attributes under the prefix as the text and leaves out the marker;
    // attributes of other types or keys are dropped.
    for (auto i = header.begin(); i != header.end(); ++i) {
        const std::string key = i.name();
        const auto* text = dynamic_cast<const Imf::StringAttribute*>(&i.attribute());
        if (text && key.rfind(kKeyPrefix, 0) == 0 && key != kCountsMarkerKey)
            data.text.emplace_back(key, text->value());
    }
    // The check runs after every header test and before any grid is allocated. It is outside
    // guarded, so whatever it throws passes unchanged.
    if (check)
        check({.width = data.width, .height = data.height, .valueSums = values, .directionSums = directions,
               .nearnessSums = nearness, .nearest = nearest, .text = &data.text});
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    data.counts.resize(n);
    if (values)
        data.valueSums.resize(n);
    if (directions) {
        data.cosSums.resize(n);
        data.sinSums.resize(n);
    }
    if (nearness)
        data.nearnessSums.resize(n);
    if (nearest)
        data.nearest.resize(n);

    guarded(in, path, [&] {
        // InputFile reads the header again from the start of the stream.
        in.seekg(0);
        Imf::InputFile file(in);
        // This refusal is thrown inside guarded, but as a CountsFileError it passes through
        // unchanged.
        if (!file.isComplete())
            refuse(path, "damaged or cut short: rows are missing");
        // Example: a width of 1000 gives 65 rows, or 65000 pixels a block; any width over 65536
        // gives one row; a grid shorter than a block is read in one.
        const int rows = std::min(rowsPerBlock(data.width), data.height);  // a small grid, a small block
        const size_t blockPixels = static_cast<size_t>(rows) * static_cast<size_t>(data.width);
        // The scratch halves hold two buffers for each sum, in the order value, cos, sin and
        // nearness. They stay empty when the file has no sums and are reused for every block.
        std::vector<uint32_t> halves[8];
        for (std::vector<uint32_t>& half : halves)
            half.resize(values || directions || nearness ? blockPixels : 0);
        for (int y = 0; y < data.height; y += rows) {
            const int count = std::min(rows, data.height - y);
            const size_t first = static_cast<size_t>(y) * static_cast<size_t>(data.width);
            // Each slice is anchored so that its buffer's first element is the pixel at the
            // block's first row and the window's left edge, because OpenEXR addresses pixels in
            // window coordinates, not from 0.
            const V2i origin(window.min.x, window.min.y + y);
            Imf::FrameBuffer frame;
            const auto insert = [&](const char* name, uint32_t* pixels) {
                frame.insert(name, Imf::Slice::Make(Imf::UINT, pixels, origin, data.width, count));
            };
            // Counts and nearest points need no joining, so they are read straight into their
            // place in data.
            insert("count", data.counts.data() + first);
            if (values) {
                insert(kValue.lo, halves[0].data());
                insert(kValue.hi, halves[1].data());
            }
            if (directions) {
                insert(kCos.lo, halves[2].data());
                insert(kCos.hi, halves[3].data());
                insert(kSin.lo, halves[4].data());
                insert(kSin.hi, halves[5].data());
            }
            if (nearness) {
                insert(kNearness.lo, halves[6].data());
                insert(kNearness.hi, halves[7].data());
            }
            if (nearest)
                insert(kNearest, data.nearest.data() + first);
            // A new frame buffer is set for each block, since every slice's origin moves with the
            // block.
            file.setFrameBuffer(frame);
            // readPixels takes the first and last rows, both inclusive, in window coordinates.
            file.readPixels(origin.y, origin.y + count - 1);

            const size_t pixels = static_cast<size_t>(count) * static_cast<size_t>(data.width);
            for (size_t i = 0; values && i < pixels; ++i)
                data.valueSums[first + i] = joined(halves[0][i], halves[1][i]);
            for (size_t i = 0; directions && i < pixels; ++i) {
                // The halves hold a 64-bit two's complement sum. Example: -1 is stored as two
                // halves of all ones, which join to 2^64 - 1, and the cast turns that back into
                // -1.
                data.cosSums[first + i] = static_cast<int64_t>(joined(halves[2][i], halves[3][i]));
                data.sinSums[first + i] = static_cast<int64_t>(joined(halves[4][i], halves[5][i]));
            }
            for (size_t i = 0; nearness && i < pixels; ++i)
                data.nearnessSums[first + i] = joined(halves[6][i], halves[7][i]);
        }
    });
    return data;
}

}  // namespace quillon::render
