/*
 * Turns render settings into a video file through an ffmpeg child process. makeVideo checks the
 * settings with checkVideo and hands videoFrames to encodeVideo as the frame source; encodeVideo
 * builds ffmpeg's arguments, writes each frame of packed 8-bit RGB to the pipe and commits the
 * output file only after ffmpeg finishes. videoFrames makes frames one of three ways: movingFrames
 * when there is motion, each frame a whole picture of its own; one classic drawing that reports
 * every frame; or one density counter counted on frame by frame. Density frames may be toned by
 * steadyFrames over a window of neighbours. The settings go into the video's comment tag as
 * name=value lines, which replayText reads back.
 */
#include "render/video/Video.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/PictureText.h"
#include "render/look/Colourise.h"
#include "render/video/FfmpegPipe.h"
#include "render/image/OutputFile.h"
#include "render/look/Palette.h"
#include "render/look/Tone.h"
#include "render/image/UsageError.h"

namespace quillon::render {
namespace {

constexpr double kMaxFps = 240;
constexpr double kMaxSeconds = 24 * 3600;
// The encoders' threads are fixed, so that the file is the same on any machine.
constexpr const char* kEncoderThreads = "4";

// The extension with its dot, lowercased: "Clip.MP4" gives ".mp4".
std::string lowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool isWebm(const std::string& path) { return lowerExtension(path) == ".webm"; }

// Backslashes before each of the characters: ffmpeg's filter options and
// its filter graphs each take away one level.
std::string escaped(const std::string& text, const char* reserved)
{
    std::string out;
    for (const char c : text) {
        if (std::strchr(reserved, c))
            out += '\\';
        out += c;
    }
    return out;
}

// The option level is escaped first and the graph level second, so the first pass's backslashes
// are escaped again: "a:b" becomes a\:b, then a\\:b.
std::string filterValue(const std::string& text) { return escaped(escaped(text, "\\':"), "\\'[],;"); }

// The caption in white on a dimmed band at the bottom, as large as fits.
std::string titleFilter(const std::string& caption, int width, int height)
{
    // DejaVu Sans averages a little under 0.6 of its size a character.
    const double fits = 0.92 * width / (0.58 * std::max<size_t>(caption.size(), 1));
    // Example: 1920 by 1080 with a 40-character caption gives fits = 0.92 * 1920 / 23.2, about 76,
    // against height / 20 = 54, so size 54, the text 27 pixels above the bottom and a border of
    // 13; never below 8 however long the caption. An empty caption counts as one character, so the
    // width is never divided by zero.
    const int size = std::max(8, static_cast<int>(std::min(height / 20.0, fits)));
    // expansion=none makes drawtext show the caption literally, without expanding % sequences.
    return "drawtext=fontfile=" + filterValue(kTitleFont) + ":text=" + filterValue(caption) +
           ":expansion=none:fontcolor=white:fontsize=" + std::to_string(size) +
           ":x=(w-text_w)/2:y=h-text_h-" + std::to_string(size / 2) +
           ":box=1:boxcolor=black@0.6:boxborderw=" + std::to_string(std::max(2, size / 4));
}

// Each pixel holds red, green and blue in its low three bytes, red highest; rgb must already hold
// three bytes a pixel, as each caller sizes it.
void toRgb(const ClassicPicture& picture, std::vector<uint8_t>& rgb)
{
    for (size_t k = 0; k < picture.pixels.size(); ++k) {
        rgb[3 * k] = static_cast<uint8_t>(picture.pixels[k] >> 16);
        rgb[3 * k + 1] = static_cast<uint8_t>(picture.pixels[k] >> 8);
        rgb[3 * k + 2] = static_cast<uint8_t>(picture.pixels[k]);
    }
}

}  // namespace

namespace {

// The frames a video sends, [first, end) counted from 0: all, or a part's.
struct FrameRun {
    uint64_t first = 0, end = 0;
};

// A part's first and last are counted from 1 and both included: frames 11 to 20 give [10, 20).
FrameRun sentFrames(const VideoSettings& v)
{
    return v.part ? FrameRun{v.part->first - 1, v.part->last} : FrameRun{0, v.frames()};
}

// Density frames toned on a scale smoothed over the frames around each, so
// that the brightness changes only as the figure does: the largest count and
// the hits a pixel has on average, each smoothed as smoothedAt says (the first
// and last frames keep their own). The frames
// ahead are counted before a frame is toned. The lit pixels of the last frame.
uint64_t steadyFrames(const RenderSettings& s, uint64_t frames, uint64_t radius, FrameRun sent,
                      const std::function<CountGrids(uint64_t frame)>& countFrame,
                      const std::function<void(const std::vector<uint8_t>& rgb)>& onFrame)
{
    // One buffer is reused for every frame; onFrame sees its contents only during its call.
    std::vector<uint8_t> rgb(static_cast<size_t>(s.request.framing.width) * s.request.framing.height * 3);
    Colouring look = colouringOf(s);
    look.depth = 8;
    // Holds the counted frames from k to k + radius (fewer near the end), front always frame k:
    // one is pushed for each value of next and one popped for each k, both starting at `from`.
    std::deque<CountGrids> ahead;
    // Every frame's scale by its number; only those the sent frames are
    // smoothed over are counted.
    std::vector<double> largest(frames), perPixel(frames);
    // Up to radius frames before a part's first are counted too, only for their scales, so a
    // part's first frames are smoothed as in the whole video; smoothedAt never reads below k - r
    // >= sent.first - radius >= from, so unfilled entries of largest and perPixel go unread.
    const uint64_t from = sent.first > radius ? sent.first - radius : 0;
    uint64_t next = from, lit = 0;
    for (uint64_t k = from; k < sent.end; ++k) {
        // countFrame is called once per frame in increasing order, which the density counter of
        // videoFrames, that only counts on, needs.
        for (; next < frames && next <= k + radius; ++next) {
            ahead.push_back(countFrame(next));
            const ToneScale scale = toneScaleOf(ahead.back().counts.data(), ahead.back().counts.size());
            largest[next] = scale.largest;
            perPixel[next] = scale.perPixel;
        }
        if (k >= sent.first) {
            const size_t r = std::min<size_t>({radius, k, frames - 1 - k});
            // A reset scale is how a frame keeps its own; only frames with neighbours on both
            // sides get the smoothed one.
            look.scale.reset();
            if (r > 0)
                look.scale = ToneScale{smoothedAt(largest, k, r), smoothedAt(perPixel, k, r)};
            const CountGrids& grids = ahead.front();
            const Image image = colourise(grids.view(), s.request.framing.width, s.request.framing.height,
                                          s.request.supersampling, look);
            std::copy(image.samples.begin(), image.samples.end(), rgb.begin());
            onFrame(rgb);
            // Overwritten at each sent frame, so the count returned is the last frame's cells with
            // any hits.
            lit = static_cast<uint64_t>(
                std::count_if(grids.counts.begin(), grids.counts.end(), [](uint32_t c) { return c != 0; }));
        }
        ahead.pop_front();
    }
    return lit;
}

// About a quarter second of frames either side, at least one: 30 fps gives llround(7.5) = 8, 24
// gives 6, and 1 gives 0, raised to 1.
uint64_t smoothingRadius(const VideoSettings& v)
{
    return std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(v.fps / 4)));
}

}  // namespace

