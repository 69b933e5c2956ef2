// The rows of what is drawn (the figure, framing, view, style, count, seed,
// supersampling, plan, counts file) and of how the work is run.
#include <cmath>
#include <thread>

#include "formula/FormulaFigure.h"
#include "render/image/UsageError.h"
#include "render/record/Memory.h"
#include "render/record/OptionValues.h"
#include "render/record/Rows.h"

namespace quillon::render::rows {

namespace {

// Rebuilds the figure choice from picture text. The seed is read first because drawRandom needs
// it. The figure is either rebuilt from a recorded formula or found by name, and the choice is
// then remade from the recorded source. Random and slide choices are redrawn from the seed and
// must land on the same figure; a parameter choice reapplies each recorded "param:" value.
void figureFromText(RenderSettings& s, const TextValues& t)
{
    Request& r = s.request;
    const std::string& source = t.need("source");
    r.seed = static_cast<uint32_t>(t.whole("seed", 0xFFFFFF));
    // A typed figure comes with its file, and draws again without it.
    const RenderFigure* figure = nullptr;
    if (t.has("formula")) {
        try {
            // A formula that fails to parse becomes a UsageError carrying its one-line message.
            figure = typedFigure(t.need("formula"));
        } catch (const formula::FormulaError& e) {
            throw UsageError("the picture's quillon:formula: " + e.oneLine());
        }
        // The figure named inside the formula must match the recorded figure name.
        if (figure->name != t.need("figure"))
            throw UsageError("the picture's quillon:formula is of \"" + figure->name + "\", not of its figure \"" +
                             t.need("figure") + "\"");
    } else {
        figure = findFigure(t.need("figure"));
    }
    if (!figure)
        throw UsageError("the picture's figure \"" + t.need("figure") + "\" is unknown");
    // For "random", drawRandom is limited to the recorded figure. For "slide" of a figure without
    // a definition, it draws from all figures, and the check below then requires the draw to give
    // the same figure.
    if (source == "random" || (source == "slide" && !figure->kindOf().definition())) {
        r.choice = drawRandom(source == "slide" ? nullptr : figure, r.seed);
        if (r.choice.figure != figure)
            throw UsageError("the picture's seed does not give its figure");
    } else if (source == "parameters") {
        // Parameters absent from the text are left out, so chooseFigure receives only the recorded
        // ones.
        std::vector<std::string> settings;
        for (const RenderParameter& p : figure->parameters)
            if (t.has("param:" + p.label))
                settings.push_back(p.label + "=" + t.need("param:" + p.label));
        r.choice = chooseFigure(*figure, settings);
    } else {
        throw UsageError("the picture's quillon:source \"" + source + "\" is unknown");
    }
}

void figureToText(const RenderSettings& s, TextOut& out)
{
    const FigureChoice& c = s.request.choice;
    out.facts.figure = c.figure->name;
    // The source follows the choice: a random seed with pickedAsSlide is "slide", a random seed
    // without it is "random", and no random seed is "parameters". These are the three values
    // figureFromText accepts.
    out.facts.source = c.randomSeed ? (c.pickedAsSlide ? "slide" : "random") : "parameters";
    // The random seed is recorded when there is one, otherwise the request's own seed.
    out.facts.seed = c.randomSeed.value_or(s.request.seed);
    // values line up one to one with the figure's parameters, which supply the labels.
    for (size_t k = 0; k < c.values.size(); ++k)
        out.facts.parameters.emplace_back(c.figure->parameters[k].label, c.values[k]);
    // Only typed figures have a definition, so only they record a "formula".
    if (const auto definition = c.figure->kindOf().definition())
        out.add("formula", *definition);
}

// The options that name the figure: a figure the program knows by name, or
// a typed figure's file (named after the figure: the command line reads it).
Words figureWords(const RenderFigure& figure)
{
    // A typed figure that the program's list does not hold as this very object is written as
    // --formula with a file named from its slug. A figure found by name is written as --figure.
    if (figure.kindOf().definition() && findFigure(figure.name) != &figure)
        return {"--formula", slug(figure.name) + ".qfig"};
    return {"--figure", figure.name};
}

void figureToWords(const RenderSettings& s, Words& out)
{
    const FigureChoice& c = s.request.choice;
    // A random choice replays from its seed, and the seed's values make --param unnecessary. A
    // slide replays with --random alone; a random pick of one figure also adds that figure's
    // options.
    if (c.randomSeed) {
        words(out, {"--random", std::to_string(*c.randomSeed)});
        if (!c.pickedAsSlide)
            for (const std::string& w : figureWords(*c.figure))
                out.push_back(w);
        return;
    }
    for (const std::string& w : figureWords(*c.figure))
        out.push_back(w);
    for (size_t k = 0; k < c.values.size(); ++k)
        words(out, {"--param", c.figure->parameters[k].label + "=" + roundTripText(c.values[k])});
}

std::optional<Size> sizeOption(const std::string& text, const char* option)
{
    // Empty text counts as not given and yields no size.
    if (text.empty())
        return std::nullopt;
    const auto size = sizeFrom(text);
    if (!size)
        throw UsageError(std::string(option) + " \"" + text + "\" is not WIDTHxHEIGHT");
    return size;
}

void framingFromOptions(RenderSettings& s, const GivenOptions& o)
{
    const bool given = o.given("--frame") || o.given("--size") || o.given("--scale");
    // A replay without any framing option keeps the recorded framing; otherwise the framing is
    // rebuilt.
    if (o.replayed && !given)
        return;
    std::optional<Size> frame = sizeOption(o.text("--frame"), "--frame");
    // A replay given only --scale or --size keeps the recorded frame, so --scale 2 doubles it.
    // With --size, framingFor shows that frame at the new size.
    if (!frame && o.replayed)
        frame = Size{s.request.framing.frameWidth, s.request.framing.frameHeight};
    std::optional<double> scale;
    if (o.given("--scale")) {
        scale = numberFrom(o.text("--scale"));
        if (!scale)
            throw UsageError("--scale \"" + o.text("--scale") + "\" is not a number");
    }
    s.request.framing = framingFor(frame, scale, sizeOption(o.text("--size"), "--size"));
    // The scale is recorded as 1 unless given, which lets framingToWords recognise a scaled
    // picture.
    s.request.scale = scale.value_or(1);
}

void framingFromText(RenderSettings& s, const TextValues& t)
{
    const auto frame = sizeFrom(t.need("frame"));
    const auto size = sizeFrom(t.need("size"));
    if (!frame || !size)
        throw UsageError("the picture's quillon:frame or quillon:size is not WIDTHxHEIGHT");
    s.request.framing = {.frameWidth = frame->width, .frameHeight = frame->height, .width = size->width,
                         .height = size->height};
    // Frame and size are checked together once both are read, as framingFor checks its parts.
    checkFraming(s.request.framing);
    // An unparsable scale reads as 1 rather than failing.
    if (t.has("scale"))
        s.request.scale = numberFrom(t.need("scale")).value_or(1);
}

void framingToText(const RenderSettings& s, TextOut& out)
{
    const Framing& f = s.request.framing;
    out.facts.frameWidth = f.frameWidth;
    out.facts.frameHeight = f.frameHeight;
    out.facts.width = f.width;
    out.facts.height = f.height;
    out.facts.scale = s.request.scale;
}

void framingToWords(const RenderSettings& s, Words& out)
{
    const Framing& f = s.request.framing;
    const double k = s.request.scale;
    const std::string frame = sizeText(f.frameWidth, f.frameHeight), size = sizeText(f.width, f.height);
    // Words choose a form that framingFor rebuilds. Frame and scale are used when the scale
    // reproduces the size (1024x768 at 0.5 is 512x384). The frame alone is used when the size
    // equals it, and nothing at all for the default frame. The size alone is used when framingFor
    // would frame it the same way; otherwise both are written.
    if (k != 1 && std::round(f.frameWidth * k) == f.width && std::round(f.frameHeight * k) == f.height) {
        words(out, {"--frame", frame, "--scale", roundTripText(k)});
    } else if (f.width == f.frameWidth && f.height == f.frameHeight) {
        if (f.frameWidth != Framing{}.frameWidth || f.frameHeight != Framing{}.frameHeight)
            words(out, {"--frame", frame});
    } else if (const Framing alone = framingFor(std::nullopt, std::nullopt, Size{f.width, f.height});
               alone.frameWidth == f.frameWidth && alone.frameHeight == f.frameHeight) {
        words(out, {"--size", size});
    } else {
        words(out, {"--frame", frame, "--size", size});
    }
}

void viewFromOptions(RenderSettings& s, const GivenOptions& o)
{
    Request& r = s.request;
    const bool viewGiven = o.given("--center") || o.given("--zoom");
    const bool fit = o.given("--fit");
    // --fit cannot be combined with --center or --zoom.
    if (fit && viewGiven)
        throw UsageError("--fit frames the orbit itself; give it or --center and --zoom");
    if (fit) {
        r.fit = true;  // resolved once every setting is read (resolveFit)
        return;
    }
    if (!viewGiven)
        return;
    const FigurePlane plane = planeOf(r.choice, r.framing);
    // Starts from the current view, or from the window's view of the plane when there is none, so
    // giving only --zoom keeps the centre.
    View view = r.view.value_or(windowView(plane, r.framing));
    if (o.given("--center")) {
        const auto centre = numberPair(o.text("--center"));
        if (!centre)
            throw UsageError("--center \"" + o.text("--center") + "\" is not X,Y (two numbers)");
        view.centerX = centre->first;
        view.centerY = centre->second;
    }
    if (o.given("--zoom")) {
        const auto zoom = numberFrom(o.text("--zoom"));
        if (!zoom)
            throw UsageError("--zoom \"" + o.text("--zoom") + "\" is not a number");
        if (!(*zoom > 0))
            throw UsageError("--zoom " + o.text("--zoom") + " is not above 0");
        view.zoom = *zoom;
    }
    try {
        // checkView's message is rethrown with the option names prefixed.
        checkView(view, plane, r.framing);
    } catch (const UsageError& e) {
        throw UsageError(std::string("--center/--zoom: ") + e.what());
    }
    r.view = view;
}

void viewFromText(RenderSettings& s, const TextValues& t)
{
    Request& r = s.request;
    if (!t.has("center") && !t.has("zoom"))
        return;
    // Once either key is present, center is required and zoom is read as a number.
    const std::string& text = t.need("center");
    const auto centre = numberPair(text);
    if (!centre)
        throw UsageError("the picture's quillon:center \"" + text + "\" is not X,Y");
    r.view = View{.centerX = centre->first, .centerY = centre->second, .zoom = t.number("zoom")};
    try {
        checkView(*r.view, planeOf(r.choice, r.framing), r.framing);
    } catch (const UsageError& e) {
        throw UsageError(std::string("the picture's quillon:center and quillon:zoom: ") + e.what());
    }
}

void viewToText(const RenderSettings& s, TextOut& out)
{
    if (const auto& v = s.request.view) {
        out.add("center", pairText(v->centerX, v->centerY));
        out.add("zoom", roundTripText(v->zoom));
    }
}

void viewToWords(const RenderSettings& s, Words& out)
{
    // A fitted picture replays as --fit even when a view is set, so fitting is redone rather than
    // its result being pinned.
    if (s.request.fit)
        words(out, {"--fit"});
    else if (const auto& v = s.request.view)
        words(out, {"--center", pairText(v->centerX, v->centerY), "--zoom", roundTripText(v->zoom)});
}

void styleFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--style"))
        return;
    const std::string& style = o.text("--style");
    if (style == "classic")
        s.request.style = Style::Classic;
    else if (style == "density")
        s.request.style = Style::Density;
    else
        throw UsageError("--style \"" + style + "\" is neither classic nor density");
}

void styleFromText(RenderSettings& s, const TextValues& t)
{
    const std::string& style = t.need("style");
    // Unlike the option, the picture text must always carry a style.
    if (style != "classic" && style != "density")
        throw UsageError("the picture's quillon:style \"" + style + "\" is unknown");
    s.request.style = style == "classic" ? Style::Classic : Style::Density;
}

void styleToText(const RenderSettings& s, TextOut& out) { out.facts.style = density(s) ? "density" : "classic"; }

void styleToWords(const RenderSettings& s, Words& out)
{
    if (density(s))
        words(out, {"--style", "density"});
}

uint64_t defaultPoints(const RenderSettings& s) { return density(s) ? kDensityPoints : kClassicPoints; }

void countFromOptions(RenderSettings& s, const GivenOptions& o)
{
    Request& r = s.request;
    // A fresh run, or a replay that gives --style, takes the current style's default count, so the
    // style must already be set. Other replays keep the recorded count.
    if (!o.replayed || o.given("--style"))
        r.points = defaultPoints(s);
    if (o.given("--points") && o.given("--passes"))
        throw UsageError("--points and --passes both set the count; give one of them");
    if (o.given("--points")) {
        r.points = countOption(o.text("--points"), "--points");
        // --points clears any passes, so the count is held in points alone.
        r.passes.reset();
    }
    if (o.given("--passes")) {
        const uint64_t passes = countOption(o.text("--passes"), "--passes");
        // The --passes value is parsed before the figure's ability is checked, so a malformed
        // value is reported first.
        if (const auto why = r.choice.figure->cannot(Ability::Passes))
            throw UsageError(*why + "; give --points");
        r.passes = passes;
        r.points = pointsOfPasses(r.choice, passes);
    }
}

void countFromText(RenderSettings& s, const TextValues& t)
{
    Request& r = s.request;
    if (t.has("passes")) {
        if (const auto why = r.choice.figure->cannot(Ability::Passes))
            throw UsageError("the picture's quillon:passes is for a map figure: " + *why);
        r.passes = t.whole("passes", static_cast<double>(kMaxPoints));
        r.points = pointsOfPasses(r.choice, *r.passes);
        // A valid passes count can still yield more than kMaxPoints points once converted, so the
        // result is checked again.
        if (r.points > kMaxPoints)
            throw UsageError("the picture's quillon:passes " + t.need("passes") + " are more than " +
                             roundTripText(static_cast<double>(kMaxPoints)) + " points");
    } else if (t.has("points")) {
        r.points = t.whole("points", static_cast<double>(kMaxPoints));
    } else {
        // The window's pictures do not count their points.
        r.points = defaultPoints(s);
    }
}

void countToText(const RenderSettings& s, TextOut& out)
{
    // When passes are set they are recorded instead of points; points follow from them on reading.
    if (s.request.passes)
        out.facts.passes = s.request.passes;
    else
        out.facts.points = s.request.points;
}

void countToWords(const RenderSettings& s, Words& out)
{
    if (s.request.passes)
        words(out, {"--passes", std::to_string(*s.request.passes)});
    else if (s.request.points != defaultPoints(s))
        words(out, {"--points", std::to_string(s.request.points)});
}

void seedFromOptions(RenderSettings& s, const GivenOptions& o)
{
    Request& r = s.request;
    // A given --seed sets the seed, but a fresh random choice overrides it with the figure's own
    // seed. On replay, the given --seed stands.
    if (o.given("--seed"))
        r.seed = seedOption(o.text("--seed"), "--seed");
    // Drawn at random, the figure's colours follow from its own seed.
    if (r.choice.randomSeed && !o.replayed)
        r.seed = *r.choice.randomSeed;
}

void seedToWords(const RenderSettings& s, Words& out)
{
    // A random choice's seed travels in --random, so --seed appears only for parameter choices
    // with a non-default seed.
    if (!s.request.choice.randomSeed && s.request.seed != Request{}.seed)
        words(out, {"--seed", std::to_string(s.request.seed)});
}

void supersamplingFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--aa"))
        s.request.supersampling = wholeOption(o, "--aa");
    // The refusal fires only when the result differs from classic's 1 and 8 and one of the two
    // options was given. Replaying a classic picture with --aa 1 therefore passes.
    if (!density(s) && (s.request.supersampling != 1 || s.look.depth != 8) && (o.given("--aa") || o.given("--depth")))
        throw UsageError("--aa and --depth are for --style density; a classic picture is 8-bit, a point a pixel");
}

