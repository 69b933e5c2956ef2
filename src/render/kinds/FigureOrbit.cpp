#include "render/kinds/FigureOrbit.h"

#include <cmath>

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

namespace {

// Past this a typed figure's orbit has escaped: no attractor reaches it.
constexpr double kEscaped = 1e10;

}  // namespace

double FigureOrbit::thirdOf(const Typed& typed)
{
    const int k = typed.figure->depthVariable();
    return k < 0 ? 0 : typed.state[static_cast<size_t>(k)];
}

FigureOrbit::FigureOrbit(std::shared_ptr<const formula::FormulaFigure> figure, std::vector<double> parameters)
    : typed_(Typed{.figure = figure, .stepper = formula::Stepper(*figure), .parameters = std::move(parameters),
                   .state = figure->start})
{
    u_ = typed_->state[static_cast<size_t>(figure->show[0])];
    v_ = typed_->state[static_cast<size_t>(figure->show[1])];
    w_ = thirdOf(*typed_);
}

double FigureOrbit::timeStep() const
{
    if (typed_)
        return typed_->figure->kind == formula::FormulaKind::Flow ? typed_->figure->dt : 0;
    return row_->timeStep;
}

bool FigureOrbit::step()
{
    if (typed_) {
        typed_->stepper.step(typed_->state, typed_->parameters.data());
        for (const double value : typed_->state)
            if (!(std::fabs(value) <= kEscaped))
                ended_ = true;
        u_ = typed_->state[static_cast<size_t>(typed_->figure->show[0])];
        v_ = typed_->state[static_cast<size_t>(typed_->figure->show[1])];
        w_ = thirdOf(*typed_);
        return !ended_;
    }
    const uint32_t before = orbit_.rnd.state();
    stepOnce(orbit_, *row_, locals_, [&](double u, double v) {
        u_ = u;
        v_ = v;
        if (row_->plotW)
            w_ = orbit_.*(row_->plotW);
        return true;
    });
    lastStepRandom_ = orbit_.rnd.state() != before;
    ended_ = row_->orbitEnds && row_->orbitEnds(orbit_);
    return !ended_;
}

FigureOrbit::State FigureOrbit::state() const
{
    if (typed_)
        return typed_->state;
    return {orbit_.x, orbit_.y, orbit_.z, locals_.w};
}

void FigureOrbit::setState(const State& state)
{
    if (typed_) {
        typed_->state = state;
        return;
    }
    orbit_.x = state[0];
    orbit_.y = state[1];
    orbit_.z = state[2];
    locals_.w = static_cast<float>(state[3]);
}

}  // namespace quillon::render
