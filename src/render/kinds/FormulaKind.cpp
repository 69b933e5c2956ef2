/*
 * Turns a typed formula figure, a map or a flow, into a kind the renderer can caption, frame and
 * count. FormulaKind refuses the abilities that do not apply and writes captions from parameter
 * values. It also reads values back from a caption, and fits a view when the figure has none,
 * caching each fit by its values under a mutex. Counting goes through FormulaCounting: run loads
 * each lane's state into one flat array, then advances it in blocks with a compiled block function
 * or, where none was compiled, a Stepper. It counts each block's points through a dispatch on
 * colour and sight, and stores the states back into the lanes. A lane whose state passes the
 * escape bound is set to not-a-number and stays ended.
 */
#include "render/kinds/FormulaKind.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "formula/CompiledFigure.h"
#include "formula/Stepper.h"
#include "render/image/UsageError.h"
#include "render/kinds/FigureChoice.h"
#include "render/kinds/FigureOrbit.h"
#include "render/kinds/HeadlessPlatform.h"
#include "render/kinds/OrbitPlan.h"
#include "render/kinds/OrbitSampling.h"
#include "render/kinds/PlannedCounting.h"
#include "runtime/NumberFormat.h"

namespace quillon::render {

namespace {

using formula::FormulaFigure;
using formula::kMaxVariables;

// A parameter's value as the random mode draws it: within the range to try.
double drawnValue(const formula::FormulaParameter& p, Rnd& rnd)
{
    // Moves from p.from toward p.to by the draw: with from -1, to 3 and a draw of 0.25 the value
    // is 0.
    return p.from + (p.to - p.from) * static_cast<double>(rnd.next());
}

// Steps a block of the lanes write before they are counted: small enough to
// stay in the first-level cache.
constexpr uint64_t kBlockSteps = 256;

// A typed figure's lane keeps x, y and z in its orbit's point and w in its r;
// a lane that has not started yet is at the figure's start, nudged on the
// two variables the picture shows.
void loadState(CountLane& lane, const FormulaFigure& figure, double* state)
{
    // A lane at Entry starts from the figure's start, with lane.nudge added to both shown
    // variables. Moving its cursor to AfterPoint makes every later run resume from the values
    // storeState saved.
    if (lane.cursor.at == PassCursor::At::Entry) {
        for (int k = 0; k < kMaxVariables; ++k)
            state[k] = figure.start[static_cast<size_t>(k)];
        state[figure.show[0]] += lane.nudge;
        state[figure.show[1]] += lane.nudge;
        lane.cursor.at = PassCursor::At::AfterPoint;
        return;
    }
    // Reads back the four values storeState wrote at the end of the previous run.
    state[0] = lane.orbit.x;
    state[1] = lane.orbit.y;
    state[2] = lane.orbit.z;
    state[3] = lane.orbit.r;
}

// Called for every lane after a run, escaped or not, so an ended lane keeps its not-a-number state
// into later runs.
void storeState(CountLane& lane, const double* state)
{
    lane.orbit.x = state[0];
    lane.orbit.y = state[1];
    lane.orbit.z = state[2];
    lane.orbit.r = state[3];
}

// Past this a variable has left every bound an attractor keeps to: its orbit
// has escaped, and ends (its state becomes not-a-number, so that it never
// comes back, whatever its lanes and blocks).
constexpr double kEscapeBound = 1e10;

bool escaped(const double* state)
{
    // The test is written as !(|x| <= bound) so that a not-a-number variable counts as escaped
    // too, because any comparison with NaN is false. An ended lane therefore stays ended.
    bool out = false;
    for (int k = 0; k < kMaxVariables; ++k)
        out |= !(std::fabs(state[k]) <= kEscapeBound);
    return out;
}

// Counts the points a block wrote, lane by lane in turn, as the rows count
// theirs; seen in depth, each point's three values go through the camera.
template <OrbitColour Mode, bool Count, Sight S>
void countBlock(CountLane* lanes, int count, const HitGrid& grid, const double* points, uint64_t steps)
{
    const PixelMapping mapping = grid.mapping;
    uint32_t* const counts = grid.counts;
    const size_t stride = grid.stride, first = grid.first, pixels = grid.pixels;
    // The block is laid out step by step, each step holding every lane's values in turn. With 3
    // lanes seen flat, lane 2 of step 0 reads points[4] and points[5], and step 1 begins at
    // points[6].
    constexpr int kWritten = S == Sight::Flat ? 2 : 3;
    for (uint64_t n = 0; n < steps; ++n)
        for (int l = 0; l < count; ++l, points += kWritten) {
            double u = points[0], v = points[1], nearness = 0;
            // Seen in depth, the three written values are projected into u, v and nearness; flat,
            // u and v are used as written and nearness stays 0.
            if constexpr (S != Sight::Flat)
                grid.projection->project<S == Sight::Deep>(points[0], points[1], points[2], u, v, nearness);
            countPoint<Count, Mode, S>(lanes[l], grid, counts, stride, first, pixels, mapping, u, v, nearness);
        }
}

// Turns the runtime counting flag into a template argument, so each instantiation of countBlock
// compiles for one case.
template <OrbitColour Mode, Sight S>
void countBlockSeen(CountLane* lanes, int count, const HitGrid& grid, const double* points, uint64_t steps,
                    bool counting)
{
    if (counting)
        countBlock<Mode, true, S>(lanes, count, grid, points, steps);
    else
        countBlock<Mode, false, S>(lanes, count, grid, points, steps);
}

template <OrbitColour Mode>
void countBlockOf(CountLane* lanes, int count, const HitGrid& grid, const double* points, uint64_t steps,
                  bool counting)
{
    // Chooses the sight: no projection is flat; a projection with nearness sums or a nearest grid
    // is Deep; any other projection is Placed.
    if (!grid.projection)
        countBlockSeen<Mode, Sight::Flat>(lanes, count, grid, points, steps, counting);
    else if (grid.nearnessSums || grid.nearest)
        countBlockSeen<Mode, Sight::Deep>(lanes, count, grid, points, steps, counting);
    else
        countBlockSeen<Mode, Sight::Placed>(lanes, count, grid, points, steps, counting);
}

class FormulaCounting final : public PlannedCounting {
public:
    FormulaCounting(std::shared_ptr<const FormulaFigure> figure, std::vector<double> values)
        : figure_(std::move(figure)), values_(std::move(values))
    {
        // The compiled steps for one lane and for the most side by side
        // (nothing where formulas are interpreted).
        for (int lanes = 1; lanes <= kMaxLanes; ++lanes)
            blocks_[lanes - 1] = formula::compiledBlock(*figure_, lanes);
    }

