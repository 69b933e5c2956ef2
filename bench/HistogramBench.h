// How large a histogram the counting can fill before it slows: the renderer's
// one-thread Henon density rate at growing picture sizes against its rate at
// 1024x768, and a bare-loop experiment that counts the same points straight
// or sorted into cache-sized blocks first.
#pragma once

namespace quillon::bench {

void printHistogramRows();

}  // namespace quillon::bench