uint64_t movingFrames(const RenderSettings& s, const VideoSettings& v,
                      const std::function<void(const std::vector<uint8_t>& rgb)>& onFrame, const Control& control)
{
    // Frames are counted under a quiet copy of control, while encodeVideo reports each frame
    // written through control itself.
    const Control counting = control.quiet();
    const uint64_t frames = v.frames();
    const uint64_t radius = smoothingRadius(v);
    const FrameRun sent = sentFrames(v);
    // Fitted views are computed over all frames even when only a part is sent, so each part's
    // smoothing agrees with the whole video's.
    const std::vector<View> fitted =
        v.motion.fitFrames ? fittedViews(s, v.motion, frames, radius) : std::vector<View>{};
    if (s.request.style == Style::Classic) {
        std::vector<uint8_t> rgb(static_cast<size_t>(s.request.framing.width) * s.request.framing.height * 3);
        uint64_t lit = 0;
        // Each classic frame is drawn alone from its own settings; only the last picture's pixels
        // that differ from the background are returned.
        for (uint64_t k = sent.first; k < sent.end; ++k) {
            const ClassicRequest request = classicRequest(frameSettings(s, v.motion, k, frames, fitted));
            const ClassicPicture picture = drawClassic(request, counting);
            toRgb(picture, rgb);
            onFrame(rgb);
            lit = static_cast<uint64_t>(std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                                      [&](Rgb p) { return p != request.background; }));
        }
        return lit;
    }
    // The speeds' range of the first frame's orbit holds for all of them.
    RenderSettings first = frameSettings(s, v.motion, 0, frames, fitted);
    // Resolved once from frame 0 and copied into every frame below, so a colour stands for the
    // same speed all through the video.
    resolveColourRange(first);
    return steadyFrames(
        s, frames, radius, sent,
        [&](uint64_t k) {
            RenderSettings f = frameSettings(s, v.motion, k, frames, fitted);
            f.look.colourRange = first.look.colourRange;
            // Each moving frame is counted from scratch by its own counter, as its figure or view
            // differs; a false from countTo means the run was stopped.
            DensityCounter counter(countRequest(f));
            if (!counter.countTo(f.request.points, counting))
                throw Stopped();
            return counter.takeGrids();
        },
        onFrame);
}

