/*
 * Checks the counts file, an OpenEXR scan-line file marked by a quillon:counts attribute, through
 * writeCountsFile and readCountsFile. Every grid and text entry comes back bit for bit. Files
 * without depth grids match the reference files in the data folder byte for byte. Other OpenEXR
 * readers see float channels of density and means. Every refused read or write gives one line that
 * begins with the path. Grids come from a seeded generator, so a given size always gives the same
 * data; both the reference comparison and the same-bytes check depend on that. Malformed inputs
 * are hand-built headers and cut or patched bytes, written directly through the OpenEXR library.
 */
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>
#include <ImfStdIO.h>
#include <ImfStringAttribute.h>
#include <ImfVersion.h>
#include <ImfXdr.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "render/image/PngFile.h"
#include "render/look/CountsFile.h"
#include "support/InTempDirectory.h"

namespace quillon::render {
namespace {

namespace Imf = OPENEXR_IMF_NAMESPACE;

using testing::bytesOf;
using testing::saveBytes;

// A grid of width x height with counts, and sums and depth grids when asked,
// spread over the whole range of their types; a small random generator of
// our own (without depth grids, the grids of files written before they were).
CountsFileData grid(int width, int height, bool values, bool directions, bool depth = false)
{
    CountsFileData data{.width = width, .height = height};
    uint64_t state = 0x9E3779B97F4A7C15u * static_cast<uint64_t>(width * 31 + height);
    const auto next = [&] {
        // Three xor-shift steps per draw; each draw is a full 64-bit value, and the casts below
        // keep the part each grid needs.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        // Counts keep the low 32 bits of a draw, so they cover the whole uint32 range, zero and
        // the top included.
        data.counts.push_back(static_cast<uint32_t>(next()));
        if (values)
            data.valueSums.push_back(next());
        if (directions) {
            // Reinterpreting the unsigned draw as int64 gives negative sums about half the time,
            // which exercises the signed direction grids.
            data.cosSums.push_back(static_cast<int64_t>(next()));
            data.sinSums.push_back(static_cast<int64_t>(next()));
        }
        if (depth) {
            data.nearnessSums.push_back(next());
            data.nearest.push_back(static_cast<uint32_t>(next()));
        }
    }
    return data;
}

TEST(CountsFile, RoundTripsExactly)
{
    testing::InTempDirectory dir;
    constexpr uint32_t kMaxCount = std::numeric_limits<uint32_t>::max();
    constexpr uint64_t kMaxSum = std::numeric_limits<uint64_t>::max();
    constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    // Values chosen around the edges a lossy or narrower store would blur. (1<<24)+1 has no exact
    // float. 0xFFFFFFFF and 1<<32 sit on either side of the split of a 64-bit sum into its 32-bit
    // lo and hi channels. Both int64 extremes test the sign.
    const CountsFileData edges{
        .width = 3, .height = 2,
        .counts = {0, 1, (1u << 24) + 1, kMaxCount - 1, kMaxCount, 0x80000000u},
        .valueSums = {0, kMaxSum, kMaxSum - 1, uint64_t{1} << 32, 0xFFFFFFFFu, uint64_t{1} << 63},
        .cosSums = {kLeast, kMost, -1, -(int64_t{1} << 32), 0xFFFFFFFF, 0},
        .sinSums = {-(int64_t{1} << 31), kLeast + 1, 1, -2, kMost - 1, 0x100000000},
        .text = {{"quillon:figure", "Hénon"}, {"quillon:caption", "a = 1.4 b = 0.3"}},
    };
    // Each variant below drops grids, so the reader must accept every combination: counts alone,
    // value sums alone, directions alone, and each depth grid alone or with the others.
    CountsFileData countsOnly = edges;
    countsOnly.valueSums.clear();
    countsOnly.cosSums.clear();
    countsOnly.sinSums.clear();
    CountsFileData valuesOnly = edges;
    valuesOnly.cosSums.clear();
    valuesOnly.sinSums.clear();
    CountsFileData directionsOnly = edges;
    directionsOnly.valueSums.clear();
    // The depth grids, each alone and both.
    const std::vector<uint64_t> nearness = {0, kMaxSum, uint64_t{65535} << 32, 0xFFFFFFFFu, 1, uint64_t{1} << 63};
    const std::vector<uint32_t> nearest = {0, 1, kMaxCount, 0x80000000u, kMaxCount - 1, 2};
    CountsFileData everything = edges;
    everything.nearnessSums = nearness;
    everything.nearest = nearest;
    CountsFileData nearnessOnly = countsOnly;
    nearnessOnly.nearnessSums = nearness;
    CountsFileData nearestOnly = valuesOnly;
    nearestOnly.nearest = nearest;
    // Text of any bytes but NUL, of any length, comes back ordered by key.
    CountsFileData text{.width = 2, .height = 1, .counts = {7, 0}};
    text.text = {
        {"quillon:zeta", "last by key, first given"},
        {"quillon:with spaces", "  leading and trailing  "},
        {"quillon:día", "Ünïcödé — 渦 ✓"},
        {"quillon:empty", ""},
        {"quillon:long", std::string(100000, 'x')},
        {"quillon:" + std::string(247, 'k'), "a key of 255 bytes"},
    };

    // grid(70001, 2) makes one row longer than a conversion block. grid(300, 701) makes 210300
    // pixels, which spans several blocks with a short last one. grid(1, 1) is the smallest grid.
    const CountsFileData rows[] = {
        edges, countsOnly, valuesOnly, directionsOnly, text,
        everything, nearnessOnly, nearestOnly,
        grid(1, 1, true, true),
        grid(70001, 2, true, true),  // rows wider than a block of conversion
        grid(300, 701, true, true),  // several blocks, the last one short
        grid(29, 4001, false, true),
        grid(300, 701, true, false, true),
    };
    for (const CountsFileData& data : rows) {
        SCOPED_TRACE(std::to_string(data.width) + "x" + std::to_string(data.height));
        writeCountsFile("counts.exr", data);
        const CountsFileData back = readCountsFile("counts.exr");
        EXPECT_EQ(back.width, data.width);
        EXPECT_EQ(back.height, data.height);
        EXPECT_TRUE(back.counts == data.counts);
        EXPECT_TRUE(back.valueSums == data.valueSums);
        EXPECT_TRUE(back.cosSums == data.cosSums);
        EXPECT_TRUE(back.sinSums == data.sinSums);
        EXPECT_TRUE(back.nearnessSums == data.nearnessSums);
        EXPECT_TRUE(back.nearest == data.nearest);
        // Written text comes back ordered by key; sorting the pairs orders them by key alone
        // because keys are unique.
        TextChunks sorted = data.text;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(back.text, sorted);
    }

    // Nothing of the clock or the machine: the same data gives the same bytes.
    for (const CountsFileData& data : {rows[10], rows[12]}) {
        writeCountsFile("again.exr", data);
        writeCountsFile("counts.exr", data);
        EXPECT_EQ(bytesOf("again.exr"), bytesOf("counts.exr"));
    }
}

// Counts without depth grids are the bytes written before depth grids were
// kept (the data folder's files), and those files read as they were.
TEST(CountsFile, WithoutDepthGridsTheBytesOfBefore)
{
    testing::InTempDirectory dir;
    CountsFileData plain = grid(4, 2, false, false);
    plain.text = {{"quillon:figure", "Henon"}};
    CountsFileData sums = grid(5, 3, true, true);
    sums.text = {{"quillon:caption", "a = 0.4"}, {"quillon:figure", "Hopalong"}};
    for (const auto& [name, before] : {std::pair{"counts-plain.exr", plain}, std::pair{"counts-sums.exr", sums}}) {
        SCOPED_TRACE(name);
        // QUILLON_RENDER_DATA_DIR comes from the build and points at the stored reference files.
        const std::string old = std::string(QUILLON_RENDER_DATA_DIR) + "/" + name;
        // Stops this row at once if the reference file is missing or empty, rather than failing
        // later in the byte comparison.
        ASSERT_FALSE(bytesOf(old).empty());
        writeCountsFile(name, before);
        // Today's writer, given no depth grids, must reproduce the stored bytes exactly, not
        // merely equal data.
        EXPECT_TRUE(bytesOf(name) == bytesOf(old));
        const CountsFileData back = readCountsFile(old);
        EXPECT_TRUE(back.counts == before.counts && back.valueSums == before.valueSums &&
                    back.cosSums == before.cosSums && back.sinSums == before.sinSums);
        // Old files read with both depth grids empty, not zero-filled.
        EXPECT_TRUE(back.nearnessSums.empty() && back.nearest.empty());
    }
}

// The file as other programs see it: an ordinary scan-line EXR whose float
// channels show the density, the mean colour, the mean direction and the
// mean nearness.
TEST(CountsFile, OtherProgramsSeeTheDensityAndMeans)
{
    testing::InTempDirectory dir;
    // Worked means, each sum divided by its count and then by its scale. Pixel 1: 65535/1/65535 =
    // 1. Pixel 2: 1000·32768/1000/65535 = 32768/65535. Pixel 3: −3·32767/3/32767 = −1 on
    // direction.y. Pixel 0 has count 0 and reads 0 in every mean rather than a quotient.
    const CountsFileData data{.width = 2, .height = 2, .counts = {0, 1, 1000, 3},
                              .valueSums = {0, 65535, 1000 * 32768ull, 3},
                              .cosSums = {0, -32767, 1000 * 16384ll, 0},
                              .sinSums = {0, 32767, 0, -3 * 32767},
                              .nearnessSums = {0, 65535, 1000 * 16384ull, 0},
                              .nearest = {0, 4294967295u, 2147483648u, 1}};
    writeCountsFile("look.exr", data);

    Imf::InputFile file("look.exr");
    const Imf::Header& header = file.header();
    EXPECT_EQ(header.compression(), Imf::ZIP_COMPRESSION);
    EXPECT_EQ(header.dataWindow(), header.displayWindow());
    EXPECT_EQ(header.dataWindow(), IMATH_NAMESPACE::Box2i({0, 0}, {1, 1}));
    EXPECT_EQ(header.typedAttribute<Imf::StringAttribute>("quillon:counts").value(), "1");
    // Each channel is asked for as FLOAT whatever its stored type, so the library converts on
    // read.
    std::vector<float> channels[5];
    const char* names[] = {"Y", "colour", "direction.x", "direction.y", "depth"};
    Imf::FrameBuffer frame;
    for (int c = 0; c < 5; ++c) {
        channels[c].resize(4);
        frame.insert(names[c], Imf::Slice::Make(Imf::FLOAT, channels[c].data(), header.dataWindow()));
    }
    file.setFrameBuffer(frame);
    file.readPixels(0, 1);
    EXPECT_EQ(channels[0], (std::vector<float>{0, 1, 1000, 3}));
    EXPECT_EQ(channels[1], (std::vector<float>{0, 1, static_cast<float>(32768 / 65535.0),
                                               static_cast<float>(1 / 65535.0)}));
    EXPECT_EQ(channels[2], (std::vector<float>{0, -1, static_cast<float>(16384 / 32767.0), 0}));
    EXPECT_EQ(channels[3], (std::vector<float>{0, 1, 0, -1}));
    EXPECT_EQ(channels[4], (std::vector<float>{0, 1, static_cast<float>(16384 / 65535.0), 0}));

    // Viewers built on the RGBA interface show Y as grey.
    Imf::RgbaInputFile rgba("look.exr");
    // WRITE_Y means the file holds luminance only, with no chroma, so RGBA viewers show Y as grey.
    EXPECT_EQ(rgba.channels(), Imf::WRITE_Y);
    std::vector<Imf::Rgba> pixels(4);
    // The strides are in Rgba units, 1 across and 2 down. pixels[2] is x 0, y 1, whose count is
    // 1000, exact in half precision.
    rgba.setFrameBuffer(pixels.data(), 1, 2);
    rgba.readPixels(0, 1);
    EXPECT_EQ(static_cast<float>(pixels[2].g), 1000.0f);
}

// An OpenEXR header alone, as a forger would write it; nothing after it.
void writeHeaderOnly(const std::string& path, const Imf::Header& header, int flags = 0)
{
    Imf::StdOSStream out;
    // Magic number, then the version word with any flags, then the header. No offset table and no
    // chunks follow, so any refusal of these files must come from the header alone.
    Imf::Xdr::write<Imf::StreamIO>(out, Imf::MAGIC);
    Imf::Xdr::write<Imf::StreamIO>(out, Imf::EXR_VERSION | flags);
    header.writeTo(out);
    saveBytes(path, out.str());
}

// A whole OpenEXR file of zeros with the given channels, as another program
// (or an older or damaged one of ours) might write.
void writeOther(const std::string& path, const Imf::Header& header)
{
    Imf::OutputFile file(path.c_str(), header);
    const auto window = header.dataWindow();
    // One zero buffer serves every channel. With an x stride of 4 bytes, each sample reads zeros
    // whether the channel is HALF, FLOAT or UINT. The size assumes a data window starting at 0,
    // which headerOf always gives.
    std::vector<uint32_t> zeros(static_cast<size_t>(window.max.x + 1) * (window.max.y + 1));
    Imf::FrameBuffer frame;
    for (auto i = header.channels().begin(); i != header.channels().end(); ++i)
        frame.insert(i.name(), Imf::Slice::Make(i.channel().type, zeros.data(), window, 4, 0,
                                                i.channel().xSampling, i.channel().ySampling));
    file.setFrameBuffer(frame);
    // Writes rows 0 to max.y, the whole window, because the window starts at row 0.
    file.writePixels(window.max.y + 1);
}

// A null marker leaves out the quillon:counts attribute, so the file is plain OpenEXR. Any other
// string becomes the format version the reader checks.
Imf::Header headerOf(int width, int height, std::vector<std::pair<const char*, Imf::Channel>> channels,
                     const char* marker = "1")
{
    Imf::Header header(width, height);
    for (const auto& [name, channel] : channels)
        header.channels().insert(name, channel);
    if (marker)
        header.insert("quillon:counts", Imf::StringAttribute(marker));
    return header;
}

TEST(CountsFile, RefusesWithOneLineNamingTheFile)
{
    testing::InTempDirectory dir;
    const Imf::Channel uint(Imf::UINT);
    // A PNG under an .exr name: the reader goes by the file's bytes, not its extension.
    writePng("picture.exr", Image::blank(2, 2, 8), {});
    saveBytes("empty.exr", "");
    writeCountsFile("whole.exr", grid(64, 64, true, false));
    const std::string whole = bytesOf("whole.exr");
    // Half the file keeps the header but loses chunks; 40 bytes stops inside the header. Both must
    // read as cut short.
    saveBytes("cut.exr", whole.substr(0, whole.size() / 2));
    saveBytes("cut-in-header.exr", whole.substr(0, 40));
    // Chunks that do not compress are stored as they are, unchecked; the end
    // of a compressed one holds zlib's checksum.
    CountsFileData plain{.width = 64, .height = 64, .counts = std::vector<uint32_t>(64 * 64, 7)};
    // Identical counts compress, so the file's last chunk is compressed and ends in zlib's
    // checksum, which the overwrite spoils.
    writeCountsFile("plain.exr", plain);
    std::string garbled = bytesOf("plain.exr");
    std::fill(garbled.end() - 4, garbled.end(), '\x55');
    saveBytes("garbled.exr", garbled);
    std::string bloated = whole;  // the marker's size field claims 2 GiB
    const std::string markerField("quillon:counts\0string\0", 22);
    // In an OpenEXR attribute, the NUL-terminated name and type are followed by a 4-byte
    // little-endian size. These bytes overwrite that size with 0x7fffffff.
    bloated.replace(bloated.find(markerField) + markerField.size(), 4, "\xff\xff\xff\x7f");
    saveBytes("bloated.exr", bloated);
    std::filesystem::create_directory("folder.exr");

    // Each file below gets one thing wrong, in the order the reader is expected to check: marker,
    // version, channel presence, channel type, sampling.
    writeOther("foreign.exr", headerOf(4, 4, {{"count", uint}}, nullptr));
    writeOther("future.exr", headerOf(4, 4, {{"count", uint}}, "2"));
    writeOther("no-count.exr", headerOf(4, 4, {{"Y", Imf::Channel(Imf::FLOAT)}}));
    writeOther("float-count.exr", headerOf(4, 4, {{"count", Imf::Channel(Imf::FLOAT)}}));
    // A hi half without its lo is reported as the missing lo, so lo is looked for first. Likewise,
    // sin without cos is reported as missing cos.
    writeOther("half-sum.exr", headerOf(4, 4, {{"count", uint}, {"value.hi", Imf::Channel(Imf::HALF)}}));
    writeOther("lone-sin.exr", headerOf(4, 4, {{"count", uint}, {"sin.lo", uint}, {"sin.hi", uint}}));
    writeOther("sampled.exr", headerOf(4, 4, {{"count", Imf::Channel(Imf::UINT, 2, 1)}}));
    writeOther("lone-nearness.exr", headerOf(4, 4, {{"count", uint}, {"nearness.hi", uint}}));
    writeOther("half-nearness.exr",
               headerOf(4, 4, {{"count", uint}, {"nearness.lo", uint}, {"nearness.hi", Imf::Channel(Imf::HALF)}}));
    writeOther("float-nearest.exr", headerOf(4, 4, {{"count", uint}, {"nearest", Imf::Channel(Imf::FLOAT)}}));
    // kCountsMaxSide + 1 is 262141 according to the expected message, so the largest side allowed
    // is 262140.
    writeHeaderOnly("wide.exr", headerOf(kCountsMaxSide + 1, 1, {{"count", uint}}));
    // 65536 × 32769 = 2147549184 pixels, just past the limit of 2^31 = 2147483648.
    writeHeaderOnly("huge.exr", headerOf(65536, 32769, {{"count", uint}}));
    Imf::Header absurd = headerOf(1, 1, {{"count", uint}}, nullptr);
    // x runs from −2^30 to 2^30−1 and y from −5 to 2^30, giving 2147483648 × 1073741830. Unmarked,
    // it is refused as not ours; marked, it is refused on its size. So the marker is checked
    // before the size.
    absurd.dataWindow() = absurd.displayWindow() = {{-(1 << 30), -5}, {(1 << 30) - 1, 1 << 30}};
    writeHeaderOnly("absurd.exr", absurd);
    absurd.insert("quillon:counts", Imf::StringAttribute("1"));
    writeHeaderOnly("absurd-ours.exr", absurd);
    // The tiled flag goes into the version word while the header still describes scan lines.
    writeHeaderOnly("tiled.exr", headerOf(4, 4, {{"count", uint}}), Imf::TILED_FLAG);

    struct Row { const char* path; const char* reason; };
    const Row rows[] = {
        {"missing.exr", "No such file or directory"},
        {"folder.exr", "not a regular file"},
        {"picture.exr", "not an OpenEXR file"},
        {"empty.exr", "not an OpenEXR file (it is empty)"},
        {"cut.exr", "the file is cut short"},
        {"cut-in-header.exr", "the file is cut short"},
        {"garbled.exr", "damaged OpenEXR file"},
        {"bloated.exr", "a header attribute runs past its end"},
        {"foreign.exr", "not QUILLON counts (no quillon:counts attribute)"},
        {"absurd.exr", "not QUILLON counts"},
        {"tiled.exr", "not QUILLON counts: it is tiled"},
        {"future.exr", "format 2; this program reads format 1"},
        {"no-count.exr", "the channel \"count\" is missing"},
        {"float-count.exr", "the channel \"count\" holds FLOAT, not UINT"},
        {"half-sum.exr", "the channel \"value.lo\" is missing"},
        {"lone-sin.exr", "the channel \"cos.lo\" is missing"},
        {"sampled.exr", "\"count\" is sampled 2x1"},
        {"lone-nearness.exr", "the channel \"nearness.lo\" is missing"},
        {"half-nearness.exr", "the channel \"nearness.hi\" holds HALF, not UINT"},
        {"float-nearest.exr", "the channel \"nearest\" holds FLOAT, not UINT"},
        {"wide.exr", "262141x1 is outside the limits: each side 1 to 262140"},
        {"huge.exr", "65536x32769 is over the limit of 2147483648 pixels"},
        {"absurd-ours.exr", "2147483648x1073741830 is outside the limits"},
    };
    for (const Row& row : rows) {
        try {
            readCountsFile(row.path);
            ADD_FAILURE() << row.path << " was read";
        } catch (const CountsFileError& e) {
            const std::string message = e.what();
            // rfind(prefix, 0) == 0 tests that the message begins with the path and ": ".
            EXPECT_EQ(message.rfind(std::string(row.path) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(row.reason), std::string::npos) << message;
            // One line with no newline, so a caller can print it as it stands.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(CountsFile, WriteRefusesWhatCouldNotBeReadBack)
{
    testing::InTempDirectory dir;
    const CountsFileData good = grid(3, 2, true, true, true);
    // Copies the valid grid and applies one change, so each row has exactly one fault.
    const auto with = [&](auto change) {
        CountsFileData data = good;
        change(data);
        return data;
    };
    struct Row { std::string path; CountsFileData data; const char* reason; };
    // The 3x2 grid needs 6 entries in every grid it holds; short.exr has 5. The 256-byte key is
    // "quillon:" plus 248 bytes.
    const Row rows[] = {
        {"short.exr", with([](auto& d) { d.counts.pop_back(); }), "5 counts do not match the grid of 3x2"},
        {"sums.exr", with([](auto& d) { d.valueSums.push_back(0); }), "value sums do not match"},
        {"cos.exr", with([](auto& d) { d.sinSums.clear(); }), "direction sums do not match"},
        {"nearness.exr", with([](auto& d) { d.nearnessSums.pop_back(); }), "nearness sums do not match"},
        {"nearest.exr", with([](auto& d) { d.nearest.push_back(1); }), "nearest points do not match"},
        {"empty.exr", CountsFileData{}, "0x0 is outside the limits"},
        {"wide.exr", CountsFileData{.width = kCountsMaxSide + 1, .height = 1}, "outside the limits"},
        {"huge.exr", CountsFileData{.width = 65536, .height = 32769}, "over the limit of 2147483648"},
        {"prefix.exr", with([](auto& d) { d.text = {{"Title", "x"}}; }), "does not begin with quillon:"},
        {"marker.exr", with([](auto& d) { d.text = {{"quillon:counts", "2"}}; }), "is the file's own"},
        {"twice.exr", with([](auto& d) { d.text = {{"quillon:a", "1"}, {"quillon:a", "2"}}; }), "given twice"},
        {"nul.exr", with([](auto& d) { d.text = {{"quillon:a", std::string("x\0y", 3)}}; }), "holds a NUL"},
        {"long.exr", with([](auto& d) { d.text = {{"quillon:" + std::string(248, 'k'), ""}}; }), "over 255 bytes"},
        {"no/such/folder/c.exr", good, "No such file or directory"},
        {"/dev/full", good, "No space left on device"},
    };
    for (const Row& row : rows) {
        try {
            writeCountsFile(row.path, row.data);
            ADD_FAILURE() << row.path << " was written";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(row.path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(row.reason), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace quillon::render