void supersamplingFromText(RenderSettings& s, const TextValues& t)
{
    // Only density pictures read aa from their text.
    if (density(s))
        s.request.supersampling = static_cast<int>(t.whole("aa", 4));
}

void supersamplingToText(const RenderSettings& s, TextOut& out)
{
    if (density(s))
        out.add("aa", std::to_string(s.request.supersampling));
}

void supersamplingToWords(const RenderSettings& s, Words& out)
{
    if (density(s) && s.request.supersampling != 1)
        words(out, {"--aa", std::to_string(s.request.supersampling)});
}

// Pictures of the fixed plan (version 2.1) say nothing of their plan; every
// picture made now is of the growing plan.
void planFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    // Text with no plan means kFixedPlan, and any plan number below kFixedPlan throws.
    s.request.plan = t.has("plan") ? static_cast<int>(t.whole("plan", kGrowingPlan)) : kFixedPlan;
    if (s.request.plan < kFixedPlan)
        throw UsageError("the picture's quillon:plan " + t.need("plan") + " is unknown");
}

void planToText(const RenderSettings& s, TextOut& out)
{
    // kFixedPlan is never written, matching how reading treats an absent plan as fixed.
    if (density(s) && s.request.plan != kFixedPlan)
        out.add("plan", std::to_string(s.request.plan));
}

