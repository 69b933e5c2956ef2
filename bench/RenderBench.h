// The renderer's rows of the benchmark: density counting against a bare loop,
// the speedup of threads, a whole poster with its PNG, and a poster's counts
// kept and coloured again.
#pragma once

#include <cstdint>
#include <string>

#include "render/record/Settings.h"

namespace quillon::bench {

// A density picture of the figure on `threads` threads.
render::RenderSettings densitySettings(const char* figure, int width, int height, uint64_t points, int threads);

// With `only`, the counting rows whose name holds it, and no others.
void printRenderRows(const std::string& only = {});
// How soon long calls stop once told.
void printStopRows();
// The last rows alone: a 4096x3072 counts file written, and a picture made
// from it with another look.
void printRetoneRows();
// Frames a second of videos that move.
void printMotionRows();
// A poster made in bands against the same poster made whole.
void printBandRows();

}  // namespace quillon::bench
