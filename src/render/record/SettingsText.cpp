/*
 * Links the settings tables to a picture's or video's text and to the command line. Every function
 * walks pictureRows() or videoRows(): text is read and written in the rows' textOrder, and options
 * in the tables' own order. Reading text throws a one-line UsageError whose words name the text's
 * key. applyOptions resolves the fit, camera and colour range only after all rows have run.
 */
#include "render/record/SettingsText.h"

#include <algorithm>
#include <map>

#include "app/PictureText.h"
#include "render/image/UsageError.h"

namespace quillon::render {

namespace {

// The rows of a record in the order their keys stand in a picture's text.
template <typename Row>
std::vector<const Row*> inTextOrder(std::span<const Row> rows)
{
    // Rows with textOrder 0 have no keys and are left out; stable_sort keeps rows that share a
    // textOrder in the table's order.
    std::vector<const Row*> out;
    for (const Row& row : rows)
        if (row.textOrder > 0)
            out.push_back(&row);
    std::stable_sort(out.begin(), out.end(), [](const Row* a, const Row* b) { return a->textOrder < b->textOrder; });
    return out;
}

RenderSettings settingsOfText(const TextChunks& text)
{
    const TextValues values(text);
    // Without quillon:figure the text is not ours at all, and this is said before any row can
    // complain of a key it lacks.
    if (!values.has("figure"))
        throw UsageError("the picture carries no figure of quillon-render's (no quillon:figure text)");
    RenderSettings s;
    for (const PictureRow* row : inTextOrder(pictureRows()))
        if (row->fromText)
            row->fromText(s, values);
    // Checked once every row has read its keys, so a check that joins two settings sees both.
    checkSettings(s);
    return s;
}

}  // namespace

TextChunks metadataOf(const RenderSettings& s, const std::string& caption)
{
    TextOut out;
    out.facts.caption = caption;
    for (const PictureRow* row : inTextOrder(pictureRows()))
        if (row->toText)
            row->toText(s, out);
    TextChunks text = pictureText(out.facts);
    text.insert(text.end(), out.more.begin(), out.more.end());
    return text;
}

RenderSettings settingsFrom(const TextChunks& text)
{
    // A setting that cannot be is told by the picture's key that holds it.
    static const std::map<std::string, std::string> kKeys = {
        {"supersampling", "aa"}, {"parameter", "param"}, {"colour", "colour-by"}};
    // The messages quote the text, whose values may span lines (a PNG's and a
    // counts file's may); a message takes one.
    try {
        return settingsOfText(text);
    } catch (const SettingError& e) {
        // A SettingError of "supersampling" becomes a message about quillon:aa; a setting missing
        // from kKeys is named as it stands.
        const auto key = kKeys.find(e.setting);
        throw UsageError(oneLine("the picture's quillon:" + (key == kKeys.end() ? e.setting : key->second) + " " +
                                 e.problem));
    } catch (const UsageError& e) {
        throw UsageError(oneLine(e.what()));
    }
}

TextChunks videoMetadata(const RenderSettings& s, const VideoSettings& v, const std::string& caption)
{
    TextChunks text = metadataOf(s, caption);
    TextOut out;
    for (const VideoRow* row : inTextOrder(videoRows()))
        if (row->toText)
            row->toText(v, out);
    text.insert(text.end(), out.more.begin(), out.more.end());
    // The motion row has no textOrder, so its keys come here, after the other video keys.
    addMotionText(text, v.motion);
    return text;
}

std::optional<VideoSettings> videoSettingsFrom(const TextChunks& text)
{
    const TextValues values(text);
    // A text without quillon:fps is a picture's, not a video's.
    if (!values.has("fps"))
        return std::nullopt;
    VideoSettings v;
    for (const VideoRow* row : inTextOrder(videoRows()))
        if (row->fromText)
            row->fromText(v, values);
    v.motion = motionFrom(text);
    try {
        checkTiming(v);
    } catch (const SettingError& e) {
        throw UsageError("the video's quillon:" + e.setting + " " + e.problem);
    }
    return v;
}

void applyOptions(RenderSettings& s, const GivenOptions& options)
{
    for (const PictureRow& row : pictureRows())
        if (row.fromOptions)
            row.fromOptions(s, options);
    // Resolved after every row, so the fit, camera and colour range see all the options together;
    // the fit comes before the check, and the camera and colour range after it.
    resolveFit(s);
    checkSettings(s);
    resolveCamera(s);
    resolveColourRange(s);
}

void applyVideoOptions(VideoSettings& v, const GivenOptions& options)
{
    for (const VideoRow& row : videoRows())
        if (row.fromOptions)
            row.fromOptions(v, options);
}

Words settingsWords(const RenderSettings& s, std::optional<Group> only)
{
    Words words;
    for (const PictureRow& row : pictureRows())
        if (row.toWords && (!only || row.group == *only))
            row.toWords(s, words);
    return words;
}

Words videoWords(const VideoSettings& v)
{
    Words words;
    for (const VideoRow& row : videoRows())
        if (row.toWords)
            row.toWords(v, words);
    return words;
}

}  // namespace quillon::render