void countsFileFromText(RenderSettings& s, const TextValues& t)
{
    if (t.has("counts-file"))
        s.request.countsFile = t.need("counts-file");
}

void countsFileToText(const RenderSettings& s, TextOut& out)
{
    if (!s.request.countsFile.empty())
        out.add("counts-file", s.request.countsFile);
}

void memoryFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--memory"))
        return;
    const auto limit = memoryLimitFrom(o.text("--memory"));
    if (!limit)
        throw UsageError("--memory \"" + o.text("--memory") + "\" is not a size from 16M to 1024T (such as 2G or 512M)");
    s.run.memoryLimit = *limit;
}

void threadsFromOptions(RenderSettings& s, const GivenOptions& o)
{
    // Every core unless told; never more or fewer results for it.
    const int given = o.given("--threads") ? wholeOption(o, "--threads") : 0;
    // 0 or an absent --threads uses hardware_concurrency, and 1 when that reports 0. Any given
    // value of 0 or below also falls back.
    s.run.threads = given > 0 ? given : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string shardText(const OrbitShare& share)
{
    // Example: share {3, 8} becomes "3/8", the form shareOption reads back.
    return std::to_string(share.index) + "/" + std::to_string(share.count);
}

void shardFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--shard"))
        s.run.shard = shareOption(o.text("--shard"), "--shard");
}