void checkVideo(const RenderSettings& s, const VideoSettings& v, const std::string& path)
{
    const std::string extension = lowerExtension(path);
    // A part must be .mkv and a whole video .mp4 or .webm, matching what encodeVideo asks of
    // ffmpeg: matroska for parts, webm by extension, otherwise mp4.
    if (v.part && extension != ".mkv")
        throw SettingError("video", "\"" + path + "\": a part of a video (--frames) is a Matroska file, its name "
                                    "ending in .mkv");
    if (!v.part && extension != ".mp4" && extension != ".webm")
        throw SettingError("video", "\"" + path + "\": a video's name ends in .mp4 (H.264) or .webm (VP9)");
    checkTiming(v);
    const int w = s.request.framing.width, h = s.request.framing.height;
    // Sides over kMaxVideoSide are refused first; an odd side is then rounded up in the message,
    // so 1001 by 600 suggests 1002 by 600.
    if (w > kMaxVideoSide || h > kMaxVideoSide)
        throw UsageError("a video of " + sizeText(w, h) + " is larger than " + std::to_string(kMaxVideoSide) +
                         " on a side");
    // The colour is kept at half the size each way, so both sides must halve.
    if (w % 2 != 0 || h % 2 != 0)
        throw SettingError("size", sizeText(w, h) + " is odd: a video's width and height must be even (" +
                                       sizeText(w + w % 2, h + h % 2) + " would do)");
    // Frames are sent as 8-bit RGB, so any other depth is refused rather than reduced.
    if (s.look.depth != 8)
        throw SettingError("depth", std::to_string(s.look.depth) + " is for pictures: a video is 8-bit");
    // Checked only when a title is asked for, since titleFilter is the only user of the font here.
    if (v.title && !std::filesystem::exists(kTitleFont))
        throw SettingError("title", std::string("needs the font ") + kTitleFont +
                                        ": install the Debian package fonts-dejavu-core");
    if (s.request.stereo != Stereo::None)
        throw SettingError("stereo", "is for pictures: a video shows one eye's view");
    checkMotion(s, v.motion);
    // The program's presence is checked only after every setting has passed.
    if (!FfmpegPipe::onPath("ffmpeg"))
        throw UsageError("a video needs the ffmpeg program, which is not on the PATH: "
                         "install the Debian package ffmpeg (sudo apt-get install ffmpeg)");
}

std::string commentText(const TextChunks& text)
{
    std::string comment;
    // Line breaks in a value become spaces so each chunk stays one line for chunksOfComment; an
    // '=' inside a value survives, since the reader splits at the first one.
    for (const auto& [name, value] : text) {
        std::string line = value;
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        comment += name + "=" + line + "\n";
    }
    return comment;
}

TextChunks chunksOfComment(const std::string& comment)
{
    TextChunks text;
    size_t start = 0;
    // Splits at '\n', drops a trailing '\r', and skips lines with no '=' or an empty name:
    // "a=1\r\nb=x=y\nnote\n" gives (a, 1) and (b, x=y). A final '\n' sets start to the size,
    // ending the loop.
    while (start < comment.size()) {
        size_t end = comment.find('\n', start);
        if (end == std::string::npos)
            end = comment.size();
        std::string line = comment.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0)
            text.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return text;
}

