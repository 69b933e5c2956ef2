/*
 * Checks a video's timing and turns its motion into text and back. The zoom-to and morph forms
 * each have a matching parser and printer. addMotionText and motionFrom use these for the video's
 * text keys, which carry kPictureKeyPrefix like the picture's. A parse error throws SettingError,
 * which motionFrom turns into a UsageError that names the video's key.
 */
#include "render/record/VideoSettings.h"

#include <cmath>

#include "app/PictureText.h"
#include "render/image/UsageError.h"
#include "render/kinds/FigureChoice.h"

namespace quillon::render {

namespace {

constexpr double kMaxFps = 240;
// A day, 86400 seconds, as checkTiming's message says.
constexpr double kMaxSeconds = 24 * 3600;

std::string key(const char* name) { return std::string(kPictureKeyPrefix) + name; }

}  // namespace

uint64_t VideoSettings::frames() const
{
    // llround rounds halves away from zero: 2.5 seconds at 25 fps is 62.5, so 63 frames.
    return static_cast<uint64_t>(std::llround(seconds * fps));
}

void checkTiming(const VideoSettings& v)
{
    // !(x > 0) also turns away NaN, which fails every comparison.
    if (!(v.seconds > 0) || v.seconds > kMaxSeconds)
        throw SettingError("seconds", roundTripText(v.seconds) + " is not above 0 and at most 86400");
    if (!(v.fps > 0) || v.fps > kMaxFps)
        throw SettingError("fps", roundTripText(v.fps) + " is not above 0 and at most 240");
    // Both values can be in range and still give no frame: 0.01 seconds at 30 fps is 0.3, which
    // rounds to 0.
    if (v.frames() == 0)
        throw SettingError("seconds", roundTripText(v.seconds) + " at " + roundTripText(v.fps) +
                                          " frames a second is not one frame");
    // A part must start at frame 1 or later, end at frames() or earlier, and not have its first
    // frame past its last.
    if (v.part && (v.part->first < 1 || v.part->first > v.part->last || v.part->last > v.frames()))
        throw SettingError("frames", std::to_string(v.part->first) + ":" + std::to_string(v.part->last) +
                                         " is not a run of the video's frames 1 to " + std::to_string(v.frames()));
}

View zoomToFrom(const std::string& text)
{
    double parts[3];
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        // The first two numbers end at a comma and the third at the end of the text; "1,2,3,4"
        // fails because a comma remains after the second number, and "1,2" fails because the
        // second number has no comma after it.
        const size_t comma = k < 2 ? text.find(',', start) : text.size();
        const auto value = comma == std::string::npos ? std::nullopt
                                                      : numberFrom(text.substr(start, comma - start));
        if (!value || !std::isfinite(*value) || (k == 2 && text.find(',', start) != std::string::npos))
            throw SettingError("zoom-to", "\"" + text + "\" is not X,Y,ZOOM");
        parts[k] = *value;
        start = comma + 1;
    }
    if (!(parts[2] > 0))
        throw SettingError("zoom-to", "\"" + text + "\": the zoom is not above 0");
    return {.centerX = parts[0], .centerY = parts[1], .zoom = parts[2]};
}

Morph morphFrom(const std::string& text)
{
    const size_t equals = text.find('=');
    // The colon is searched for from the '=' on, so a label may hold a colon, as in "a:b=1:2", but
    // not an '='; an empty label fails.
    const size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || equals == 0 || colon == std::string::npos)
        throw SettingError("morph", "\"" + text + "\" is not LABEL=FROM:TO");
    const auto from = numberFrom(text.substr(equals + 1, colon - equals - 1));
    const auto to = numberFrom(text.substr(colon + 1));
    if (!from || !to || !std::isfinite(*from) || !std::isfinite(*to))
        throw SettingError("morph", "\"" + text + "\": FROM and TO are not numbers");
    return {.label = text.substr(0, equals), .from = *from, .to = *to};
}

std::string zoomToText(const View& v)
{
    return roundTripText(v.centerX) + "," + roundTripText(v.centerY) + "," + roundTripText(v.zoom);
}

std::string morphText(const Morph& m) { return m.label + "=" + roundTripText(m.from) + ":" + roundTripText(m.to); }

void addMotionText(TextChunks& text, const Motion& motion)
{
    if (motion.zoomTo)
        text.emplace_back(key("zoom-to"), zoomToText(*motion.zoomTo));
    if (!motion.morphs.empty()) {
        std::string morphs;
        for (const Morph& m : motion.morphs)
            morphs += (morphs.empty() ? "" : ";") + morphText(m);
        text.emplace_back(key("morph"), morphs);
    }
    if (motion.turntable)
        text.emplace_back(key("turntable"), "yes");
    // Ease and fitted frames are written only for a moving video, and steady tone only for a still
    // one, since motionFrom sets steady tone for any moving video.
    if (motion.moving() && motion.ease)
        text.emplace_back(key("ease"), "yes");
    if (motion.moving() && motion.fitFrames)
        text.emplace_back(key("fit-frames"), "yes");
    if (!motion.moving() && motion.steadyTone)
        text.emplace_back(key("steady-tone"), "yes");
}

Motion motionFrom(const TextChunks& text)
{
    Motion motion;
    // A text with no steady-tone key replays each frame on its own scale, so Motion's default of
    // true is dropped here.
    motion.steadyTone = false;  // unless the text says so
    try {
        for (const auto& [name, value] : text) {
            if (name == key("zoom-to")) {
                motion.zoomTo = zoomToFrom(value);
            } else if (name == key("morph")) {
                size_t start = 0;
                while (start < value.size()) {
                    size_t end = value.find(';', start);
                    if (end == std::string::npos)
                        end = value.size();
                    // Empty pieces are skipped: "a=0:1;;b=2:3" gives two morphs.
                    if (end > start)
                        motion.morphs.push_back(morphFrom(value.substr(start, end - start)));
                    start = end + 1;
                }
                if (motion.morphs.size() > 64)
                    throw SettingError("morph", "slides more than 64 parameters");
            } else if (name == key("turntable")) {
                motion.turntable = value == "yes";
            } else if (name == key("ease")) {
                motion.ease = value == "yes";
            } else if (name == key("fit-frames")) {
                motion.fitFrames = value == "yes";
            } else if (name == key("steady-tone")) {
                motion.steadyTone = value == "yes";
            }
        }
    } catch (const SettingError& e) {
        throw UsageError("the video's quillon:" + e.setting + " " + e.problem);
    }
    if (motion.moving())
        motion.steadyTone = true;  // a moving video's tone always is
    return motion;
}

}  // namespace quillon::render
