#include "render/kinds/SweepKind.h"

#include <algorithm>
#include <stdexcept>

#include "app/Form.h"
#include "render/image/UsageError.h"
#include "render/kinds/FigureChoice.h"
#include "render/kinds/FigureOrbit.h"
#include "render/kinds/HeadlessPlatform.h"
#include "render/kinds/OrbitPlan.h"
#include "runtime/QBColor.h"
#include "studies/BifurcationMap.h"

namespace quillon::render {

namespace {

const BifurcationStart& startOf(const FigureChoice& choice)
{
    const BifurcationStart* start = bifurcationStart(static_cast<float>(choice.values.at(0)));
    if (!start)
        throw UsageError("the bifurcation diagram starts at 1, 2, 2.9 or 3.4");
    return *start;
}

struct SweepColumn {
    float r;
    float canvasX;  // where the window puts the column, as a Single
};

// The columns of a picture: r for a pixel column, or nothing where the sweep
// from the starting point to 4 does not reach.
class SweepColumns {
public:
    SweepColumns(const BifurcationStart& start, const PixelMapping& mapping) : start_(start), mapping_(mapping) {}

    std::optional<SweepColumn> at(int column) const
    {
        const double X = mapping_.windowFraming ? (column + 0.5) / mapping_.grid.xFactor()
                                                : (column + 0.5 - mapping_.view.xOffset) / mapping_.view.xScale;
        const float r = static_cast<float>((X + start_.offset) / start_.scale);
        if (!(r >= start_.start && r <= 4.0f))
            return std::nullopt;
        const auto canvasX = toSingle(bifurcationX(start_, r));
        if (!canvasX)
            return std::nullopt;
        return SweepColumn{r, *canvasX};
    }

    const PixelMapping& mapping() const { return mapping_; }

private:
    const BifurcationStart& start_;
    PixelMapping mapping_;
};

// A column's value once settled: 500 steps from 0.001.
double settledValue(float r)
{
    constexpr int kSettle = 500;
    double x = 0.001;
    for (int k = 0; k < kSettle; ++k)
        x = logisticValue(r, x);
    return x;
}

// The columns are the orbits: every column gets its share of the points.
class SweepCounting final : public OrbitCounting {
public:
    SweepCounting(const BifurcationStart& start, const PixelMapping& mapping, int width)
        : columns_(start, mapping), width_(static_cast<uint64_t>(width))
    {
    }

    uint64_t orbitCount(int, uint64_t) const override { return width_; }
    uint64_t orbitLength(int plan, uint64_t column, uint64_t points) const override
    {
        return columnLength(plan, column, width_, points);
    }
    uint64_t wholeOrbitsAt(uint64_t) const override { return 0; }  // every column grows with the picture
    std::vector<OrbitSegment> fixedPlanFrame(uint64_t points, uint64_t frames, uint64_t frame) const override
    {
        std::vector<OrbitSegment> segments;
        for (uint64_t c = shareOf(frame, width_, frames); c < shareOf(frame + 1, width_, frames); ++c)
            segments.push_back({c, 0, columnLength(kFixedPlan, c, width_, points)});
        return segments;
    }
    int16_t mapCount() const override { return 0; }
    void run(CountLane* lanes, const uint64_t* orbits, int count, const HitGrid& grid, uint64_t points,
             bool counting) const override
    {
        for (int l = 0; l < count; ++l)
            runColumn(lanes[l], orbits[l], grid, points, counting);
    }

private:
    // A column of the diagram: settled first, then its values, each where the
    // window puts it (or, in a view, in the column's own pixels).
    void runColumn(CountLane& lane, uint64_t c, const HitGrid& grid, uint64_t points, bool counting) const
    {
        const std::optional<SweepColumn> col = columns_.at(static_cast<int>(c));
        if (!col)
            return;
        double x = lane.orbit.x;
        if (lane.cursor.at == PassCursor::At::Entry) {
            x = settledValue(col->r);
            lane.cursor.at = PassCursor::At::AfterPoint;
        }
        const PixelMapping& m = grid.mapping;
        const bool coloured = grid.colour != OrbitColour::None;
        for (uint64_t k = 0; k < points; ++k) {
            x = logisticValue(col->r, x);
            PointColour colour;
            if (coloured)  // the value's leap, on the canvas
                colour = pointColour(lane, grid, 0, x);
            if (!counting)
                continue;
            int ix, iy;
            std::optional<size_t> pixel;
            if (m.windowFraming) {
                if (const auto py = toSingle(bifurcationY(x)); py && m.grid.locate(col->canvasX, *py, ix, iy))
                    pixel = static_cast<size_t>(iy) * grid.stride + ix - grid.first;
            } else {
                const double py = bifurcationY(x) * m.view.yScale + m.view.yOffset;
                if (py >= 0 && py < m.view.height)
                    pixel = static_cast<size_t>(py) * grid.stride + c - grid.first;
            }
            if (pixel && *pixel >= grid.pixels)  // off the band
                pixel = grid.pixels;
            if (pixel) {
                ++grid.counts[*pixel];
                if (coloured)
                    addColourOf<OrbitColour::Speed>(grid, *pixel, colour);  // the only colour a sweep has
            }
        }
        lane.orbit.x = x;
    }

