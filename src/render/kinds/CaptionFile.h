// Caption files as the window's Enter key writes them (ss_save.txt): a
// caption between empty lines, one after another, the last kept last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/kinds/FigureChoice.h"

namespace quillon::render {

// The most a caption file may hold: some hundred thousand captions, in at
// most a million lines (a file of newlines alone would be 16 million lines).
inline constexpr uint64_t kMaxCaptionFileBytes = 16ull << 20;
inline constexpr size_t kMaxCaptionLines = 1'000'000;

// A caption file's text; refused (UsageError) before it is read when over
// the limit, and when it is no regular file (a device or a pipe may never end).
std::string captionFileText(const std::string& path);

// The lines of the text that hold something, without their line ends.
std::vector<std::string> captionLines(std::string_view text);

// The captions of a caption file's text, named by name in messages: the one
// on line `line` (from 1), every one with `all`, or else the last. Throws
// UsageError.
std::vector<FigureChoice> captionsOf(std::string_view text, const std::string& name, int line, bool all);

}  // namespace quillon::render
