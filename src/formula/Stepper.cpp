#include "formula/Stepper.h"

namespace quillon::formula {

Stepper::Stepper(const FormulaFigure& figure) : figure_(&figure), values_(figure.nodes.size(), 0.0) {}

void Stepper::evaluate(const State& state, const double* parameters, State& out) const
{
    const std::vector<Node>& nodes = figure_->nodes;
    double* values = values_.data();
    for (size_t k = 0; k < nodes.size(); ++k)
        values[k] = evaluateNode(nodes[k], values, state.data(), parameters);
    for (size_t k = 0; k < kMaxVariables; ++k)
        out[k] = figure_->equation[k] >= 0 ? values[figure_->equation[k]] : 0.0;
}

void Stepper::step(State& s, const double* parameters) const
{
    const FormulaFigure& f = *figure_;
    if (f.kind == FormulaKind::Map) {
        State next;
        evaluate(s, parameters, next);
        for (size_t k = 0; k < kMaxVariables; ++k)
            if (f.equation[k] >= 0)
                s[k] = next[k];
        return;
    }
    const double dt = f.dt, half = dt * 0.5, sixth = dt / 6;
    State k1, k2, k3, k4, t = s;
    evaluate(s, parameters, k1);
    for (size_t k = 0; k < kMaxVariables; ++k)
        if (f.equation[k] >= 0)
            t[k] = s[k] + half * k1[k];
    evaluate(t, parameters, k2);
    for (size_t k = 0; k < kMaxVariables; ++k)
        if (f.equation[k] >= 0)
            t[k] = s[k] + half * k2[k];
    evaluate(t, parameters, k3);
    for (size_t k = 0; k < kMaxVariables; ++k)
        if (f.equation[k] >= 0)
            t[k] = s[k] + dt * k3[k];
    evaluate(t, parameters, k4);
    for (size_t k = 0; k < kMaxVariables; ++k)
        if (f.equation[k] >= 0)
            s[k] = s[k] + sixth * (((k1[k] + 2 * k2[k]) + 2 * k3[k]) + k4[k]);
}

void Stepper::block(int lanes, double* states, const double* parameters, double* points, uint64_t steps,
                    bool depth) const
{
    const int u = figure_->show[0], v = figure_->show[1], w = figure_->depthVariable();
    for (uint64_t n = 0; n < steps; ++n)
        for (int l = 0; l < lanes; ++l) {
            State s;
            for (int k = 0; k < kMaxVariables; ++k)
                s[static_cast<size_t>(k)] = states[l * kMaxVariables + k];
            step(s, parameters);
            for (int k = 0; k < kMaxVariables; ++k)
                states[l * kMaxVariables + k] = s[static_cast<size_t>(k)];
            *points++ = s[static_cast<size_t>(u)];
            *points++ = s[static_cast<size_t>(v)];
            if (depth)
                *points++ = s[static_cast<size_t>(w)];
        }
}

}  // namespace quillon::formula
