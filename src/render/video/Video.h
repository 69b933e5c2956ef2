// A figure growing as a video file: the classic picture as the window draws
// it, or the density picture building up, a frame at a time, encoded by the
// ffmpeg program (H.264 in MP4, or VP9 in WebM for a name ending in .webm).
// The video keeps what a picture keeps, and its seconds, rate and title, in
// its comment tag, so that it can be replayed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/image/PngFile.h"
#include "render/engine/Render.h"
#include "render/record/SettingsText.h"
#include "render/video/Motion.h"

namespace quillon::render {

// A video's sides: H.264's largest level goes to 8192.
inline constexpr int kMaxVideoSide = 8192;

// The font of --title, from Debian's fonts-dejavu-core.
inline constexpr const char* kTitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Checks what a video needs beyond a picture: a name ending in .mp4 or .webm,
// even sides of at most kMaxVideoSide, 8-bit, ffmpeg on the PATH, the title's
// font. Throws UsageError.
void checkVideo(const RenderSettings& settings, const VideoSettings& video, const std::string& path);

// The text a video's comment tag holds: a key=value line a chunk. And back.
std::string commentText(const TextChunks& text);
TextChunks chunksOfComment(const std::string& comment);

// The text to replay from: a PNG's text chunks, or a video's comment tag
// (read with ffprobe). Throws UsageError.
TextChunks replayText(const std::string& path);

// ffmpeg's arguments for the video: raw RGB frames of the settings' size on
// its standard input, encoded into outputPath.
std::vector<std::string> ffmpegArguments(const RenderSettings& settings, const VideoSettings& video,
                                         const std::string& caption, const std::string& outputPath,
                                         const std::string& format);

// The frames of a video that moves, each a whole picture of its own view and
// parameters, told in order as 8-bit RGB; the last frame's lit pixels. A
// density frame's tone is scaled by the geometric mean of the scales of the
// frames within a quarter of a second of it (fewer near the ends, none at the
// first and the last frame), so that its light changes only as the figure
// does.
uint64_t movingFrames(const RenderSettings& settings, const VideoSettings& video,
                      const std::function<void(const std::vector<uint8_t>& rgb)>& onFrame,
                      const Control& control = {});

// The frames of any video in order, as 8-bit RGB: a moving one's, or the
// figure growing, frame k showing the first k + 1 shares of the points (a
// density video's tone steady as a moving one's where motion.steadyTone
// says so); the last frame's lit pixels. A part (video.part) tells only its
// own frames, each as the whole video makes it: the frames before it are
// counted (without being toned) where a growing video needs them, and a
// steady tone's neighbours are counted for their scales.
// Both throw Stopped within milliseconds of being told to stop.
uint64_t videoFrames(const RenderSettings& settings, const VideoSettings& video,
                     const std::function<void(const std::vector<uint8_t>& rgb)>& onFrame,
                     const Control& control = {});

// Frames told in order as 8-bit RGB, and what tells them: it returns the
// last frame's lit pixels.
using FrameSink = std::function<void(const std::vector<uint8_t>& rgb)>;
using FrameSource = std::function<uint64_t(const FrameSink& onFrame)>;

// Draws the video into path (through a temporary file, renamed when ffmpeg
// has finished it), telling the control the frames sent so far. The
// result's picture is left empty; its lit pixels are the last frame's.
// Throws UsageError for bad settings, std::runtime_error when ffmpeg fails
// and Stopped when told to stop; then no file is left.
// A video with a part (--frames) is that part's frames, kept without loss
// in Matroska, to be joined (VideoParts.h).
RenderResult makeVideo(const RenderSettings& settings, const VideoSettings& video, const std::string& path,
                       const Control& control = {});
// The frames the source tells, encoded into path as makeVideo encodes its own.
RenderResult encodeVideo(const RenderSettings& settings, const VideoSettings& video, const std::string& path,
                         const FrameSource& frames, const Control& control = {});

}  // namespace quillon::render
