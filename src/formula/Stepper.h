// The reference step of a typed figure: its nodes evaluated one by one in
// list order. A map's equations all read the point before and are then
// written together; a flow takes a fourth-order Runge-Kutta step of dt.
// The compiled code (CompiledFigure.h) follows exactly these operations.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formula/FormulaFigure.h"

namespace quillon::formula {

using State = std::array<double, kMaxVariables>;

class Stepper {
public:
    explicit Stepper(const FormulaFigure& figure);

    // One step of the state, in place.
    void step(State& state, const double* parameters) const;
    // What the compiled blocks do: `steps` steps of each of `lanes` states
    // (four doubles each, one after the other), the two shown variables of
    // every lane after every step written to points (steps x lanes x 2); with
    // depth, the depth variable after them (steps x lanes x 3).
    void block(int lanes, double* states, const double* parameters, double* points, uint64_t steps,
               bool depth = false) const;

    // The equations' values at a state: a map's next point, a flow's derivative.
    void evaluate(const State& state, const double* parameters, State& out) const;

private:
    const FormulaFigure* figure_;
    mutable std::vector<double> values_;
};

}  // namespace quillon::formula
