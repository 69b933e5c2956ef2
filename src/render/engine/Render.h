// One picture from its settings to a file: what the classic drawing and the
// counter are asked for the settings, the density picture of counted grids,
// and pictures drawn and written whole or in bands. The engine takes settings
// as they were checked where they were made (checkSettings: options, picture
// text, a job) and resolved once (resolveSettings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/engine/Control.h"
#include "render/engine/Counting.h"
#include "render/engine/Drawing.h"
#include "render/image/Image.h"
#include "render/look/Colourise.h"
#include "render/record/Memory.h"
#include "render/record/Settings.h"
#include "render/record/SettingsText.h"

namespace quillon::render {

struct RenderResult {
    Image image;
    std::string caption;  // as the program writes it
    uint64_t litPixels = 0;
    uint64_t points = 0;
};

// What drawClassic and the density counter are asked for the settings.
ClassicRequest classicRequest(const RenderSettings& settings);
// Without a band, the whole picture's counts must fit the memory allowed
// (UsageError otherwise).
CountRequest countRequest(const RenderSettings& settings, std::optional<RowBand> band = std::nullopt);

// The colouring of a density picture of the settings' look (and depth).
Colouring colouringOf(const RenderSettings& settings);

// Counts the density picture of the settings, as its plan says; throws
// Stopped when told to stop.
DensityCounter countPicture(const RenderSettings& settings, const Control& control = {},
                            std::optional<RowBand> band = std::nullopt);

// The density picture of counted grids with the look of the settings: every
// density picture is made by it, from fresh counts or kept ones alike.
RenderResult densityPicture(const RenderSettings& settings, const CountsView& counts, const std::string& caption,
                            uint64_t points);

// Draws the picture; the control is told the points done so far. Throws
// Stopped when told to stop.
RenderResult render(const RenderSettings& settings, const Control& control = {});
RenderResult renderClassic(const RenderSettings& settings, const Control& control = {});
// The two eyes' pictures of a figure seen in depth, as its stereo says: each
// counted whole, then joined.
RenderResult renderStereo(const RenderSettings& settings, const Control& control = {});
// Draws the picture into a PNG file with its text, never leaving half a file
// (nor any file when stopped); the control is told the points done so far. A
// density picture too large to hold is made in bands (bandPlan), its points
// then counted once a band.
RenderResult renderToFile(const RenderSettings& settings, const std::string& path, const Control& control = {});

}  // namespace quillon::render
