// The settings as a picture keeps them in its text (a PNG's text chunks, a
// counts file's attributes, a video's comment tag) and read back; the same
// options a command line gives them with. Every one of these walks the rows
// of SettingsTable.h.
#pragma once

#include <optional>
#include <string>

#include "render/image/PngFile.h"
#include "render/record/Settings.h"
#include "render/record/SettingsTable.h"
#include "render/record/VideoSettings.h"

namespace quillon::render {

// What the picture keeps: the caption, the figure and every parameter in
// round-trip precision, the style and look, the counts, seed, frame, size and
// scale, and the version of the renderer.
TextChunks metadataOf(const RenderSettings& settings, const std::string& caption);
// The settings a picture was made with; threads are the caller's. Throws
// UsageError of one line when the text is not ours or does not make sense.
RenderSettings settingsFrom(const TextChunks& text);

// What a video keeps: metadataOf and its seconds, rate, title and motion.
TextChunks videoMetadata(const RenderSettings& settings, const VideoSettings& video, const std::string& caption);
// The video settings kept in the text; nothing when it is a picture's.
std::optional<VideoSettings> videoSettingsFrom(const TextChunks& text);

// Options over settings (a replayed picture's, or new ones with the figure
// chosen), then resolved once: the view that fits the orbit, the range of a
// colour by speed; checked. Throws UsageError, or SettingError naming the
// setting (the command line tells it by its option).
void applyOptions(RenderSettings& settings, const GivenOptions& options);
void applyVideoOptions(VideoSettings& video, const GivenOptions& options);

// The options that make the settings again, after the program's name (only
// those of one group, where a group is named).
Words settingsWords(const RenderSettings& settings, std::optional<Group> only = std::nullopt);
Words videoWords(const VideoSettings& video);

}  // namespace quillon::render