    SweepColumns columns_;
    uint64_t width_;
};

// The classic diagram, a column at a time: every point in a colour of its
// own, as the window draws it. A column of many points is drawn a stretch at
// a time too, so that the drawing pauses often.
class SweepRoutine final : public ClassicRoutine {
public:
    static constexpr uint64_t kStretch = 4096;  // points between two pauses

    SweepRoutine(const BifurcationStart& start, const FigurePlane& plane, const ClassicPlan& plan)
        : columns_(start, pixelMapping(plane, plan.framing, 1, plan.view)),
          form_(plan.form),
          platform_(plan.platform),
          width_(static_cast<uint64_t>(plan.framing.width)),
          perColumn_(std::max<uint64_t>(1, plan.points / static_cast<uint64_t>(plan.framing.width)))
    {
    }
    bool drawTo(uint64_t work) override
    {
        uint64_t stretch = kStretch;
        while (column_ < std::min(work, width_) && stretch > 0) {
            const auto column = columns_.at(static_cast<int>(column_));
            if (!column) {
                ++column_;
                continue;
            }
            if (drawn_ == 0)
                x_ = settledValue(column->r);
            const uint64_t now = std::min(stretch, perColumn_ - drawn_);
            for (uint64_t k = 0; k < now; ++k) {
                x_ = logisticValue(column->r, x_);
                if (const auto Y = toSingle(bifurcationY(x_))) {
                    form_.newPassColor();  // a new colour for every point
                    platform_.setPointOnBoth(column->canvasX, *Y, QBColor(form_.colorIndex));
                }
            }
            stretch -= now;
            drawn_ += now;
            if (drawn_ == perColumn_) {
                points_ += perColumn_;
                drawn_ = 0;
                ++column_;
            }
        }
        return column_ < width_;
    }
    uint64_t work() const override { return column_; }
    uint64_t totalWork() const override { return width_; }
    uint64_t endWork() const override { return width_; }
    uint64_t pauseEvery() const override { return 1; }
    uint64_t points() const override { return points_; }
    bool framesBeforeWork() const override { return false; }

private:
    SweepColumns columns_;
    Form& form_;
    HeadlessPlatform& platform_;
    const uint64_t width_, perColumn_;
    uint64_t column_ = 0, points_ = 0;
    uint64_t drawn_ = 0;  // of the column under way
    double x_ = 0;
};

}  // namespace

std::optional<std::string> SweepKind::cannot(Ability ability) const
{
    switch (ability) {
    case Ability::Passes: return "the bifurcation diagram has no passes";
    case Ability::RandomDraw: return "the bifurcation diagram has no random parameters";
    case Ability::Orbit:
        return "the bifurcation diagram is a sweep of the logistic map, not a map figure with passes, random "
               "parameters or one orbit to follow";
    case Ability::Morph: return "the bifurcation diagram's start is one of four";
    case Ability::Classic: return std::nullopt;
    case Ability::Depth: return "the bifurcation diagram is flat";
    }
    return std::nullopt;
}

void SweepKind::checkValues(const std::vector<double>& values) const
{
    if (values.size() != 1 || !bifurcationStart(static_cast<float>(values[0])))
        throw UsageError("the bifurcation diagram starts at 1, 2, 2.9 or 3.4");
}

std::vector<double> SweepKind::valuesOfCaption(const RenderFigure&, std::string_view, size_t) const
{
    // The caption does not tell the start: the diagram's first.
    return {1};
}

std::string SweepKind::prepare(const FigureChoice&, Orbit&) const { return kCaption; }

std::vector<double> SweepKind::drawnValues(const FigureChoice&, const Orbit&) const
{
    throw std::logic_error(*cannot(Ability::RandomDraw));
}

FigurePlane SweepKind::plane(const FigureChoice& choice, const Framing&) const
{
    // The diagram's canvas: X = scale r - offset, Y = 11500 - 11000 x.
    const BifurcationStart& start = startOf(choice);
    FigurePlane plane;
    plane.canvas = {.kx = start.scale, .ky = -11000, .qx = 1, .qy = 1};
    plane.origin.x = -static_cast<double>(start.offset);
    plane.origin.y = 11500;
    return plane;
}

std::vector<std::pair<double, double>> SweepKind::framingPoints(const FigureChoice& choice, uint32_t,
                                                                uint64_t, uint64_t) const
{
    // The sweep covers r from its start to 4 and values from 0 to 1.
    return {{static_cast<float>(choice.values.at(0)), 0.0}, {4.0, 1.0}};
}

uint64_t SweepKind::pointsOfPasses(uint64_t) const { throw std::logic_error(*cannot(Ability::Passes)); }

void SweepKind::checkColour(OrbitColour colour) const
{
    switch (colour) {
    case OrbitColour::None:
    case OrbitColour::Speed: return;
    case OrbitColour::Angle:
    case OrbitColour::Turn:
        throw SettingError("colour", std::string(colour == OrbitColour::Angle ? "angle" : "turn") +
                                         " means nothing for the bifurcation diagram: its columns only go up "
                                         "and down (speed or density do)");
    case OrbitColour::Map:
        throw SettingError("colour", "map means nothing for the bifurcation diagram: it has neither maps nor "
                                     "passes (speed or density do)");
    case OrbitColour::Age:
        throw SettingError("colour", "age means nothing for the bifurcation diagram: its columns grow with the "
                                     "picture (speed or density do)");
    }
}

ColourRange SweepKind::speedRange(const FigureChoice&, uint32_t, uint64_t, const FigurePlane& plane) const
{
    return {0, -plane.canvas.ky};  // a column's values from 0 to 1, on the canvas
}

ColourRange SweepKind::turnRange(const FigureChoice&, uint32_t, uint64_t, const FigurePlane&) const
{
    throw std::logic_error("the bifurcation diagram is not coloured by turn");
}

FigureOrbit SweepKind::orbit(const FigureChoice&, uint32_t) const { throw UsageError(*cannot(Ability::Orbit)); }

std::unique_ptr<OrbitCounting> SweepKind::counting(const FigureChoice& choice, const PixelMapping& mapping,
                                                   int width) const
{
    return std::make_unique<SweepCounting>(startOf(choice), mapping, width);
}

std::unique_ptr<ClassicRoutine> SweepKind::classic(const ClassicPlan& plan) const
{
    return std::make_unique<SweepRoutine>(startOf(plan.choice), plane(plan.choice, plan.framing), plan);
}

}  // namespace quillon::render
