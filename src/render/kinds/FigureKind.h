// What the renderer asks of a kind of figure: its parameters, its plane and
// framing, how its points are counted, how it is drawn classically, its
// random draw and its caption. The window's map rows are one kind, the
// bifurcation diagram's sweep of the logistic map another. Callers ask a
// kind what it can do and let it do it; they never test which kind it is.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CanvasPoint.h"
#include "formula/Spectrum.h"
#include "app/Orbit.h"
#include "kernel/CountLanes.h"
#include "render/kinds/Framing.h"
#include "render/kinds/View.h"

namespace quillon {
class Form;
}

namespace quillon::render {

class FigureOrbit;
class HeadlessPlatform;
struct FigureChoice;
struct RenderFigure;

// The values that span a picture's colours: for speed the distance between
// a point and the one before, on the window's canvas; for turn the angle
// between a step and the one before.
struct ColourRange {
    double low = 0, high = 1;
    bool operator==(const ColourRange&) const = default;
};

// What a figure may be asked to do besides drawing.
enum class Ability {
    Passes,      // be drawn for a number of passes
    RandomDraw,  // have its parameters drawn as the random mode draws them
    Orbit,       // be followed along one orbit (statistics, framing by the orbit)
    Morph,       // have its parameters slide across a video
    Classic,     // be drawn as the window draws it
    Depth,       // be seen in three dimensions under a camera
};

// A point of a figure of three variables: across and up as the figure draws
// it flat, and its third variable.
using DepthPoint = std::array<double, 3>;

// Across and up of each.
inline std::vector<std::pair<double, double>> flatPoints(const std::vector<DepthPoint>& points)
{
    std::vector<std::pair<double, double>> flat;
    flat.reserve(points.size());
    for (const DepthPoint& p : points)
        flat.emplace_back(p[0], p[1]);
    return flat;
}

// A stretch of one numbered orbit (a map's orbit, the diagram's column):
// its points from `from` up to `to`.
struct OrbitSegment {
    uint64_t orbit;
    uint64_t from, to;
};

// How a request's points are dealt to numbered orbits, and the runs that
// count them. One is made for each request (see FigureKind::counting).
class OrbitCounting {
public:
    virtual ~OrbitCounting() = default;
    // The orbits of a picture of `points` in the plan, and the points of each.
    virtual uint64_t orbitCount(int plan, uint64_t points) const = 0;
    virtual uint64_t orbitLength(int plan, uint64_t orbit, uint64_t points) const = 0;
    // The orbits the growing plan has counted whole at `points`: those below
    // it never grow again.
    virtual uint64_t wholeOrbitsAt(uint64_t points) const = 0;
    // The fixed plan's orbits of frame `frame` of `frames` of a picture of
    // `points` (a still picture is one frame).
    virtual std::vector<OrbitSegment> fixedPlanFrame(uint64_t points, uint64_t frames, uint64_t frame) const = 0;
    // The maps a figure of random choices picks among (0: not such a figure).
    virtual int16_t mapCount() const = 0;
    // Runs `points` more points of each of the `count` lanes (following the
    // orbits named), counting them on the grid or, with counting false, only
    // running them to reach a place of their orbits.
    virtual void run(CountLane* lanes, const uint64_t* orbits, int count, const HitGrid& grid, uint64_t points,
                     bool counting) const = 0;
};

// What a classic drawing is asked for (see ClassicRoutine).
struct ClassicPlan {
    Form& form;  // as the figure's command leaves it, drawing on the platform's pic1
    HeadlessPlatform& platform;
    const FigureChoice& choice;
    Framing framing;
    std::optional<View> view;
    uint64_t points = 0;
    std::optional<uint64_t> passes;
};

// The window's drawing of a figure, run a stretch at a time: it pauses after
// a given amount of work and goes on from there, so that its caller can tell
// the progress, show a video's frames and stop it.
class ClassicRoutine {
public:
    virtual ~ClassicRoutine() = default;
    // Draws on until `work` units of work are done; false once the drawing
    // has ended by itself.
    virtual bool drawTo(uint64_t work) = 0;
    // Units of work done so far (points; the diagram's columns).
    virtual uint64_t work() const = 0;
    // The work a video's frames share out, and where the drawing stops.
    virtual uint64_t totalWork() const = 0;
    virtual uint64_t endWork() const = 0;
    // Work between two pauses: a tenth of a millisecond or so.
    virtual uint64_t pauseEvery() const = 0;
    virtual uint64_t points() const = 0;
    // Whether a video's frames due before any work show the empty picture (a
    // map's do; the diagram's first frames follow its first column).
    virtual bool framesBeforeWork() const = 0;
};

class FigureKind {
public:
    virtual ~FigureKind() = default;

