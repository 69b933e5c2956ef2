// The rows of the settings table, each made in the file of its group; the
// table (SettingsTable.cpp) lists them in --help's order.
#pragma once

#include <initializer_list>
#include <string>

#include "render/record/SettingsTable.h"

namespace quillon::render::rows {

using Kind = OptionEntry::Kind;

inline bool density(const RenderSettings& s) { return s.request.style == Style::Density; }
inline void words(Words& out, std::initializer_list<std::string> more) { out.insert(out.end(), more); }
// A whole-number option's value (given: not 0).
inline int wholeOption(const GivenOptions& o, const char* option) { return std::stoi(o.text(option)); }

// What is drawn, and how the work is run (RequestRows.cpp).
PictureRow figureRow();
PictureRow framingRow();
PictureRow viewRow();
PictureRow styleRow();
PictureRow pointsRow();
PictureRow seedRow();
PictureRow supersamplingRow();
PictureRow planRow();
PictureRow countsFileRow();
PictureRow cameraRow();
PictureRow stereoRow();
PictureRow memoryRow();
PictureRow threadsRow();
PictureRow shardRow();

// How it looks (LookRows.cpp).
PictureRow toneRow();
PictureRow paletteRow();
PictureRow colourRow();
PictureRow controlsRow();
PictureRow backgroundRow();
PictureRow depthRow();
PictureRow depthLookRow();

// A video's own (VideoRows.cpp).
VideoRow timingRow();
VideoRow titleRow();
VideoRow motionRow();
VideoRow partRow();

}  // namespace quillon::render::rows
