/*
 * Turns video parts back into one video. readVideoPart reads a part's comment tag into its
 * settings and rebuilds the whole video's text from them, then requires the part's text, minus its
 * frames chunk, to match it. joinVideoParts takes the first part's settings with the part cleared
 * and passes encodeVideo a source that decodes each part's file in turn, checking its frame count.
 */
#include "render/video/VideoParts.h"

#include <algorithm>
#include <stdexcept>

#include "app/PictureText.h"
#include "render/image/UsageError.h"
#include "render/video/FfmpegPipe.h"

namespace quillon::render {

namespace {

// The chunk that holds a part's frame range; it is dropped before the part's text is compared with
// the whole video's.
const std::string kPartKey = std::string(kPictureKeyPrefix) + "frames";

}  // namespace

VideoPart readVideoPart(const std::string& path)
{
    VideoPart part;
    part.path = path;
    TextChunks text;
    try {
        // A file whose comment cannot be read fails here and is reported as a UsageError naming
        // the path on one line.
        text = chunksOfComment(videoComment(path));
    } catch (const std::runtime_error& e) {
        throw UsageError(path + ": not a part of a video (" + oneLine(e.what()) + ")");
    }
    try {
        const std::optional<VideoSettings> video = videoSettingsFrom(text);
        if (!video)
            throw UsageError("not a part of a video made by quillon-render --frames");
        if (!video->part)
            throw UsageError("a whole video, not a part of one (made without --frames)");
        part.settings = settingsFrom(text);
        part.video = *video;
    } catch (const UsageError& e) {
        throw UsageError(path + ": " + e.what());
    }
    // The video's own text, which the joined video is given, must be the
    // part's but for its frames.
    VideoSettings whole = part.video;
    whole.part.reset();
    part.wholeText = videoMetadata(part.settings, whole, captionOf(part.settings.request.choice));
    // Without the frames chunk, the part's text must equal the rebuilt whole text chunk for chunk.
    std::erase_if(text, [](const auto& chunk) { return chunk.first == kPartKey; });
    if (commentText(text) != commentText(part.wholeText))
        throw UsageError(path + ": its text does not make its video's again (made by another version?)");
    return part;
}

RenderResult joinVideoParts(const std::vector<VideoPart>& parts, const std::string& path, const Control& control)
{
    // parts must hold at least one part; the first one's settings stand for the whole video.
    const RenderSettings& s = parts.front().settings;
    VideoSettings v = parts.front().video;
    v.part.reset();
    checkVideo(s, v, path);
    // Bytes of one raw RGB frame: for example, 640 by 360 gives 691200.
    const size_t frameBytes = static_cast<size_t>(s.request.framing.width) * s.request.framing.height * 3;
    const Rgb background = s.look.background.rgb();
    return encodeVideo(
        s, v, path,
        [&](const FrameSink& onFrame) {
            uint64_t lit = 0;
            for (const VideoPart& part : parts) {
                // The range is inclusive: first 10 and last 19 give 10 frames.
                const uint64_t wanted = part.video.part->last - part.video.part->first + 1;
                const uint64_t got = decodeFrames(part.path, frameBytes, [&](const std::vector<uint8_t>& rgb) {
                    // Reset for each frame, so the value returned is the last frame's count of
                    // pixels that differ from the background.
                    lit = 0;
                    for (size_t k = 0; k < rgb.size(); k += 3)
                        lit += (uint32_t{rgb[k]} << 16 | uint32_t{rgb[k + 1]} << 8 | rgb[k + 2]) != background;
                    onFrame(rgb);
                });
                if (got != wanted)
                    throw std::runtime_error(part.path + ": holds " + std::to_string(got) + " frames, not the " +
                                             std::to_string(wanted) + " of its part");
            }
            return lit;
        },
        control);
}

}  // namespace quillon::render