TextChunks replayText(const std::string& path)
{
    static const char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[8] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, sizeof head);
    // A file shorter than eight bytes or unreadable also takes the PNG path, so readPngInfo's
    // error is what is reported; only files that start with other bytes are read as videos.
    if (!in || std::memcmp(head, kPngSignature, sizeof head) == 0) {
        std::string error;
        const auto info = readPngInfo(path, error);
        if (!info)
            throw UsageError(error);
        return info->text;
    }
    if (!FfmpegPipe::onPath("ffprobe"))
        throw UsageError("\"" + path + "\" is not a PNG picture, and a video's text needs the ffprobe program, "
                         "which is not on the PATH: install the Debian package ffmpeg");
    try {
        // ffprobe's failures arrive as runtime_error and are reworded as a usage error naming the
        // file.
        return chunksOfComment(videoComment(path));
    } catch (const std::runtime_error& e) {
        throw UsageError("\"" + path + "\" is neither a PNG picture nor a video (" + e.what() + ")");
    }
}

std::vector<std::string> ffmpegArguments(const RenderSettings& s, const VideoSettings& v,
                                         const std::string& caption, const std::string& outputPath,
                                         const std::string& format)
{
    const int w = s.request.framing.width, h = s.request.framing.height;
    // Converted to BT.709 video levels and marked so, as players expect of video.
    std::string filters = "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p";
    // The title is drawn on the RGB frames, before their conversion to yuv420p.
    if (v.title)
        filters = titleFilter(caption, w, h) + "," + filters;
    // Raw rgb24 frames of exactly w by h at v.fps come in on standard input ("-"), so every write
    // must be one whole frame of that size.
    std::vector<std::string> arguments = {
        "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", sizeText(w, h), "-r", roundTripText(v.fps), "-i", "-",
    };
    const std::vector<std::string> colour = {
        "-vf", filters,
        "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
    };
    // A part keeps the frames as they came, without loss (FFV1 of planar
    // RGB), to be encoded once the parts are joined: no title, no colour change.
    const std::vector<std::string> codec =
        v.part ? std::vector<std::string>{"-c:v", "ffv1", "-level", "3", "-g", "1", "-pix_fmt", "gbrp",
                                          "-threads", kEncoderThreads}
        : format == "webm"
            ? std::vector<std::string>{"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "good",
                                       "-cpu-used", "4", "-row-mt", "1", "-threads", kEncoderThreads}
            : std::vector<std::string>{"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-threads",
                                       kEncoderThreads, "-movflags", "+faststart"};
    // Parts get no -vf and no colour tags, so their frames stay RGB; whole videos get both.
    if (!v.part)
        arguments.insert(arguments.end(), colour.begin(), colour.end());
    // "-g 1" makes every part frame a key frame; VP9 with "-b:v 0" and -crf encodes at a constant
    // quality; "+faststart" moves the mp4's index to the front.
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    // No version or clock in the file: the same settings give the same bytes.
    const std::vector<std::string> rest = {
        "-fflags", "+bitexact", "-flags:v", "+bitexact",
        "-metadata", "title=" + caption,
        "-metadata", "comment=" + commentText(videoMetadata(s, v, caption)),
        "-f", format, "file:" + outputPath,
    };
    // "file:" keeps ffmpeg from taking a colon in the path as a protocol; the output goes to the
    // temporary path, and the caption also becomes the title tag.
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

uint64_t videoFrames(const RenderSettings& s, const VideoSettings& v,
                     const std::function<void(const std::vector<uint8_t>& rgb)>& onFrame, const Control& control)
{
    const Control counting = control.quiet();
    const uint64_t frames = v.frames();
    const FrameRun sent = sentFrames(v);
    const bool classic = s.request.style == Style::Classic;
    std::vector<uint8_t> rgb(static_cast<size_t>(s.request.framing.width) * s.request.framing.height * 3);
    const auto send = [&] { onFrame(rgb); };
    uint64_t lit = 0;
    // A moving video makes each frame as a whole picture; a still one grows one picture, classic
    // or counted, and sends the frames in the run.
    if (v.motion.moving()) {
        lit = movingFrames(s, v, onFrame, control);
    } else if (classic) {
        ClassicRequest request = classicRequest(s);
        request.frames = frames;
        // Counts every frame the drawing reports, sent or not, so the run is found by frame
        // number; only frames in [first, end) are converted and written.
        uint64_t shown = 0;
        request.onFrame = [&](const ClassicPicture& picture) {
            if (shown >= sent.first && shown < sent.end) {
                toRgb(picture, rgb);
                send();
            }
            ++shown;
        };
        const ClassicPicture last = drawClassic(request, counting);
        lit = static_cast<uint64_t>(std::count_if(
            last.pixels.begin(), last.pixels.end(), [&](Rgb p) { return p != request.background; }));
    } else {
        // Frame k shows the first k / frames of the points: with the growing
        // plan, the picture counted on to that many; with the fixed plan of
        // 2.1, every frame counts orbits of its own onto the frames before.
        RenderSettings resolved = s;
        resolveColourRange(resolved);
        DensityCounter counter(countRequest(resolved));
        // A part's first frame counts the frames before it at once.
        uint64_t counted = 0;
        const auto countOn = [&](uint64_t k) {
            bool whole = true;
            if (s.request.plan == kFixedPlan)
                for (; whole && counted <= k; ++counted)
                    whole = counter.countFixedPlan(s.request.points, frames, counted, counting);
            else
                whole = counter.countTo(shareOf(k + 1, s.request.points, frames), counting);
            if (!whole)
                throw Stopped();
        };
        if (v.motion.steadyTone) {
            // The frames ahead are kept as they stand while the counting goes on.
            lit = steadyFrames(s, frames, smoothingRadius(v), sent,
                               [&](uint64_t k) {
                                   countOn(k);
                                   // A copy is needed because the next countOn changes
                                   // counter.grids() while steadyFrames still holds this frame.
                                   CountGrids frame(counter.grids().counts.size(), s.look.colour);
                                   frame.add(counter.grids());
                                   return frame;
                               },
                               onFrame);
        } else {
            // Videos made before the steady tone: each frame on its own scale.
            Colouring look = colouringOf(s);
            look.depth = 8;
            for (uint64_t k = sent.first; k < sent.end; ++k) {
                countOn(k);
                const Image image =
                    colourise(counter.grids().view(), s.request.framing.width, s.request.framing.height, s.request.supersampling, look);
                std::copy(image.samples.begin(), image.samples.end(), rgb.begin());
                send();
            }
            // Taken after the last sent frame: the cells of the final counts with any hits.
            const HitCounts& counts = counter.counts();
            lit = static_cast<uint64_t>(
                std::count_if(counts.begin(), counts.end(), [](uint32_t c) { return c != 0; }));
        }
    }
    return lit;
}

RenderResult makeVideo(const RenderSettings& s, const VideoSettings& v, const std::string& path,
                       const Control& control)
{
    checkVideo(s, v, path);
    // Settings are checked before anything is encoded, so a bad setting starts no ffmpeg process
    // and creates no output.
    return encodeVideo(
        s, v, path, [&](const FrameSink& onFrame) { return videoFrames(s, v, onFrame, control); }, control);
}

RenderResult encodeVideo(const RenderSettings& s, const VideoSettings& v, const std::string& path,
                         const FrameSource& frames, const Control& control)
{
    RenderResult result;
    result.caption = captionOf(s.request.choice);
    result.points = s.request.points;

    // Declared before ffmpeg, so on an exception ffmpeg's destructor stops and waits for the child
    // before the file is destroyed.
    OutputFile file(path, OutputFile::Temporary::Unnamed);
    FfmpegPipe ffmpeg(ffmpegArguments(s, v, result.caption, file.tempPath(),
                                      v.part ? "matroska" : isWebm(path) ? "webm" : "mp4"));
    uint64_t sent = 0;
    // Each frame is written before progress is reported and a stop checked, so a stop throws out
    // of the frame source with ffmpeg still running; the destructor then ends it and the file is
    // never committed.
    result.litPixels = frames([&](const std::vector<uint8_t>& rgb) {
        ffmpeg.write(rgb.data(), rgb.size());
        control.reached(++sent);
        control.throwIfStopped();
    });
    // finish throws when ffmpeg fails, so commit runs only after a successful encode; litPixels is
    // whatever the frame source returned.
    ffmpeg.finish();
    file.commit();
    return result;
}

}  // namespace quillon::render