void shardFromText(RenderSettings& s, const TextValues& t)
{
    // A shard from text is held to the same rules as --shard.
    if (t.has("shard"))
        s.run.shard = shareOption(t.need("shard"), "the counts file's quillon:shard");
}

void shardToText(const RenderSettings& s, TextOut& out)
{
    if (s.run.shard)
        out.add("shard", shardText(*s.run.shard));
}

void shardToWords(const RenderSettings& s, Words& out)
{
    if (s.run.shard)
        words(out, {"--shard", shardText(*s.run.shard)});
}

}  // namespace

PictureRow figureRow()
{
    // The figure row has no options and no fromOptions; its text is read and written only through
    // these converters.
    return {.name = "figure", .group = Group::Request, .textOrder = 1, .fromText = figureFromText,
         .toText = figureToText, .toWords = figureToWords};
}

PictureRow framingRow()
{
    return {.name = "framing",
         .group = Group::Request,
         .options = {{"--frame", "WxH", "the drawing area whose framing is used, WxH (default 1024x768)"},
                     {"-s,--scale", "K", "the frame times K is the picture's size (default 1)"},
                     {"--size", "WxH", "the picture's size WxH (alone: framed like a drawing area 1024 wide)"}},
         .textOrder = 4, .fromOptions = framingFromOptions, .fromText = framingFromText,
         .toText = framingToText, .toWords = framingToWords};
}

