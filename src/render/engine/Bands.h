// A density picture too large to hold at once, made in horizontal bands of
// rows. Its orbits are deterministic, so every band runs all of them again and
// counts only the points that fall in its rows. The tone needs the whole
// picture's counts (their largest, their sum, for the equalised tone how many
// pixels have each count): a first sweep gathers that band by band and keeps
// each band's counts in a scratch file beside the picture; the second reads
// them back, tones and colours them and writes the PNG's rows as they are
// finished. Where the disk has no room for the scratch file, the second sweep
// counts every band again instead. Either way the picture is the one made at
// once, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/engine/Render.h"
#include "render/record/Memory.h"

namespace quillon::render {

// The density picture of the settings written to `path` band by band (never
// whole in memory, neither its counts nor its pixels); the control is told
// the points counted so far over all the plan's sweeps (see BandPlan::sweeps).
// The result holds no image.
RenderResult renderInBands(const RenderSettings& settings, const std::string& path, const BandPlan& plan,
                           const Control& control = {});

}  // namespace quillon::render
