// A video made on several machines: each makes a part, a run of its frames
// (--frames) kept without loss, and the parts joined are encoded once, into
// the bytes one machine's video would have.
#pragma once

#include <string>
#include <vector>

#include "render/engine/Render.h"
#include "render/record/VideoSettings.h"
#include "render/video/Video.h"

namespace quillon::render {

struct VideoPart {
    std::string path;
    RenderSettings settings;  // the whole video's
    VideoSettings video;      // with the part's frames
    // The text of the whole video, as every part of it gives it back.
    TextChunks wholeText;
};

// Reads a part's text. Throws UsageError of one line naming the file: not a
// video, a video that is not a part, or text that does not make the video's
// again.
VideoPart readVideoPart(const std::string& path);

// Decodes the parts, in order and each of them whole, and encodes their
// frames into path as makeVideo would have encoded the video. The parts must
// be of one video and hold each of its frames once (the caller checks).
// Throws std::runtime_error when a part does not decode into its frames.
RenderResult joinVideoParts(const std::vector<VideoPart>& parts, const std::string& path,
                            const Control& control = {});

}  // namespace quillon::render