PictureRow viewRow()
{
    return {.name = "view",
         .group = Group::Request,
         .options = {{"--center", "X,Y", "the point of the figure at the picture's centre (default the frame's centre)"},
                     {"--zoom", "Z", "how far in: 1 is the frame's framing, 2 shows half as much each way"},
                     {"--fit", "", "frame the orbit itself, whole, at the picture's shape", Kind::Flag}},
         .textOrder = 60, .fromOptions = viewFromOptions, .fromText = viewFromText, .toText = viewToText,
         .toWords = viewToWords};
}

PictureRow styleRow()
{
    return {.name = "style",
         .group = Group::Request,
         .options = {{"--style", "classic|density", "classic (the window's picture) or density (hits per pixel)"}},
         .textOrder = 2, .fromOptions = styleFromOptions, .fromText = styleFromText, .toText = styleToText,
         .toWords = styleToWords};
}

PictureRow pointsRow()
{
    return {.name = "points",
         .group = Group::Request,
         .options = {{"-n,--points", "N", "points to draw (classic 2e7, density 1e8 when not given)"},
                     {"--passes", "N", "passes to draw instead of --points"}},
         .textOrder = 3, .fromOptions = countFromOptions, .fromText = countFromText, .toText = countToText,
         .toWords = countToWords};
}

