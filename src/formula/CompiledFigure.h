// A typed figure's step compiled to machine code at run time (LLVM's ORC JIT),
// doing exactly what Stepper::block does, bit for bit: the same operations in
// the same order, no fused multiply-adds, the C library's own functions for
// sin, pow and the rest. Several orbits are stepped side by side in one loop,
// their states kept in registers, so that their work overlaps in the processor.
//
// Where no code can be made (the environment's QUILLON_INTERPRET is 1, or
// anything but empty or 0; or the JIT did not start), compiledBlock returns
// nullptr and the caller steps with Stepper.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formula/FormulaFigure.h"

namespace quillon::formula {

inline constexpr int kMaxLanes = 4;

// `steps` steps of each lane's state (four doubles a lane, one lane after the
// other), writing the two shown variables of every lane after every step to
// points (steps x lanes x 2), as Stepper::block with the lane count it was
// compiled for; a block with depth writes the depth variable after them
// (steps x lanes x 3).
using BlockFunction = void (*)(double* states, const double* parameters, double* points, uint64_t steps);

// The figure's block for `lanes` (1 to kMaxLanes) orbits side by side, compiled
// once for each figure text and lane count and kept for the rest of the
// process; safe to call from several threads. nullptr where no code can be
// made: compilerStatus() says why.
BlockFunction compiledBlock(const FormulaFigure& figure, int lanes, bool depth = false);

// "formulas compiled with LLVM 15 ...", or why formulas are interpreted instead
// (QUILLON_INTERPRET=1 is set, or the JIT did not start): one line, for --help.
std::string compilerStatus();

// One compilation of a block, not kept: its code is freed with it. For those
// that want a fresh compilation every time (timing the compiler, fuzzing).
class CompiledBlock {
public:
    struct Code;
    explicit CompiledBlock(std::unique_ptr<Code> code);
    ~CompiledBlock();
    CompiledBlock(const CompiledBlock&) = delete;
    CompiledBlock& operator=(const CompiledBlock&) = delete;

    BlockFunction function() const;

private:
    std::unique_ptr<Code> code_;
};

// Compiles the block afresh; nullptr where it cannot, with the reason in *why
// when given (the compiler's status, or what is wrong with the figure's nodes).
std::unique_ptr<CompiledBlock> compileBlock(const FormulaFigure& figure, int lanes, std::string* why = nullptr,
                                            bool depth = false);

}  // namespace quillon::formula
