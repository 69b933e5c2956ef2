#include "render/kinds/MapKind.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Form.h"
#include "app/PassRunner.h"
#include "render/image/UsageError.h"
#include "render/kinds/FigureChoice.h"
#include "render/kinds/FigureOrbit.h"
#include "render/kinds/HeadlessPlatform.h"
#include "render/kinds/OrbitPlan.h"
#include "render/kinds/OrbitSampling.h"
#include "render/kinds/PlannedCounting.h"

namespace quillon::render {

namespace {

// Framing follows so many of a picture's orbits at most.
constexpr uint64_t kFramingOrbits = 8;

// The points of a picture dealt to the orbits of its plan.
class MapCounting final : public PlannedCounting {
public:
    explicit MapCounting(const MapFigure& row) : row_(row) {}

    int16_t mapCount() const override { return row_.mapCount; }
    void run(CountLane* lanes, const uint64_t*, int count, const HitGrid& grid, uint64_t points,
             bool counting) const override
    {
        row_.countLanes(lanes, count, grid, points, counting);
    }

private:
    const MapFigure& row_;
};

// The window's drawing routine with the renderer for its window: each point
// goes on pic1 in its pass colour as the window draws it, and the routine
// pauses after a given point, to go on from there. With passes, it halts at
// the end of the last.
struct ClassicHost {
    Form& form;
    const MapFigure& row;
    std::optional<uint64_t> passes;
    uint64_t points = 0;  // drawn so far
    uint64_t pause = 0;   // the point after which the routine pauses
    uint64_t pass = 0;
    int lastIter = std::numeric_limits<int>::max();
    bool halt = false;

