// Figures typed as formulas, as a kind: a map or a flow of up to four
// variables read from a figure file, stepped by its compiled code (or the
// reference step where nothing compiles), counted in lanes as the window's
// rows are, in the plane its suggested view spans. They have no window
// drawing, passes or maps to colour by.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "formula/FormulaFigure.h"
#include "render/kinds/FigureKind.h"

namespace quillon::render {

class FormulaKind final : public FigureKind {
public:
    explicit FormulaKind(std::shared_ptr<const formula::FormulaFigure> figure);

    const formula::FormulaFigure& figure() const { return *figure_; }
    // The figure file's text, as a picture keeps it.
    const std::string& text() const { return text_; }

    std::optional<std::string> cannot(Ability ability) const override;
    std::string nature() const override;
    std::optional<std::string> definition() const override { return text_; }
    std::vector<std::pair<std::string, std::string>> suggestedOptions() const override;
    void checkValues(const std::vector<double>& values) const override;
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
    void checkColour(OrbitColour colour) const override;
    ColourRange speedRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                           const FigurePlane& plane) const override;
    ColourRange turnRange(const FigureChoice& choice, uint32_t seed, uint64_t orbitPoints,
                          const FigurePlane& plane) const override;
    FigureOrbit orbit(const FigureChoice& choice, uint32_t seed) const override;
    std::optional<formula::LyapunovSpectrum> exactExponents(const FigureChoice& choice,
                                                            const std::array<double, 4>& state, uint64_t steps,
                                                            const std::function<bool()>& keepGoing) const override;
    std::unique_ptr<OrbitCounting> counting(const FigureChoice& choice, const PixelMapping& mapping,
                                            int width) const override;
    std::unique_ptr<ClassicRoutine> classic(const ClassicPlan& plan) const override;

private:
    // The view a figure without one of its own is framed by, at those values.
    formula::SuggestedView fittedView(const std::vector<double>& values) const;

    std::shared_ptr<const formula::FormulaFigure> figure_;
    std::string text_;
    mutable std::mutex fitted_mutex_;
    mutable std::map<std::vector<double>, formula::SuggestedView> fitted_;
};

}  // namespace quillon::render
