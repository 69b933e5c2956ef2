// The window's map figures as a kind: a row of the run protocol, counted
// with the row's own compiled lanes and drawn by the row's own routine.
#pragma once

#include "app/MapFigure.h"
#include "render/kinds/FigureKind.h"

namespace quillon::render {

class MapKind final : public FigureKind {
public:
    explicit MapKind(const MapFigure& row) : row_(row) {}

    std::optional<std::string> cannot(Ability ability) const override;
    std::string nature() const override { return row_.timeStep > 0 ? "a flow" : "a map"; }
    void checkValues(const std::vector<double>&) const override {}
    std::vector<double> valuesOfCaption(const RenderFigure& figure, std::string_view caption,
                                        size_t at) const override;
    std::string prepare(const FigureChoice& choice, Orbit& orbit) const override;
    std::vector<double> drawnValues(const FigureChoice& choice, const Orbit& orbit) const override;
    FigurePlane plane(const FigureChoice& choice, const Framing& framing) const override;
    std::vector<DepthPoint> depthPoints(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                                        uint64_t orbits) const override;
    std::vector<std::pair<double, double>> framingPoints(const FigureChoice& choice, uint32_t seed,
                                                         uint64_t orbitPoints, uint64_t orbits) const override;
    uint64_t pointsOfPasses(uint64_t passes) const override;
    void checkColour(OrbitColour) const override {}
    ColourRange turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                          const FigurePlane& plane) const override;
    ColourRange speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                           const FigurePlane& plane) const override;
    FigureOrbit orbit(const FigureChoice& choice, uint32_t seed) const override;
    std::unique_ptr<OrbitCounting> counting(const FigureChoice& choice, const PixelMapping& mapping,
                                            int width) const override;
    std::unique_ptr<ClassicRoutine> classic(const ClassicPlan& plan) const override;

private:
    const MapFigure& row_;
};

}  // namespace quillon::render
