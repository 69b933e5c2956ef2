/*
 * Reads, checks, merges and writes counts files, and continues the counts they hold. A file's
 * header is checked against the settings its text holds, and its sums against its counts; each
 * failure becomes a UsageError naming the path. Conversions go both ways: CountsFileData's vectors
 * become CountGrids (only the grids that the colour and the file's depth grids call for) and back
 * again. Each writing path opens its OutputFiles first, writes every file, and only then commits
 * them. Counting on adopts the file's grids into a DensityCounter as the growing plan's first
 * points and counts the rest.
 */
#include "render/engine/CountsRender.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include "app/PictureText.h"
#include "render/image/OutputFile.h"
#include "render/image/UsageError.h"

namespace quillon::render {

namespace {

// Throws CountsFileError with the path as prefix; readStoredCounts and readStoredHeader rethrow it
// as a UsageError with the same message.
[[noreturn]] void refuse(const std::string& path, const std::string& reason)
{
    throw CountsFileError(path + ": " + reason);
}

// The sums the colour of the settings needs, as the counter keeps them.
bool needsValues(OrbitColour colour) { return colour != OrbitColour::None && colour != OrbitColour::Angle; }
// Matches CountGrids' constructor: Angle keeps cosine and sine grids, and every other colour but
// None keeps a value grid. A file's sum flags must therefore say what a counter of that colour
// would keep.
bool needsDirections(OrbitColour colour) { return colour == OrbitColour::Angle; }

// The text and the header must tell of the same counts.
void checkHeader(const std::string& path, const CountsFileHeader& header, StoredCounts& stored)
{
    // A settings error that starts with "the picture's " is reworded to start with "its text's ",
    // so that it reads as a fault of the file. For example, "the picture's width is ..." becomes
    // "its text's width is ...".
    try {
        stored.settings = settingsFrom(*header.text);
    } catch (const UsageError& e) {
        std::string reason = e.what();
        const std::string picture = "the picture's ";
        // rfind at position 0 is a starts-with test.
        if (reason.rfind(picture, 0) == 0)
            reason = "its text's " + reason.substr(picture.size());
        refuse(path, reason);
    }
    const RenderSettings& s = stored.settings;
    if (s.request.style != Style::Density)
        refuse(path, "its text is of a classic picture, which counts nothing");
    // The caption is the first text entry whose key is the picture prefix followed by "caption".
    const auto caption = std::find_if(header.text->begin(), header.text->end(), [](const auto& entry) {
        return entry.first == std::string(kPictureKeyPrefix) + "caption";
    });
    if (caption == header.text->end())
        refuse(path, "its text lacks quillon:caption");
    stored.caption = caption->second;
    // Computed in 64 bits so that a large framing times the supersampling cannot overflow an int.
    // For example, 4000x3000 with --aa 3 needs a header of exactly 12000x9000.
    const int64_t width = int64_t{s.request.framing.width} * s.request.supersampling;
    const int64_t height = int64_t{s.request.framing.height} * s.request.supersampling;
    if (header.width != width || header.height != height)
        refuse(path, "a grid of " + sizeText(header.width, header.height) + " does not fit its text: " +
                         sizeText(s.request.framing.width, s.request.framing.height) + " with --aa " +
                         std::to_string(s.request.supersampling) + " counts " + std::to_string(width) + "x" +
                         std::to_string(height));
    // The match must hold both ways: sums the colour does not use are refused, just as missing
    // sums are.
    if (header.valueSums != needsValues(s.look.colour) || header.directionSums != needsDirections(s.look.colour)) {
        const std::string mode = s.look.colour == OrbitColour::None ? "density" : orbitColourName(s.look.colour);
        refuse(path, std::string("its sums do not fit its colour by ") + mode + ": it holds " +
                         (header.valueSums       ? "value sums"
                          : header.directionSums ? "direction sums"
                                                 : "no sums"));
    }
    // Only depth grids without a camera are refused here. A camera with no depth grids passes, and
    // checkDepthLook later asks for the grids only when the look needs them.
    if ((header.nearnessSums || header.nearest) && !s.request.camera)
        refuse(path, "it holds depth grids, but its text sees the figure through no camera");
}

// No point adds more than 65535 to a value sum, nor more than 32767 either
// way to a direction's; a count at its largest has stopped counting.
void checkSums(const std::string& path, const CountsFileData& data)
{
    // A saturated count no longer bounds its sums, so such pixels are skipped.
    constexpr uint32_t kSaturated = std::numeric_limits<uint32_t>::max();
    // For example, a count of 3 allows a value sum of at most 196605.
    for (size_t k = 0; k < data.valueSums.size(); ++k)
        if (data.counts[k] != kSaturated && data.valueSums[k] > uint64_t{data.counts[k]} * 65535)
            refuse(path, "damaged: the value sum of pixel " + std::to_string(k) + " is more than its count allows");
    // A count of 2 allows each direction part up to 65534 either way.
    for (size_t k = 0; k < data.cosSums.size(); ++k) {
        const int64_t most = int64_t{data.counts[k]} * 32767;
        if (data.counts[k] != kSaturated && (std::llabs(data.cosSums[k]) > most || std::llabs(data.sinSums[k]) > most))
            refuse(path, "damaged: the direction sum of pixel " + std::to_string(k) + " is more than its count allows");
    }
    // Nearness sums take the same per-point bound of 65535 as value sums.
    for (size_t k = 0; k < data.nearnessSums.size(); ++k)
        if (data.counts[k] != kSaturated && data.nearnessSums[k] > uint64_t{data.counts[k]} * 65535)
            refuse(path, "damaged: the nearness sum of pixel " + std::to_string(k) + " is more than its count allows");
}

// The pointers point into data's vectors, so the view is valid only while data lives unchanged. An
// empty vector gives null, which marks the grid as absent.
CountsView viewOf(const CountsFileData& data)
{
    return {.counts = data.counts.data(),
            .values = data.valueSums.empty() ? nullptr : data.valueSums.data(),
            .cosines = data.cosSums.empty() ? nullptr : data.cosSums.data(),
            .sines = data.sinSums.empty() ? nullptr : data.sinSums.data(),
            .nearnessSums = data.nearnessSums.empty() ? nullptr : data.nearnessSums.data(),
            .nearest = data.nearest.empty() ? nullptr : data.nearest.data()};
}

DepthGrids depthGridsOf(const CountsFileData& data)
{
    return {.nearness = !data.nearnessSums.empty(), .nearest = !data.nearest.empty()};
}

// An empty grid gives an empty vector, so no null data pointer is ever read.
template <typename T>
std::vector<T> copyOf(const ZeroGrid<T>& grid)
{
    return grid.empty() ? std::vector<T>{} : std::vector<T>(grid.begin(), grid.end());
}

// Copies only into a grid that exists, so a vector for which the colour made no grid is dropped.
template <typename T>
void copyInto(ZeroGrid<T>& grid, const std::vector<T>& from)
{
    if (!grid.empty())
        std::copy(from.begin(), from.end(), grid.data());
}

}  // namespace

// Copies every grid, present or not, and keeps only the text entries under the picture key prefix.
CountsFileData countsFileData(const RenderSettings& s, const std::string& caption, const CountGrids& grids,
                              int width, int height)
{
    CountsFileData data{.width = width,
                        .height = height,
                        .counts = copyOf(grids.counts),
                        .valueSums = copyOf(grids.values),
                        .cosSums = copyOf(grids.cosines),
                        .sinSums = copyOf(grids.sines),
                        .nearnessSums = copyOf(grids.nearness),
                        .nearest = copyOf(grids.nearest)};
    for (auto& entry : metadataOf(s, caption))
        if (entry.first.rfind(kPictureKeyPrefix, 0) == 0)
            data.text.push_back(std::move(entry));
    return data;
}

StoredCounts readStoredCounts(const std::string& path)
{
    StoredCounts stored;
    stored.path = path;
    try {
        // checkHeader fills stored.settings and stored.caption as the header is handed over;
        // checkSums then checks the grids that were read.
        stored.data = readCountsFile(path, [&](const CountsFileHeader& header) { checkHeader(path, header, stored); });
        checkSums(path, stored.data);
    } catch (const CountsFileError& e) {
        throw UsageError(e.what());
    }
    return stored;
}

// Fills settings, caption and text but no grids: stored.data stays empty.
StoredCounts readStoredHeader(const std::string& path, TextChunks& text)
{
    // Thrown by the header's check, to read no further.
    struct HeaderRead {};
    StoredCounts stored;
    stored.path = path;
    try {
        // Throwing HeaderRead is the normal way out once the header has passed its check.
        readCountsFile(path, [&](const CountsFileHeader& header) {
            checkHeader(path, header, stored);
            text = *header.text;
            throw HeaderRead{};
        });
    } catch (const HeaderRead&) {
    } catch (const CountsFileError& e) {
        throw UsageError(e.what());
    }
    return stored;
}

// The first file is moved in and each later one is added, so counts saturate as in
// CountGrids::add. Progress tells the files done, not points, and a stop is taken only between
// files.
CountGrids addedCounts(const std::vector<std::string>& paths, OrbitColour colour, const Control& control)
{
    CountGrids total;
    for (size_t k = 0; k < paths.size(); ++k) {
        CountGrids grids;
        {
            const StoredCounts stored = readStoredCounts(paths[k]);
            grids = gridsOf(stored.data, colour);
        }
        if (k == 0)
            total = std::move(grids);
        else
            total.add(grids);
        control.reached(k + 1);
        control.throwIfStopped();
    }
    return total;
}

RenderResult mergeToFiles(const RenderSettings& s, const std::string& caption, const std::vector<std::string>& paths,
                          const std::string& picturePath, const std::string& countsPath, const Control& control)
{
    // Both outputs are opened before the merge, and both are written before either is committed,
    // so a failure while merging or writing throws before any commit.
    std::optional<OutputFile> counts, picture;
    if (!countsPath.empty())
        counts.emplace(countsPath, OutputFile::Temporary::Unnamed);
    if (!picturePath.empty())
        picture.emplace(picturePath, OutputFile::Temporary::Unnamed);
    const CountGrids grids = addedCounts(paths, s.look.colour, control);
    // The points shown are those of the settings, not a sum over the files.
    RenderResult result = densityPicture(s, grids.view(), caption, s.request.points);
    if (counts)
        counts->write([&](const std::string& to) {
            writeCountsFile(to, countsFileData(s, caption, grids, s.request.framing.width * s.request.supersampling,
                                               s.request.framing.height * s.request.supersampling));
        });
    if (picture)
        picture->write([&](const std::string& to) { writePng(to, result.image, metadataOf(s, caption)); });
    if (counts)
        counts->commit();
    if (picture)
        picture->commit();
    return result;
}

// The pixel count comes from the counts vector; which grids exist follows the colour and the depth
// grids the file holds.
CountGrids gridsOf(const CountsFileData& data, OrbitColour colour)
{
    CountGrids grids(data.counts.size(), colour, depthGridsOf(data));
    copyInto(grids.counts, data.counts);
    copyInto(grids.values, data.valueSums);
    copyInto(grids.cosines, data.cosSums);
    copyInto(grids.sines, data.sinSums);
    copyInto(grids.nearness, data.nearnessSums);
    copyInto(grids.nearest, data.nearest);
    return grids;
}

void checkKeepsCounts(const RenderSettings& s)
{
    // A stereo render counts one picture per eye, and a counts file holds only one.
    if (s.request.stereo != Stereo::None)
        throw UsageError("--save-counts keeps the counts of one picture; --stereo " +
                         std::string(s.request.stereo == Stereo::Anaglyph ? "anaglyph" : "pair") +
                         " counts two, one for each eye: leave out one of them");
}

void checkDepthLook(const StoredCounts& stored, const RenderSettings& s)
{
    // Without a camera no depth grids are read, so there is nothing to check.
    if (!s.request.camera)
        return;
    const CountsFileData& data = stored.data;
    if (countsNearness(s.look) && data.nearnessSums.empty()) {
        // The message names fog for the fog cue and colour for any other.
        const std::string cue = s.look.depthCue == DepthCue::Fog ? "fog" : "colour";
        throw UsageError(stored.path + ": --depth-cue " + cue +
                         " needs each pixel's sum of nearness, which these counts lack; count them again with "
                         "--depth-cue " + cue);
    }
    if (countsNearest(s.look) && data.nearest.empty())
        throw UsageError(stored.path +
                         ": --solid needs each pixel's nearest point, which these counts lack; count them again with "
                         "--solid");
}

RenderResult renderKeepingCounts(const RenderSettings& s, const std::string& picturePath,
                                 const std::string& countsPath, const Control& control)
{
    checkKeepsCounts(s);
    RenderSettings resolved = s;
    // The range is resolved before counting, so the file's text records the same range the counts
    // were coloured with.
    resolveColourRange(resolved);
    OutputFile counts(countsPath, OutputFile::Temporary::Unnamed);
    std::optional<OutputFile> picture;
    if (!picturePath.empty())
        picture.emplace(picturePath, OutputFile::Temporary::Unnamed);
    const DensityCounter counter = countPicture(resolved, control);
    RenderResult result = densityPicture(resolved, counter.grids().view(), counter.caption(), resolved.request.points);
    counts.write([&](const std::string& to) {
        // The file takes the rendered result's caption, which is also the one the picture's
        // metadata carries.
        writeCountsFile(to,
                        countsFileData(resolved, result.caption, counter.grids(), counter.width(), counter.height()));
    });
    if (picture)
        picture->write(
            [&](const std::string& to) { writePng(to, result.image, metadataOf(resolved, result.caption)); });
    counts.commit();
    if (picture)
        picture->commit();
    return result;
}

RenderResult retoneToFile(const StoredCounts& stored, const RenderSettings& s, const std::string& picturePath)
{
    checkDepthLook(stored, s);
    OutputFile picture(picturePath, OutputFile::Temporary::Unnamed);
    RenderResult result = densityPicture(s, viewOf(stored.data), stored.caption, s.request.points);
    RenderSettings named = s;
    named.request.countsFile = std::filesystem::path(stored.path).filename().string();
    picture.write([&](const std::string& to) { writePng(to, result.image, metadataOf(named, stored.caption)); });
    picture.commit();
    return result;
}

// The points are raised by `more` (1,000,000 with more 500,000 gives 1,500,000), and passes are
// reset.
RenderSettings continuedSettings(const RenderSettings& settings, uint64_t more)
{
    RenderSettings s = settings;
    s.request.points += more;
    s.request.passes.reset();
    return s;
}

RenderResult continueToFile(StoredCounts stored, const RenderSettings& settings, uint64_t more,
                            const std::string& picturePath, const Control& control)
{
    // A fixed plan's orbit lengths follow from the whole picture's points, so counts made for
    // fewer points are not a prefix of a larger count.
    if (stored.settings.request.plan != kGrowingPlan)
        throw UsageError(stored.path + ": counted by the fixed plan, whose orbits depend on the points of the whole "
                                       "picture; its counts cannot be counted on");
    checkDepthLook(stored, settings);
    const uint64_t before = stored.settings.request.points;
    const RenderSettings s = continuedSettings(settings, more);
    // The counts are written back over the very path they were read from.
    OutputFile counts(stored.path, OutputFile::Temporary::Unnamed);
    std::optional<OutputFile> picture;
    if (!picturePath.empty())
        picture.emplace(picturePath, OutputFile::Temporary::Unnamed);

    // The grids the file holds, whether or not the look shows them now.
    CountRequest request = countRequest(s);
    // The depth grids are taken from the file rather than the look; otherwise adopt would drop
    // grids the file holds, or start from zero ones it lacks.
    request.depth = depthGridsOf(stored.data);
    DensityCounter counter(request);
    // The file's grids stand for the first `before` points. Orbits left part way restart from
    // their start, with the earlier points run but not counted.
    counter.adopt(gridsOf(stored.data, s.look.colour), before);
    stored.data = {};  // the counter has its own copy now
    // countTo counts only the points from `before` up to the new total. When stopped, it throws
    // before anything is written or committed.
    if (!counter.countTo(s.request.points, control))
        throw Stopped();
    RenderResult result = densityPicture(s, counter.grids().view(), counter.caption(), s.request.points);
    counts.write([&](const std::string& to) {
        writeCountsFile(to, countsFileData(s, result.caption, counter.grids(), counter.width(), counter.height()));
    });
    if (picture)
        picture->write([&](const std::string& to) { writePng(to, result.image, metadataOf(s, result.caption)); });
    counts.commit();
    if (picture)
        picture->commit();
    return result;
}

}  // namespace quillon::render