    // Nothing when the figure can; otherwise why not, as a sentence's start
    // ("the bifurcation diagram has no passes").
    virtual std::optional<std::string> cannot(Ability ability) const = 0;
    // What the figure is, in a few words for a status line: "a map", "a sweep of r".
    virtual std::string nature() const = 0;
    // The text that defines the figure where the program does not know it by
    // its name alone (a typed figure's file): a picture keeps it.
    virtual std::optional<std::string> definition() const { return std::nullopt; }
    // Options the figure is best drawn with, where a request says nothing
    // (a typed figure's style and look): option, value.
    virtual std::vector<std::pair<std::string, std::string>> suggestedOptions() const { return {}; }

    // Throws UsageError for values the figure does not take.
    virtual void checkValues(const std::vector<double>& values) const = 0;
    // The values a caption of the figure shows after its name (from `at`).
    // Throws UsageError.
    virtual std::vector<double> valuesOfCaption(const RenderFigure& figure, std::string_view caption,
                                                size_t at) const = 0;
    // The orbit as the figure's command leaves it before drawing, once its
    // random sequence is set: the parameters given, or drawn from the Rnd
    // where the choice was drawn at random. The caption it writes.
    virtual std::string prepare(const FigureChoice& choice, Orbit& orbit) const = 0;
    // The values the random mode drew for the choice, as prepare left them
    // in the orbit (only where it can draw).
    virtual std::vector<double> drawnValues(const FigureChoice& choice, const Orbit& orbit) const = 0;

    // Where the figure's coordinates land on the window's canvas.
    virtual FigurePlane plane(const FigureChoice& choice, const Framing& framing) const = 0;
    // Points of the figure (u, v) that a picture framing it whole shows: of
    // its first orbit, followed as far as a picture of `orbitPoints` goes, and
    // of others of its `orbits` (orbits that start apart may lie apart, as a
    // quasi-periodic figure's rings do).
    virtual std::vector<std::pair<double, double>> framingPoints(const FigureChoice& choice, uint32_t seed,
                                                                 uint64_t orbitPoints, uint64_t orbits) const = 0;
    // The same points with their third variable (only where it can be seen
    // in depth).
    virtual std::vector<DepthPoint> depthPoints(const FigureChoice& /*choice*/, uint32_t /*seed*/,
                                                uint64_t /*orbitPoints*/, uint64_t /*orbits*/) const
    {
        return {};
    }
    // The most points so many passes draw (only where it has passes).
    virtual uint64_t pointsOfPasses(uint64_t passes) const = 0;

    // Throws SettingError ("colour") for a colour that means nothing here.
    virtual void checkColour(OrbitColour colour) const = 0;
    // The speeds (on the canvas) that span the colours of a picture coloured
    // by speed whose orbits are `orbitPoints` long.
    virtual ColourRange speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                                   const FigurePlane& plane) const = 0;
    // The turns (radians, 0 to pi) that span the colours of a picture
    // coloured by turn (only where it may be coloured so).
    virtual ColourRange turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                                  const FigurePlane& plane) const = 0;

    // The first orbit of a picture with the pass colours' seed (only where
    // it can be followed).
    virtual FigureOrbit orbit(const FigureChoice& choice, uint32_t seed) const = 0;
    // Every Lyapunov exponent of the orbit on from `state`, over `steps`
    // steps, from the figure's own derivative, where the kind knows it
    // (nothing otherwise: they are then estimated from nearby orbits).
    // keepGoing is asked every few thousand steps.
    virtual std::optional<formula::LyapunovSpectrum> exactExponents(const FigureChoice&,
                                                                    const std::array<double, 4>& /*state*/,
                                                                    uint64_t /*steps*/,
                                                                    const std::function<bool()>& /*keepGoing*/) const
    {
        return std::nullopt;
    }

    // The counting of a request: the form's orbit as the command leaves it,
    // where points land, and the counted grid's width.
    virtual std::unique_ptr<OrbitCounting> counting(const FigureChoice& choice, const PixelMapping& mapping,
                                                    int width) const = 0;
    // The classic drawing of a plan.
    virtual std::unique_ptr<ClassicRoutine> classic(const ClassicPlan& plan) const = 0;
};

}  // namespace quillon::render
