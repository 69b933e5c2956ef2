// What a video is besides its picture: its length, rate and title, and the
// motion of a video whose frames are each a whole picture of their own view
// and parameters. Plain values, kept in the video's text like the picture's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/image/PngFile.h"
#include "render/kinds/View.h"

namespace quillon::render {

// A parameter sliding across the video: its label as the caption shows it,
// or one of the camera's (yaw, pitch, roll, perspective).
struct Morph {
    std::string label;
    double from = 0, to = 0;
    bool operator==(const Morph&) const = default;
};

struct Motion {
    std::optional<View> zoomTo;  // fly from the picture's view to this one
    std::vector<Morph> morphs;
    bool ease = false;  // start and end gently
    bool fitFrames = false;  // each frame framed to its own orbit, smoothed (see fittedViews)
    bool turntable = false;  // the camera goes once around the figure, at a steady rate
    // A growing density video's tone on a scale smoothed across its frames,
    // as a moving video's always is: every video made now. One made before,
    // whose text does not say so, replays with each frame on its own scale.
    bool steadyTone = true;
    bool moving() const { return zoomTo.has_value() || !morphs.empty() || turntable; }
    bool operator==(const Motion&) const = default;
};

struct VideoSettings {
    double seconds = 20;
    double fps = 30;
    bool title = false;  // the caption burnt in at the bottom
    // A video that moves: every frame a whole picture of its own view and
    // parameters, where a growing video shows one picture building up.
    Motion motion;
    // A part of the video made on one machine of several: its frames, from
    // the first to the last (counted from 1), kept without loss to be joined
    // into the video. None: the whole video.
    struct Part {
        uint64_t first = 1, last = 1;
        bool operator==(const Part&) const = default;
    };
    std::optional<Part> part;

    // round(seconds * fps)
    uint64_t frames() const;
};

// A video's length and rate: above 0, at most a day and 240 frames a second,
// and at least one frame; a part's frames within the video's. Throws
// SettingError ("seconds", "fps", "frames").
void checkTiming(const VideoSettings& video);

// "X,Y,ZOOM" and "LABEL=FROM:TO" as the options and the video's text write
// them. Throw SettingError ("zoom-to", "morph").
View zoomToFrom(const std::string& text);
Morph morphFrom(const std::string& text);
std::string zoomToText(const View& view);
std::string morphText(const Morph& morph);

// The video's text keys of the motion, and the motion read back from them.
void addMotionText(TextChunks& text, const Motion& motion);
Motion motionFrom(const TextChunks& text);

}  // namespace quillon::render