    static bool resetPending() { return false; }
    bool halted() const { return halt; }
    void starting(const MapFigure& f) const
    {
        if (f.windowStart)
            f.windowStart(form);
    }
    static void started(Orbit&) {}
    bool point(double u, double v)
    {
        form.plotOnSurfaces(u, v, row.canvas);
        ++points;
        if (passes) {
            if (form.iter < lastIter)
                ++pass;
            lastIter = form.iter;
            if (pass >= *passes && form.iter == row.passLength - 1)
                halt = true;
        }
        return points < pause;
    }
};

class MapRoutine final : public ClassicRoutine {
public:
    MapRoutine(const MapFigure& row, const ClassicPlan& plan)
        : row_(row), form_(plan.form), host_{.form = plan.form, .row = row, .passes = plan.passes},
          total_(plan.points), end_(plan.passes ? std::numeric_limits<uint64_t>::max() : plan.points)
    {
    }
    bool drawTo(uint64_t work) override
    {
        host_.pause = work;
        runPassesInto(row_, form_, cursor_, host_);
        return cursor_.at != PassCursor::At::Ended;
    }
    uint64_t work() const override { return host_.points; }
    uint64_t totalWork() const override { return total_; }
    uint64_t endWork() const override { return end_; }
    uint64_t pauseEvery() const override { return 4096; }
    uint64_t points() const override { return host_.points; }
    bool framesBeforeWork() const override { return true; }

private:
    const MapFigure& row_;
    Form& form_;
    ClassicHost host_;
    PassCursor cursor_;
    const uint64_t total_, end_;
};

}  // namespace

std::optional<std::string> MapKind::cannot(Ability ability) const
{
    if (ability == Ability::Depth && !row_.plotW)
        return "a figure of two variables is flat";
    return std::nullopt;
}

std::vector<double> MapKind::valuesOfCaption(const RenderFigure& figure, std::string_view text, size_t pos) const
{
    // Each label in order, then the number up to the next label or the end.
    const std::string caption(text);
    std::vector<double> values;
    const auto labelOf = [&](int k) { return trimmedText(row_.parameters[k].label); };
    for (int k = 0; k < row_.parameterCount; ++k) {
        const std::string label = labelOf(k);
        const size_t at = caption.find(label, pos);
        if (at == std::string::npos || !trimmedText(caption.substr(pos, at - pos)).empty())
            throw UsageError("the caption " + quotedText(caption, 80) + " lacks \"" + label + "\"");
        pos = at + label.size();
        size_t end = caption.size();
        if (k + 1 < row_.parameterCount) {
            end = caption.find(labelOf(k + 1), pos);
            if (end == std::string::npos)
                end = caption.size();
        }
        const std::string number = trimmedText(caption.substr(pos, end - pos));
        const auto value = captionNumber(number);
        if (!value)
            throw UsageError(quotedText(number, 80) + " in the caption is not a number");
        values.push_back(parameterValue(figure.parameters[static_cast<size_t>(k)], *value));
        pos = end;
    }
    if (!trimmedText(caption.substr(pos)).empty())
        throw UsageError("the caption " + quotedText(caption, 80) + " goes on after its last value");
    return values;
}

std::string MapKind::prepare(const FigureChoice& choice, Orbit& orbit) const
{
    if (choice.randomSeed)
        drawParameters(row_, orbit);
    else
        for (int k = 0; k < row_.parameterCount; ++k)
            storeAnswer(row_.parameters[k], orbit, choice.values.at(static_cast<size_t>(k)));
    return figureCaption(row_, orbit, HeadlessPlatform::windowNumbers());
}

std::vector<double> MapKind::drawnValues(const FigureChoice&, const Orbit& orbit) const
{
    std::vector<double> values;
    for (int k = 0; k < row_.parameterCount; ++k)
        values.push_back(parameterValue(row_.parameters[k], orbit));
    return values;
}

FigurePlane MapKind::plane(const FigureChoice&, const Framing& framing) const
{
    return {row_.canvas, CanvasOrigin(framing.scaleWidth(), framing.scaleHeight(), row_.canvas)};
}

std::vector<DepthPoint> MapKind::depthPoints(const FigureChoice& choice, uint32_t seed,
                                                              uint64_t orbitPoints, uint64_t orbits) const
{
    // An orbit that wanders on goes as far in the picture as its orbits are
    // long. The first orbit is followed, and a few more across the plan
    // (the last among them), each started as the counting starts it.
    std::vector<DepthPoint> points;
    const uint64_t followed = std::clamp<uint64_t>(orbits, 1, kFramingOrbits);
    for (uint64_t n = 0; n < followed; ++n) {
        const uint64_t k = followed > 1 ? shareOf(n, orbits - 1, followed - 1) : 0;
        FigureOrbit o = orbit(choice, seed);
        if (k > 0) {
            Orbit start = figureStart(choice, seed).orbit;
            start.rnd.reseed(orbitSeed(choice.randomSeed.value_or(seed), k));
            o = FigureOrbit(row_, start);
            FigureOrbit::State state = o.state();
            state[0] += orbitNudge(k);
            state[1] += orbitNudge(k);
            o.setState(state);
        }
        sampleOrbit(o, orbitPoints, [&](const FigureOrbit& at, bool sampled) {
            if (sampled)
                points.push_back({at.u(), at.v(), at.w()});
        });
    }
    return points;
}

std::vector<std::pair<double, double>> MapKind::framingPoints(const FigureChoice& choice, uint32_t seed,
                                                              uint64_t orbitPoints, uint64_t orbits) const
{
    return flatPoints(depthPoints(choice, seed, orbitPoints, orbits));
}

uint64_t MapKind::pointsOfPasses(uint64_t passes) const
{
    return passes * static_cast<uint64_t>(row_.passLength) * std::max<int>(1, row_.orbits.count) *
           std::max<int>(1, row_.steps.count);
}

ColourRange MapKind::speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                                const FigurePlane& plane) const
{
    return speedRangeOf(orbit(choice, seed), orbitPoints, plane);
}

ColourRange MapKind::turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                               const FigurePlane& plane) const
{
    return turnRangeOf(orbit(choice, seed), orbitPoints, plane);
}

FigureOrbit MapKind::orbit(const FigureChoice& choice, uint32_t seed) const
{
    return FigureOrbit(row_, figureStart(choice, seed).orbit);
}

std::unique_ptr<OrbitCounting> MapKind::counting(const FigureChoice&, const PixelMapping&, int) const
{
    return std::make_unique<MapCounting>(row_);
}

std::unique_ptr<ClassicRoutine> MapKind::classic(const ClassicPlan& plan) const
{
    return std::make_unique<MapRoutine>(row_, plan);
}

}  // namespace quillon::render
