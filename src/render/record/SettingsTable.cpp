/*
 * Reads what settings rows are made from and lists the rows. GivenOptions looks up an option's
 * text or list by name, and an empty value counts as not given. TextValues keeps only the
 * picture's text chunks under kPictureKeyPrefix, with the prefix stripped, and throws UsageError
 * for a key that is missing or a value that is not a number. TextOut writes keys back under the
 * same prefix. Each row table is built on its first call.
 */
#include "render/record/SettingsTable.h"

#include <cmath>

#include "render/image/UsageError.h"
#include "render/record/Rows.h"

namespace quillon::render {

// For "-n,--points" the dashes are at 3 and there is no comma, so the rest, "--points", is taken.
// For "--colour-by,--color-by" the comma is at 11, so 11 characters are taken: "--colour-by".
std::string OptionEntry::longName() const
{
    // The first long name: "-n,--points" is "--points", "--colour-by,--color-by" "--colour-by".
    const size_t at = names.find("--");
    return names.substr(at, names.find(',', at) - at);
}

// A name found among the texts is never looked for among the lists, even when its text is empty.
bool GivenOptions::given(std::string_view option) const
{
    if (const auto found = texts_.find(option); found != texts_.end())
        return !found->second.empty();
    const auto found = lists_.find(option);
    return found != lists_.end() && !found->second.empty();
}

const std::string& GivenOptions::text(std::string_view option) const
{
    // A static empty value, so that the reference returned stays valid after the call.
    static const std::string none;
    const auto found = texts_.find(option);
    return found == texts_.end() ? none : found->second;
}

const std::vector<std::string>& GivenOptions::list(std::string_view option) const
{
    static const std::vector<std::string> none;
    const auto found = lists_.find(option);
    return found == lists_.end() ? none : found->second;
}

TextValues::TextValues(const TextChunks& text)
{
    // rfind at position 0 tests only whether the key starts with the prefix.
    for (const auto& [key, value] : text)
        if (key.rfind(kPictureKeyPrefix, 0) == 0)
            values_[key.substr(std::string(kPictureKeyPrefix).size())] = value;
}

const std::string& TextValues::need(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        throw UsageError("the picture's text lacks quillon:" + key);
    return found->second;
}

// Rejects non-numbers, negatives and fractions: "2.5" fails the floor test. A value above most is
// rejected with the text as written.
uint64_t TextValues::whole(const std::string& key, double most) const
{
    const auto value = numberFrom(need(key));
    if (!value || *value < 0 || *value != std::floor(*value))
        throw UsageError("the picture's quillon:" + key + " is not a whole number");
    if (*value > most)
        throw UsageError("the picture's quillon:" + key + " " + need(key) + " is more than " + roundTripText(most));
    return static_cast<uint64_t>(*value);
}

double TextValues::number(const std::string& key) const
{
    const auto value = numberFrom(need(key));
    if (!value)
        throw UsageError("the picture's quillon:" + key + " \"" + need(key) + "\" is not a number");
    return *value;
}

void TextOut::add(const char* key, std::string value)
{
    more.emplace_back(std::string(kPictureKeyPrefix) + key, std::move(value));
}

// The static table lives for the whole program, so the span returned stays valid.
std::span<const PictureRow> pictureRows()
{
    using namespace rows;
    // In --help's order; a picture's text orders them by their textOrder.
    static const std::vector<PictureRow> table = {
        figureRow(),     framingRow(),    viewRow(),       cameraRow(),  stereoRow(),      styleRow(),
        pointsRow(),     seedRow(),       toneRow(),       paletteRow(), colourRow(),      controlsRow(),
        backgroundRow(), depthRow(),      depthLookRow(),
        supersamplingRow(), planRow(),    countsFileRow(), memoryRow(),  threadsRow(),
        shardRow()};
    return table;
}

std::span<const VideoRow> videoRows()
{
    using namespace rows;
    static const std::vector<VideoRow> table = {timingRow(), titleRow(), motionRow(), partRow()};
    return table;
}

}  // namespace quillon::render