    // No maps to colour by, which matches checkColour refusing OrbitColour::Map.
    int16_t mapCount() const override { return 0; }

    void run(CountLane* lanes, const uint64_t*, int count, const HitGrid& grid, uint64_t points,
             bool counting) const override
    {
        // Lane l's variables sit at states[l * kMaxVariables], kMaxVariables of them per lane.
        double states[kMaxLanes * kMaxVariables];
        for (int l = 0; l < count; ++l)
            loadState(lanes[l], *figure_, states + l * kMaxVariables);
        // The reference step only where nothing was compiled (its buffers
        // are made for each run).
        const bool depth = grid.projection != nullptr;
        // The tables hold an entry for each lane count from 1 to kMaxLanes, so count must lie in
        // that range. An entry that is null means nothing was compiled for that many lanes.
        const formula::BlockFunction compiled = (depth ? depthBlocks() : blocks_)[count - 1];
        // The Stepper is built only when no compiled block exists.
        std::optional<formula::Stepper> stepper;
        if (!compiled)
            stepper.emplace(*figure_);
        // Sized for the largest case: kBlockSteps steps times kMaxLanes lanes times 3 written
        // values.
        double block[kBlockSteps * kMaxLanes * 3];
        for (uint64_t done = 0; done < points;) {
            // The last block may be short: 600 points run as blocks of 256, 256 and 88 steps.
            const uint64_t steps = std::min(kBlockSteps, points - done);
            if (compiled)
                compiled(states, values_.data(), block, steps);
            else
                stepper->block(count, states, values_.data(), block, steps, depth);
            // Turns the runtime colour into a template argument; each case counts the same block.
            switch (grid.colour) {
            case OrbitColour::None: countBlockOf<OrbitColour::None>(lanes, count, grid, block, steps, counting); break;
            case OrbitColour::Speed: countBlockOf<OrbitColour::Speed>(lanes, count, grid, block, steps, counting); break;
            case OrbitColour::Angle: countBlockOf<OrbitColour::Angle>(lanes, count, grid, block, steps, counting); break;
            case OrbitColour::Turn: countBlockOf<OrbitColour::Turn>(lanes, count, grid, block, steps, counting); break;
            case OrbitColour::Map: countBlockOf<OrbitColour::Map>(lanes, count, grid, block, steps, counting); break;
            case OrbitColour::Age: countBlockOf<OrbitColour::Age>(lanes, count, grid, block, steps, counting); break;
            }
            done += steps;
            // Lanes that escaped end; when all have, nothing more is counted.
            bool allEscaped = true;
            // Escape is checked only at the end of a block, so an orbit may run up to kBlockSteps
            // steps past the bound before it ends. The points from those steps have already been
            // counted.
            for (int l = 0; l < count; ++l) {
                double* state = states + l * kMaxVariables;
                if (escaped(state))
                    std::fill(state, state + kMaxVariables, std::numeric_limits<double>::quiet_NaN());
                else
                    allEscaped = false;
            }
            // Leaves the loop with done below points; the points not yet stepped are never
            // counted.
            if (allEscaped)
                break;
        }
        // The states are stored even after an early break, so escaped lanes hold not-a-number for
        // the next run.
        for (int l = 0; l < count; ++l)
            storeState(lanes[l], states + l * kMaxVariables);
    }

private:
    // Seen in depth, the blocks that write the depth variable too: made the
    // first time a picture's counting asks for them.
    const formula::BlockFunction* depthBlocks() const
    {
        // call_once builds the depth tables a single time even when several threads run at once.
        // Every caller sees the filled table after call_once returns.
        std::call_once(depthMade_, [&] {
            for (int lanes = 1; lanes <= kMaxLanes; ++lanes)
                depthBlocks_[lanes - 1] = formula::compiledBlock(*figure_, lanes, true);
        });
        return depthBlocks_;
    }

