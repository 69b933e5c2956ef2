// One orbit of a figure, stepped point by point with the figure's own step:
// the row's map iterated from its start, without passes or colours. What the
// orbit statistics follow; a copy steps on from the same point with the same
// random sequence, so nearby orbits can be run beside it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/MapFigure.h"
#include "app/Orbit.h"
#include "formula/Stepper.h"
#include "render/kinds/FigureChoice.h"

namespace quillon::render {

class FigureOrbit {
public:
    // What a step carries to the next: x, y, z and the routine's own Single.
    // Fields a row does not carry stay as they are and never separate.
    static constexpr int kStateSize = 4;
    using State = std::array<double, kStateSize>;

    // The first orbit of a picture of the choice with that seed (the pass
    // colours', as a picture's first orbit has it); throws UsageError for a
    // figure that has no orbit to follow.
    static FigureOrbit of(const FigureChoice& choice, uint32_t seed);
    // The row from the form's orbit as its command leaves it: the row's start
    // and, for a row of many orbits, the first orbit's start.
    FigureOrbit(const MapFigure& row, const Orbit& prepared);
    // A typed figure's orbit from its start, at those values of its
    // parameters. It ends, escaped, where a variable is not a number or
    // leaves every bound.
    FigureOrbit(std::shared_ptr<const formula::FormulaFigure> figure, std::vector<double> parameters);

    // One step; false when the row's own test ends the orbit there (Comet).
    bool step();
    bool ended() const { return ended_; }

    State state() const;
    void setState(const State& state);
    // The point the last step drew, in map units.
    double u() const { return u_; }
    double v() const { return v_; }
    // Its third variable there (0 for a flat figure).
    double w() const { return w_; }

    // A flow's time per step; 0 for a map.
    double timeStep() const;
    // Takes the other orbit's random sequence, so that both make the same choices.
    void followRandom(const FigureOrbit& other) { orbit_.rnd = other.orbit_.rnd; }
    // Did the last step draw from the Rnd (a figure of random choices)?
    bool lastStepWasRandom() const { return lastStepRandom_; }

private:
    // A typed figure's step, its parameters and its state.
    struct Typed {
        std::shared_ptr<const formula::FormulaFigure> figure;
        formula::Stepper stepper;
        std::vector<double> parameters;
        formula::State state{};
    };

    static double thirdOf(const Typed& typed);

    Orbit orbit_;
    RoutineLocals locals_;
    const MapFigure* row_ = nullptr;
    std::optional<Typed> typed_;
    double u_ = 0, v_ = 0, w_ = 0;
    bool lastStepRandom_ = false;
    bool ended_ = false;
};

}  // namespace quillon::render
