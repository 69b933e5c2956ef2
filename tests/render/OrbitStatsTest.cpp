// Orbit statistics from the figures' own steps: the published Lyapunov
// exponents of the Henon and Lozi maps and of the Lorenz flow, what becomes of
// orbits that settle, escape or leave the frame, box counting on pictures of
// known dimension, and the text the reports and the contact sheet write.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "render/analysis/BoxDimension.h"
#include "render/analysis/ContactSheet.h"
#include "render/analysis/OrbitStats.h"
#include "render/analysis/Search.h"
#include "render/analysis/StatsReport.h"
#include "render/analysis/Variations.h"
#include "render/image/UsageError.h"

namespace quillon::render {
namespace {

RenderSettings settingsOf(const char* figure, std::vector<std::string> params)
{
    RenderSettings s;
    s.request.choice = chooseFigure(figure, params);
    return s;
}

TEST(OrbitStats, PublishedExponentsWithinTheEstimatesError)
{
    struct Case {
        const char* figure;
        std::vector<std::string> params;
        std::vector<double> exponents;
        double published;  // how far the published digits are rounded, or the flow's Euler steps take it
        double kaplanYorke;
    };
    const Case cases[] = {
        {"Henon", {"a=1.4", "b=0.3"}, {0.4192, -1.6232}, 5e-5, 1.258},
        {"Lozi", {"a=1.7", "b=0.5"}, {0.4702, -1.1634}, 5e-5, NAN},
        // 0.9056 for the flow itself; steps of 0.0004 take about 0.004 off it.
        {"Lorenz", {}, {0.9056}, 0.006, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        const OrbitStats stats = followOrbit(settingsOf(c.figure, c.params));
        EXPECT_EQ(stats.outcome, Outcome::Chaotic);
        const auto& e = stats.lyapunov.exponents;
        ASSERT_EQ(e.size(), c.exponents.size());
        for (size_t k = 0; k < e.size(); ++k) {
            EXPECT_GT(e[k].error, 0);
            EXPECT_NEAR(e[k].value, c.exponents[k], 3 * e[k].error + c.published) << "exponent " << k + 1;
        }
        if (e.size() == 2) {
            // A constant Jacobian determinant -b: the sum is log b, whatever the orbit.
            EXPECT_NEAR(e[0].value + e[1].value, std::log(std::stod(c.params[1].substr(2))), 1e-9);
        }
        if (!std::isnan(c.kaplanYorke)) {
            EXPECT_NEAR(*stats.kaplanYorke, c.kaplanYorke, 0.002);
        }
        EXPECT_EQ(stats.perUnitTime, e.size() == 1);
    }
}

TEST(OrbitStats, OrbitsThatSettleEscapeOrLeaveTheFrame)
{
    struct Case {
        const char* figure;
        std::vector<std::string> params;
        Outcome outcome;
        std::optional<uint64_t> period, escapeStep;
    };
    const Case cases[] = {
        {"Henon", {"a=0.2"}, Outcome::FixedPoint, 1, {}},
        {"Henon", {"a=0.5"}, Outcome::Periodic, 2, {}},
        {"Henon", {"a=1.0"}, Outcome::Periodic, 4, {}},
        {"Henon", {"a=1.25"}, Outcome::Periodic, 7, {}},
        // x: 1, -2, -10.7, -343.07, then -353094, a thousand frames off.
        {"Henon", {"a=3"}, Outcome::Escaped, {}, 5},
        // Out where the map is linear, a long cycle never near the frame.
        {"GingerBread", {"x=1000", "y=0"}, Outcome::LeftFrame, {}, {}},
        {"Sierpi", {}, Outcome::RandomIteration, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.figure) + (c.params.empty() ? "" : " " + c.params[0]));
        const OrbitStats stats = followOrbit(settingsOf(c.figure, c.params), {.steps = 100'000});
        EXPECT_STREQ(outcomeName(stats.outcome), outcomeName(c.outcome));
        EXPECT_EQ(stats.escapeStep, c.escapeStep);
        if (c.outcome == Outcome::Periodic || c.outcome == Outcome::FixedPoint) {
            EXPECT_EQ(stats.period, c.period);
            EXPECT_LT(*stats.largestExponent(), 0);
        }
        if (c.escapeStep) {
            EXPECT_FALSE(stats.largestExponent());
        }
    }
    // Halving towards a corner each step: both exponents are log 1/2.
    const OrbitStats sierpi = followOrbit(settingsOf("Sierpi", {}), {.steps = 10'000});
    for (const Exponent& e : sierpi.lyapunov.exponents)
        EXPECT_NEAR(e.value, -std::log(2.0), 1e-9);
}

TEST(Search, VerdictsInTheirOrderAndThresholdsOverTheFamilys)
{
    // Henon's attractor framed whole: chaotic, a few per cent lit, dimension
    // about 1.2; Lorenz is a flow, judged without the dimension's band.
    RenderSettings henon = settingsOf("Henon", {"a=1.4", "b=0.3"});
    RenderSettings lorenz = settingsOf("Lorenz", {});
    for (RenderSettings* s : {&henon, &lorenz}) {
        s->request.fit = true;
        resolveFit(*s);
    }
    const StatsOptions brief{.steps = 100'000};
    const OrbitStats h = followOrbit(henon, brief), l = followOrbit(lorenz, brief);
    const JudgedPicture hp = judgePicture(henon), lp = judgePicture(lorenz);
    OrbitStats quasi = h;
    quasi.outcome = Outcome::QuasiPeriodic;
    OrbitStats gone = h;
    gone.outcome = Outcome::Escaped;
    OrbitStats cycle = h;
    cycle.outcome = Outcome::Periodic;
    JudgedPicture speck = hp;
    speck.contrast = 0.05;
    JudgedPicture dots = hp;
    dots.lit = 0.001;
    const FamilyRule usual;
    const FamilyRule lace{.chaosNeeded = false};
    struct Case {
        const OrbitStats& stats;
        const JudgedPicture* picture;
        FamilyRule rule;
        bool anyBounded;
        Verdict verdict;
    };
    const Case cases[] = {
        {h, &hp, usual, false, Verdict::Kept},
        {h, nullptr, usual, false, Verdict::Kept},
        {l, &lp, usual, false, Verdict::Kept},
        {gone, &hp, lace, true, Verdict::Escaped},
        {cycle, &hp, lace, true, Verdict::Periodic},
        {quasi, &hp, usual, false, Verdict::NotChaotic},
        {quasi, &hp, lace, false, Verdict::Kept},
        {h, &hp, FamilyRule{.minExponent = 5}, false, Verdict::WeakExponent},
        {h, &hp, FamilyRule{.minDimension = 1.5}, false, Verdict::LowDimension},
        {h, &hp, FamilyRule{.maxDimension = 1.1}, false, Verdict::HighDimension},
        {l, &lp, FamilyRule{.minDimension = 1.99}, false, Verdict::Kept},
        {h, &hp, FamilyRule{.maxLit = 0.01}, false, Verdict::TooMuchLit},
        {h, &hp, FamilyRule{.minLit = 0.5}, false, Verdict::TooLittleLit},
        {h, &speck, usual, false, Verdict::Noise},
        // Random takes any bounded draw that is more than a few dots.
        {h, &speck, usual, true, Verdict::Kept},
        {quasi, &dots, usual, true, Verdict::TooLittleLit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdictName(verdictOf(c.stats, c.picture, c.rule, c.anyBounded)), std::string(verdictName(c.verdict)))
            << "lit " << hp.lit << " dimension " << hp.dimension.value_or(0) << " contrast " << hp.contrast;

    // Thresholds asked for stand over the family's; an exponent asked for asks for chaos.
    const Interest asked{.minExponent = 0.2, .maxLit = 0.9};
    const FamilyRule hopalong = asked.ruleFor(*findFigure("Hopalong"));
    EXPECT_TRUE(hopalong.chaosNeeded);
    EXPECT_EQ(hopalong.minExponent, 0.2);
    EXPECT_EQ(hopalong.maxLit, 0.9);
    EXPECT_EQ(hopalong.minContrast, familyOf(*findFigure("Hopalong-3")).rule.minContrast);
    EXPECT_FALSE(familyOf(*findFigure("Hopalong")).rule.chaosNeeded);
    EXPECT_EQ(familyOf(*findFigure("X-Ply")).name, "Threeply");
}

// Settings as a search judges draws with: density, framed whole.
RenderSettings judged(const FigureChoice& choice)
{
    RenderSettings s;
    s.request.choice = choice;
    s.request.style = Style::Density;
    s.request.points = 1'000'000;
    s.request.fit = true;
    return s;
}

TEST(Search, FamilyRulesOnStoredDraws)
{
    // Draws of the calibration, kept and turned down, across the families.
    const struct {
        const char* figure;
        uint32_t seed;
        Verdict verdict;
    } draws[] = {
        {"Henon", 1, Verdict::Kept},
        {"Henon", 4094057, Verdict::Escaped},
        {"Crown", 7372569, Verdict::Kept},
        {"Crown", 3961109, Verdict::NotChaotic},  // a glow, not a figure
        {"Eqn 1", 3961109, Verdict::Kept},
        {"Eqn 1", 1, Verdict::NotChaotic},
        {"Hopalong", 7932413, Verdict::Kept},  // lace: its exponent is small
        {"Hopalong", 790583, Verdict::TooMuchLit},
        {"Mira", 7932413, Verdict::Kept},  // quasi-periodic, yet a figure
        {"Martin", 1, Verdict::Kept},
        {"Martin", 12640960, Verdict::TooMuchLit},
        {"Tetras", 13179272, Verdict::Kept},
        {"Tetras", 1, Verdict::Noise},
        {"Threeply", 13179272, Verdict::Kept},
        {"Threeply", 4294458, Verdict::Noise},
        {"Threeply", 790583, Verdict::TooMuchLit},
        {"Sierpi", 1, Verdict::Kept},
        {"Lorenz Orbits (XY)", 4294458, Verdict::Kept},
        {"Lorenz Orbits (XY)", 7932413, Verdict::Periodic},
    };
    for (const auto& d : draws) {
        const Candidate c = judgeDraw(findFigure(d.figure), d.seed, 0, judged, Interest{}, StatsOptions{});
        EXPECT_EQ(verdictName(c.verdict), std::string(verdictName(d.verdict))) << d.figure << " " << d.seed;
        if (c.verdict == Verdict::Kept) {
            // Kept draws are framed and say why.
            EXPECT_TRUE(c.settings.request.view.has_value()) << d.figure;
            EXPECT_EQ(c.reason.rfind(familyOf(*findFigure(d.figure)).name + ": ", 0), 0u) << c.reason;
        }
    }
}

TEST(Search, SpreadOverFamiliesWithoutNearCopies)
{
    // Of the slide show's figures, no family takes more than a quarter;
    // what is kept does not depend on the threads.
    const auto search = [](const RenderFigure* figure, size_t wanted, int threads) {
        const SearchRequest r{.figure = figure, .seed = 11, .wanted = wanted, .maxDraws = 400,
                              .options = {.steps = 20'000}, .threads = threads, .settingsFor = judged};
        return searchInteresting(r);
    };
    const SearchResult mixed = search(nullptr, 5, 2);
    ASSERT_EQ(mixed.kept.size(), 5u);
    std::map<std::string, int> families;
    for (const Candidate& c : mixed.kept)
        EXPECT_LE(++families[c.family], 1) << c.family;
    std::vector<std::string> once, again;
    for (const Candidate& c : mixed.kept)
        once.push_back(c.caption);
    for (const Candidate& c : search(nullptr, 5, 1).kept)
        again.push_back(c.caption);
    EXPECT_EQ(once, again);

    // Tetras' draws all look alike: the ones kept are no near-copies of each other.
    const SearchResult tetras = search(findFigure("Tetras"), 3, 2);
    for (size_t i = 0; i < tetras.kept.size(); ++i) {
        EXPECT_NEAR(likeness(*tetras.kept[i].picture, *tetras.kept[i].picture), 1.0, 1e-6);
        for (size_t j = i + 1; j < tetras.kept.size(); ++j)
            EXPECT_LT(likeness(*tetras.kept[i].picture, *tetras.kept[j].picture), kNearCopy);
    }
    EXPECT_GT(tetras.refused, 0u);
}

TEST(Variations, NudgesSweepsAndRefusals)
{
    const FigureChoice hopalong = chooseFigure("Hopalong", {"a=0.4", "b=1", "c=0"});
    const RenderFigure& f = *hopalong.figure;
    const VariationRequest nudged{.centre = hopalong, .count = 6, .nudge = 0.1, .seed = 7};
    const std::vector<FigureChoice> near = variationsOf(nudged);
    ASSERT_EQ(near.size(), 6u);
    std::set<std::vector<double>> distinct;
    for (const FigureChoice& c : near) {
        EXPECT_FALSE(c.randomSeed.has_value());
        distinct.insert(c.values);
        for (size_t p = 0; p < f.parameters.size(); ++p)
            EXPECT_LE(std::fabs(c.values[p] - hopalong.values[p]), 0.1 * std::fabs(f.parameters[p].randomScale) + 1e-6);
    }
    EXPECT_EQ(distinct.size(), 6u);
    // The same seed, the same neighbours; another, others.
    EXPECT_EQ(variationsOf(nudged)[3].values, near[3].values);
    VariationRequest other = nudged;
    other.seed = 8;
    EXPECT_NE(variationsOf(other)[0].values, near[0].values);

    // A sweep runs evenly from one end to the other; the rest stay.
    VariationRequest swept{.centre = hopalong, .count = 5};
    swept.sweep = sweepOf(hopalong, "b=0:2", 0.05);
    const std::vector<FigureChoice> run = variationsOf(swept);
    const double expected[] = {0, 0.5, 1, 1.5, 2};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(run[k].values[1], expected[k], 1e-6);
        EXPECT_EQ(run[k].values[0], hopalong.values[0]);
    }
    const Sweep around = sweepOf(hopalong, "A", 0.05);
    EXPECT_EQ(around.parameter, 0u);
    EXPECT_NEAR(around.to - around.from, 2 * 0.05 * std::fabs(f.parameters[0].randomScale), 1e-9);

    const struct {
        const char* text;
        const char* refusal;
    } bad[] = {
        {"d=0:1", "--sweep: Hopalong has no parameter \"d\""},
        {"=0:1", "--sweep: Hopalong has no parameter \"\""},
        {"a=0", "--sweep a=0: give NAME=FROM:TO, two numbers"},
        {"a=x:1", "--sweep a=x:1: give NAME=FROM:TO, two numbers"},
        {"a=0:inf", "--sweep a=0:inf: give NAME=FROM:TO, two numbers"},
    };
    for (const auto& b : bad) {
        try {
            sweepOf(hopalong, b.text, 0.05);
            ADD_FAILURE() << b.text << " was taken";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), b.refusal);
        }
    }
}

TEST(BoxDimension, PicturesOfKnownDimension)
{
    constexpr int kSide = 512;
    const auto picture = [](auto lit) {
        std::vector<bool> mask(static_cast<size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                mask[static_cast<size_t>(y) * kSide + x] = lit(x, y);
        return mask;
    };
    struct Case {
        const char* name;
        std::vector<bool> mask;
        double dimension;
    };
    const Case cases[] = {
        {"filled", picture([](int, int) { return true; }), 2},
        {"a row", picture([](int, int y) { return y == 100; }), 1},
        {"a diagonal", picture([](int x, int y) { return x == y; }), 1},
        {"one pixel", picture([](int x, int y) { return x == 7 && y == 300; }), 0},
        // Pascal's triangle mod 2: three copies at half the size.
        {"Sierpinski", picture([](int x, int y) { return (x & y) == 0; }), std::log2(3.0)},
    };
    for (const Case& c : cases) {
        const auto box = boxDimension(c.mask, kSide, kSide);
        ASSERT_TRUE(box) << c.name;
        EXPECT_NEAR(box->dimension, c.dimension, 1e-9) << c.name;
        EXPECT_EQ(box->smallest, 2) << c.name;
        EXPECT_EQ(box->largest, 64) << c.name;
    }
    EXPECT_FALSE(boxDimension(picture([](int, int) { return false; }), kSide, kSide));
    EXPECT_FALSE(boxDimension(std::vector<bool>(16 * 16, true), 16, 16));  // too few sizes to fit
}

TEST(StatsReport, TextJsonAndHtmlEscapes)
{
    const Report report = {{"caption", "a \"b\" \\ c\td\x01"}, {"period", std::nullopt, true}, {"steps", "10", true}};
    EXPECT_EQ(reportLines(report), "caption: a \"b\" \\ c\td\x01\nsteps: 10\n");
    EXPECT_EQ(reportJson(report), R"({"caption": "a \"b\" \\ c\td\u0001", "period": null, "steps": 10})" "\n");
    EXPECT_EQ(reportNumber(-1e-17), "0");
    EXPECT_EQ(reportNumber(INFINITY), std::nullopt);
    EXPECT_EQ(htmlText("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
    EXPECT_EQ(urlPath("my pics#1 %.png"), "my%20pics%231%20%25.png");
    EXPECT_EQ(urlPath("c:d.png"), "c%3Ad.png");
}

}  // namespace
}  // namespace quillon::render