    std::shared_ptr<const FormulaFigure> figure_;
    std::vector<double> values_;
    // Zero-initialised, so any lane count for which compiledBlock gave nothing stays null and
    // falls back to the Stepper.
    formula::BlockFunction blocks_[kMaxLanes] = {};
    mutable std::once_flag depthMade_;
    mutable formula::BlockFunction depthBlocks_[kMaxLanes] = {};
};

// The part of the points each way a fitted view leaves out, and its margin.
constexpr double kFitTail = 0.001, kFitMargin = 1.1;
constexpr uint64_t kFitSteps = 100'000;

}  // namespace

FormulaKind::FormulaKind(std::shared_ptr<const formula::FormulaFigure> figure)
    : figure_(std::move(figure)), text_(formula::figureText(*figure_))
{
}

// Returns a refusal message for an ability that does not apply, or nothing when it applies. Depth
// applies only when the figure has a depth variable (an index of 0 or more).
std::optional<std::string> FormulaKind::cannot(Ability ability) const
{
    switch (ability) {
    case Ability::Passes: return "a typed figure has no passes";
    case Ability::Classic: return "a typed figure is drawn as a density picture (--style density) only";
    case Ability::Depth:
        if (figure_->depthVariable() < 0)
            return "a typed figure of two variables is flat";
        return std::nullopt;
    case Ability::RandomDraw:
    case Ability::Orbit:
    case Ability::Morph: return std::nullopt;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> FormulaKind::suggestedOptions() const
{
    // The density style is always suggested first; each look setting is added only when the figure
    // gives one.
    std::vector<std::pair<std::string, std::string>> options = {{"--style", "density"}};
    if (!figure_->look.palette.empty())
        options.emplace_back("--palette", figure_->look.palette);
    if (!figure_->look.tone.empty())
        options.emplace_back("--tone", figure_->look.tone);
    if (!figure_->look.colourBy.empty())
        options.emplace_back("--colour-by", figure_->look.colourBy);
    return options;
}

std::string FormulaKind::nature() const
{
    return figure_->kind == formula::FormulaKind::Flow ? "a typed flow" : "a typed map";
}

void FormulaKind::checkValues(const std::vector<double>& values) const
{
    // Throws at the first non-finite value, naming the parameter at the same index.
    for (size_t k = 0; k < values.size(); ++k)
        if (!std::isfinite(values[k]))
            throw UsageError("the value of \"" + figure_->parameters[k].name + "\" is not a finite number");
}

// With "Name   a = 1   b = 2" and pos 4, "a =" is found at 7 with only spaces before it, so pos
// becomes 10. The value runs to the next "   b =" at 12, giving "1". Then "b =" is found at 15,
// and "2" runs to the end at 20. Nothing follows, so the values are 1 and 2.
std::vector<double> FormulaKind::valuesOfCaption(const RenderFigure& figure, std::string_view text, size_t pos) const
{
    // "Name   a = 1   b = 2": each label, "=", its number.
    const std::string caption(text);
    std::vector<double> values;
    for (size_t k = 0; k < figure.parameters.size(); ++k) {
        const std::string label = figure.parameters[k].label + " =";
        const size_t at = caption.find(label, pos);
        // Each label must come next after pos, with only whitespace between them; any other text
        // before it is refused.
        if (at == std::string::npos || !trimmedText(caption.substr(pos, at - pos)).empty())
            throw UsageError("the caption " + quotedText(caption, 80) + " lacks \"" + label + "\"");
        pos = at + label.size();
        const size_t end = k + 1 < figure.parameters.size()
                               ? caption.find("   " + figure.parameters[k + 1].label + " =", pos)
                               : caption.size();
        const std::string number = trimmedText(caption.substr(pos, end - pos));
        const auto value = captionNumber(number);
        if (!value)
            throw UsageError(quotedText(number, 80) + " in the caption is not a number");
        values.push_back(*value);
        // When the next label was not found, end is npos. min keeps pos within the caption, and
        // the next search then fails and throws.
        pos = std::min(end, caption.size());
    }
    if (!trimmedText(caption.substr(pos)).empty())
        throw UsageError("the caption " + quotedText(caption, 80) + " goes on after its last value");
    return values;
}

std::string FormulaKind::prepare(const FigureChoice& choice, Orbit& orbit) const
{
    std::vector<double> values = choice.values;
    // With a random seed, the given values are replaced by draws from the orbit's own generator,
    // one per parameter in order.
    if (choice.randomSeed) {
        values.clear();
        for (const formula::FormulaParameter& p : figure_->parameters)
            values.push_back(drawnValue(p, orbit.rnd));
    }
    const NumberFormat& numbers = HeadlessPlatform::windowNumbers();
    std::string caption = figure_->name;
    // Writes "name   parameter = value" with three spaces, the layout valuesOfCaption reads back.
    // Numbers use the separator from windowNumbers, and writing stops at whichever of values or
    // parameters runs out first.
    for (size_t k = 0; k < values.size() && k < figure_->parameters.size(); ++k)
        caption += "   " + figure_->parameters[k].name + " = " + numbers.text(values[k]);
    return caption;
}

std::vector<double> FormulaKind::drawnValues(const FigureChoice& choice, const Orbit&) const
{
    // A fresh generator seeded by randomSeed (0 when there is none) gives the same values for the
    // same seed on every call.
    Rnd rnd(choice.randomSeed.value_or(0));
    std::vector<double> values;
    for (const formula::FormulaParameter& p : figure_->parameters)
        values.push_back(drawnValue(p, rnd));
    return values;
}

formula::SuggestedView FormulaKind::fittedView(const std::vector<double>& values) const
{
    {
        // The lock is dropped during fitting, so two threads may fit the same values at once.
        // emplace keeps the first result stored, and both return that one.
        const std::lock_guard lock(fitted_mutex_);
        if (const auto found = fitted_.find(values); found != fitted_.end())
            return found->second;
    }
    std::vector<double> us, vs;
    FigureOrbit o(figure_, values);
    // The first kSettle steps are skipped; the loop ends early when step() reports the orbit
    // cannot go on.
    for (uint64_t k = 0; k < kSettle + kFitSteps && o.step(); ++k)
        if (k >= kSettle) {
            us.push_back(o.u());
            vs.push_back(o.v());
        }
    // The middle of the points each way, and the larger of the two spans
    // (height in a 4:3 frame's width).
    formula::SuggestedView view;
    // With 100 or fewer points, the default view is kept and cached.
    if (us.size() > 100) {
        const auto part = [](std::vector<double>& values, double at) {
            // The order statistic sits at index at * (n - 1), truncated: with 100000 points and a
            // tail of 0.001, it is index 99. nth_element reorders the vector each time, yet each
            // call still finds its own rank.
            const auto k = static_cast<std::ptrdiff_t>(at * static_cast<double>(values.size() - 1));
            std::nth_element(values.begin(), values.begin() + k, values.end());
            return values[static_cast<size_t>(k)];
        };
        const double u0 = part(us, kFitTail), u1 = part(us, 1 - kFitTail);
        const double v0 = part(vs, kFitTail), v1 = part(vs, 1 - kFitTail);
        // With u from -2 to 2 and v from -1 to 2, the width is max(4, 3 * 4/3) * 1.1 = 4.4,
        // centred at (0, 0.5).
        const double width = std::max(u1 - u0, (v1 - v0) * 4 / 3) * kFitMargin;
        // A zero or non-finite span leaves the default view, which is cached all the same.
        if (width > 0 && std::isfinite(width))
            view = {.centerX = (u0 + u1) / 2, .centerY = (v0 + v1) / 2, .width = width};
    }
    const std::lock_guard lock(fitted_mutex_);
    return fitted_.emplace(values, view).first->second;
}

FigurePlane FormulaKind::plane(const FigureChoice& choice, const Framing& framing) const
{
    // A view given by the figure wins; a fitted view is used only when the figure has none.
    const formula::SuggestedView view = figure_->view ? *figure_->view : fittedView(choice.values);
    FigurePlane plane;
    // Scale units per plane unit: a 1024-pixel frame is 15360 units wide, and over a view 4.4 wide
    // that is about 3491. The negative ky makes plane y grow upward, and the origin puts the
    // view's centre at the frame's centre.
    const double scale = framing.scaleWidth() / view.width;
    plane.canvas = {.kx = scale, .ky = -scale, .qx = 2, .qy = 2};
    plane.origin.x = framing.scaleWidth() / 2 - view.centerX * scale;
    plane.origin.y = framing.scaleHeight() / 2 + view.centerY * scale;
    return plane;
}

std::vector<DepthPoint> FormulaKind::depthPoints(const FigureChoice& choice, uint32_t, uint64_t orbitPoints,
                                                 uint64_t orbits) const
{
    // The first orbit and a few more across the plan, each from its nudged start.
    std::vector<DepthPoint> points;
    constexpr uint64_t kFramingOrbits = 8;
    // Follows between 1 and 8 orbits; a plan of 0 orbits still follows one.
    const uint64_t followed = std::clamp<uint64_t>(orbits, 1, kFramingOrbits);
    for (uint64_t n = 0; n < followed; ++n) {
        // With a single followed orbit, k is 0; otherwise shareOf picks the plan index k for the
        // n-th followed orbit.
        const uint64_t k = followed > 1 ? shareOf(n, orbits - 1, followed - 1) : 0;
        FigureOrbit o(figure_, choice.values);
        FigureOrbit::State state = o.state();
        // The same nudge is added to both shown variables, as loadState does for a lane starting
        // out.
        state[static_cast<size_t>(figure_->show[0])] += orbitNudge(k);
        state[static_cast<size_t>(figure_->show[1])] += orbitNudge(k);
        o.setState(state);
        // Only sampled points are kept, each with its depth value w.
        sampleOrbit(o, orbitPoints, [&](const FigureOrbit& at, bool sampled) {
            if (sampled)
                points.push_back({at.u(), at.v(), at.w()});
        });
    }
    return points;
}

std::vector<std::pair<double, double>> FormulaKind::framingPoints(const FigureChoice& choice, uint32_t seed,
                                                                  uint64_t orbitPoints, uint64_t orbits) const
{
    return flatPoints(depthPoints(choice, seed, orbitPoints, orbits));
}

// Always throws, with the same message cannot gives for passes.
uint64_t FormulaKind::pointsOfPasses(uint64_t) const { throw std::logic_error(*cannot(Ability::Passes)); }

void FormulaKind::checkColour(OrbitColour colour) const
{
    if (colour == OrbitColour::Map)
        throw SettingError("colour", "map means nothing for a typed figure: one formula places every point");
}

ColourRange FormulaKind::speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                                    const FigurePlane& plane) const
{
    // The seed is not used: orbit() ignores it.
    return speedRangeOf(orbit(choice, seed), orbitPoints, plane);
}

ColourRange FormulaKind::turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                                   const FigurePlane& plane) const
{
    return turnRangeOf(orbit(choice, seed), orbitPoints, plane);
}

FigureOrbit FormulaKind::orbit(const FigureChoice& choice, uint32_t) const { return FigureOrbit(figure_, choice.values); }

std::optional<formula::LyapunovSpectrum> FormulaKind::exactExponents(const FigureChoice& choice,
                                                                     const std::array<double, 4>& state,
                                                                     uint64_t steps,
                                                                     const std::function<bool()>& keepGoing) const
{
    // The exponents start from the given state; the wrapper drops the progress counts and forwards
    // only the cancellation answer.
    return formula::lyapunovSpectrum(*figure_, choice.values, state, 0, steps,
                                     [&](uint64_t, uint64_t) { return keepGoing(); });
}

std::unique_ptr<OrbitCounting> FormulaKind::counting(const FigureChoice& choice, const PixelMapping&, int) const
{
    // The mapping and width are unused. Each counting shares the figure, copies the values and
    // compiles its blocks when it is made.
    return std::make_unique<FormulaCounting>(figure_, choice.values);
}

std::unique_ptr<ClassicRoutine> FormulaKind::classic(const ClassicPlan&) const
{
    // Always throws, since a typed figure is drawn only as a density picture.
    throw UsageError(*cannot(Ability::Classic));
}

}  // namespace quillon::render
