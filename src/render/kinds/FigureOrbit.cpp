#include "render/kinds/FigureOrbit.h"

#include "app/PassRunner.h"

namespace quillon::render {

FigureOrbit FigureOrbit::of(const FigureChoice& choice, uint32_t seed)
{
    return choice.figure->kindOf().orbit(choice, seed);
}

FigureOrbit::FigureOrbit(const MapFigure& row, const Orbit& prepared) : orbit_(prepared), row_(&row)
{
    if (row_->start)
        row_->start(orbit_, locals_);
    if (row_->orbitStart)
        row_->orbitStart(orbit_);
}

bool FigureOrbit::step()
{
    const uint32_t before = orbit_.rnd.state();
    stepOnce(orbit_, *row_, locals_, [&](double u, double v) {
        u_ = u;
        v_ = v;
        return true;
    });
    lastStepRandom_ = orbit_.rnd.state() != before;
    ended_ = row_->orbitEnds && row_->orbitEnds(orbit_);
    return !ended_;
}

FigureOrbit::State FigureOrbit::state() const { return {orbit_.x, orbit_.y, orbit_.z, locals_.w}; }

void FigureOrbit::setState(const State& state)
{
    orbit_.x = state[0];
    orbit_.y = state[1];
    orbit_.z = state[2];
    locals_.w = static_cast<float>(state[3]);
}

}  // namespace quillon::render