PictureRow seedRow()
{
    // The seed row has no text converters, because figureToText records the seed.
    return {.name = "seed",
         .group = Group::Request,
         .options = {{"--seed", "SEED", "seed of the pass colours and orbits when parameters are given (default 1)"}},
         .fromOptions = seedFromOptions, .toWords = seedToWords};
}

PictureRow supersamplingRow()
{
    return {.name = "supersampling",
         .group = Group::Request,
         .options = {{"--aa", "N", "density supersampling: 1 to 4 samples a side; default 1", Kind::Whole}},
         .textOrder = 23, .fromOptions = supersamplingFromOptions, .fromText = supersamplingFromText,
         .toText = supersamplingToText, .toWords = supersamplingToWords};
}

PictureRow planRow()
{
    // The plan and counts-file rows exist only in picture text and offer no command-line option.
    return {.name = "plan", .group = Group::Request, .textOrder = 24, .fromText = planFromText, .toText = planToText};
}

PictureRow countsFileRow()
{
    return {.name = "counts-file", .group = Group::Request, .textOrder = 70, .fromText = countsFileFromText,
         .toText = countsFileToText};
}

PictureRow memoryRow()
{
    // The help text computes the default limit when the row is built, so it shows this machine's
    // figure in MiB.
    return {.name = "memory",
         .group = Group::Run,
         .options = {{"--memory", "LIMIT",
                      "the memory a render may take, e.g. 2G or 512M; a larger density picture is made in bands of "
                      "rows (default: three quarters of the machine's, " +
                          std::to_string(defaultMemoryLimit() >> 20) + "M here)"}},
         .fromOptions = memoryFromOptions};
}

PictureRow threadsRow()
{
    // The threads and memory rows have only fromOptions, so neither is ever written into text or
    // words.
    return {.name = "threads",
         .group = Group::Run,
         .options = {{"-j,--threads", "N",
                      "threads for density and searches (default: all cores; never changes the result)",
                      Kind::Whole}},
         .fromOptions = threadsFromOptions};
}

PictureRow shardRow()
{
    return {.name = "shard",
         .group = Group::Run,
         .options = {{"--shard", "K/N",
                      "count only the K-th of N shares of the orbits into --save-counts, for a picture counted on "
                      "several machines (--merge adds the shares up)"}},
         .textOrder = 71, .fromOptions = shardFromOptions, .fromText = shardFromText, .toText = shardToText,
         .toWords = shardToWords};
}

}  // namespace quillon::render::rows
