#include "render/record/SettingsTable.h"

#include <cctype>
#include <cmath>
#include <thread>

#include "render/image/UsageError.h"
#include "render/kinds/OrbitColouring.h"
#include "render/record/Memory.h"
#include "render/record/OptionValues.h"

namespace quillon::render {

std::string OptionSpec::longName() const
{
    // The first long name: "-n,--points" is "--points", "--colour-by,--color-by" "--colour-by".
    const size_t at = names.find("--");
    return names.substr(at, names.find(',', at) - at);
}

bool GivenOptions::given(std::string_view option) const
{
    if (const auto found = texts_.find(option); found != texts_.end())
        return !found->second.empty();
    const auto found = lists_.find(option);
    return found != lists_.end() && !found->second.empty();
}

const std::string& GivenOptions::text(std::string_view option) const
{
    static const std::string none;
    const auto found = texts_.find(option);
    return found == texts_.end() ? none : found->second;
}

const std::vector<std::string>& GivenOptions::list(std::string_view option) const
{
    static const std::vector<std::string> none;
    const auto found = lists_.find(option);
    return found == lists_.end() ? none : found->second;
}

TextValues::TextValues(const TextChunks& text)
{
    for (const auto& [key, value] : text)
        if (key.rfind(kPictureKeyPrefix, 0) == 0)
            values_[key.substr(std::string(kPictureKeyPrefix).size())] = value;
}

const std::string& TextValues::need(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        throw UsageError("the picture's text lacks quillon:" + key);
    return found->second;
}

uint64_t TextValues::whole(const std::string& key, double most) const
{
    const auto value = numberFrom(need(key));
    if (!value || *value < 0 || *value != std::floor(*value))
        throw UsageError("the picture's quillon:" + key + " is not a whole number");
    if (*value > most)
        throw UsageError("the picture's quillon:" + key + " " + need(key) + " is more than " + roundTripText(most));
    return static_cast<uint64_t>(*value);
}

double TextValues::number(const std::string& key) const
{
    const auto value = numberFrom(need(key));
    if (!value)
        throw UsageError("the picture's quillon:" + key + " \"" + need(key) + "\" is not a number");
    return *value;
}

void TextOut::add(const char* key, std::string value)
{
    more.emplace_back(std::string(kPictureKeyPrefix) + key, std::move(value));
}

namespace {

using Kind = OptionSpec::Kind;

bool density(const RenderSettings& s) { return s.request.style == Style::Density; }

void words(Words& out, std::initializer_list<std::string> more) { out.insert(out.end(), more); }

// The figure and its parameters, and the seed that either drew them or
// seeds the pass colours; the options that name a figure are the command
// line's own (--figure, --caption, --random, ...).
void figureFromText(RenderSettings& s, const TextValues& t)
{
    Request& r = s.request;
    const std::string& source = t.need("source");
    r.seed = static_cast<uint32_t>(t.whole("seed", 0xFFFFFF));
    const RenderFigure* figure = findFigure(t.need("figure"));
    if (!figure)
        throw UsageError("the picture's figure \"" + t.need("figure") + "\" is unknown");
    if (source == "random" || source == "slide") {
        r.choice = drawRandom(source == "slide" ? nullptr : figure, r.seed);
        if (r.choice.figure != figure)
            throw UsageError("the picture's seed does not give its figure");
    } else if (source == "parameters") {
        std::vector<std::string> settings;
        for (const RenderParameter& p : figure->parameters)
            if (t.has("param:" + p.label))
                settings.push_back(p.label + "=" + t.need("param:" + p.label));
        r.choice = chooseFigure(figure->name, settings);
    } else {
        throw UsageError("the picture's quillon:source \"" + source + "\" is unknown");
    }
}

void figureToText(const RenderSettings& s, TextOut& out)
{
    const FigureChoice& c = s.request.choice;
    out.facts.figure = c.figure->name;
    out.facts.source = c.randomSeed ? (c.pickedAsSlide ? "slide" : "random") : "parameters";
    out.facts.seed = c.randomSeed.value_or(s.request.seed);
    for (size_t k = 0; k < c.values.size(); ++k)
        out.facts.parameters.emplace_back(c.figure->parameters[k].label, c.values[k]);
}

void figureToWords(const RenderSettings& s, Words& out)
{
    const FigureChoice& c = s.request.choice;
    if (c.randomSeed) {
        words(out, {"--random", std::to_string(*c.randomSeed)});
        if (!c.pickedAsSlide)
            words(out, {"--figure", c.figure->name});
        return;
    }
    words(out, {"--figure", c.figure->name});
    for (size_t k = 0; k < c.values.size(); ++k)
        words(out, {"--param", c.figure->parameters[k].label + "=" + roundTripText(c.values[k])});
}

std::optional<Size> sizeOption(const std::string& text, const char* option)
{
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
    if (o.replayed && !given)
        return;
    std::optional<Size> frame = sizeOption(o.text("--frame"), "--frame");
    if (!frame && o.replayed)
        frame = Size{s.request.framing.frameWidth, s.request.framing.frameHeight};
    std::optional<double> scale;
    if (o.given("--scale")) {
        scale = numberFrom(o.text("--scale"));
        if (!scale)
            throw UsageError("--scale \"" + o.text("--scale") + "\" is not a number");
    }
    s.request.framing = framingFor(frame, scale, sizeOption(o.text("--size"), "--size"));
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
    checkFraming(s.request.framing);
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
    if (fit && viewGiven)
        throw UsageError("--fit frames the orbit itself; give it or --center and --zoom");
    if (fit) {
        r.fit = true;  // resolved once every setting is read (resolveFit)
        return;
    }
    if (!viewGiven)
        return;
    const FigurePlane plane = planeOf(r.choice, r.framing);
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
    if (!o.replayed || o.given("--style"))
        r.points = defaultPoints(s);
    if (o.given("--points") && o.given("--passes"))
        throw UsageError("--points and --passes both set the count; give one of them");
    if (o.given("--points")) {
        r.points = countOption(o.text("--points"), "--points");
        r.passes.reset();
    }
    if (o.given("--passes")) {
        const uint64_t passes = countOption(o.text("--passes"), "--passes");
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
    if (o.given("--seed"))
        r.seed = seedOption(o.text("--seed"), "--seed");
    // Drawn at random, the figure's colours follow from its own seed.
    if (r.choice.randomSeed && !o.replayed)
        r.seed = *r.choice.randomSeed;
}

void seedToWords(const RenderSettings& s, Words& out)
{
    if (!s.request.choice.randomSeed && s.request.seed != Request{}.seed)
        words(out, {"--seed", std::to_string(s.request.seed)});
}

void toneFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--tone"))
        return;
    const auto curve = toneCurveNamed(o.text("--tone"));
    if (!curve)
        throw SettingError("tone", "\"" + o.text("--tone") + "\" is none of log, eq and flame");
    s.look.tone = *curve;
}

void toneFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    const auto curve = toneCurveNamed(t.need("tone"));
    if (!curve)
        throw SettingError("tone", "\"" + t.need("tone") + "\" is none of log, eq and flame");
    s.look.tone = *curve;
}

void toneToText(const RenderSettings& s, TextOut& out)
{
    if (density(s))
        out.add("tone", toneCurveName(s.look.tone));
}

void toneToWords(const RenderSettings& s, Words& out)
{
    if (density(s) && s.look.tone != Look{}.tone)
        words(out, {"--tone", toneCurveName(s.look.tone)});
}

// The palette a command line takes without --palette: a colour by the
// orbit wants one of many hues; a direction, a round one.
std::string defaultPalette(OrbitColour colour)
{
    return colour == OrbitColour::None ? Look{}.palette.name() : colour == OrbitColour::Angle ? "twilight" : "viridis";
}

void paletteFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--palette"))
        s.look.palette = PaletteSetting::given(o.text("--palette"));
}

void paletteFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    std::string definition;
    if (t.has("palette-definition")) {
        definition = t.need("palette-definition");
        if (definition.empty())
            throw UsageError("the picture's quillon:palette-definition is empty");
    }
    s.look.palette = PaletteSetting::kept(t.need("palette"), definition);
}

void paletteToText(const RenderSettings& s, TextOut& out)
{
    if (!density(s))
        return;
    out.add("palette", s.look.palette.name());
    if (!s.look.palette.definition().empty())
        out.add("palette-definition", s.look.palette.definition());
}

void paletteToWords(const RenderSettings& s, Words& out)
{
    if (density(s) && s.look.palette.name() != defaultPalette(s.look.colour))
        words(out, {"--palette", s.look.palette.name()});
}

void refuseClassicLook(const RenderSettings& s, const GivenOptions& o)
{
    if (!density(s) && !o.replayed)
        throw UsageError("--colour-by and the tone's controls are for --style density");
}

void colourFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--colour-by"))
        return;
    refuseClassicLook(s, o);
    const auto colour = orbitColourNamed(o.text("--colour-by"));
    if (!colour)
        throw UsageError("--colour-by \"" + o.text("--colour-by") +
                         "\" is none of density, speed, angle, turn, map and age");
    if (*colour != s.look.colour)
        s.look.colourRange.reset();
    s.look.colour = *colour;
    if (!o.given("--palette") && *colour != OrbitColour::None)
        s.look.palette = PaletteSetting::given(defaultPalette(*colour));
}

void colourFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    if (t.has("colour-by")) {
        const auto colour = orbitColourNamed(t.need("colour-by"));
        if (!colour)
            throw UsageError("the picture's quillon:colour-by \"" + t.need("colour-by") + "\" is unknown");
        s.look.colour = *colour;
    }
    if (t.has("colour-range")) {
        const std::string& text = t.need("colour-range");
        const auto range = numberPair(text);
        if (!range || !(range->second > range->first))
            throw UsageError("the picture's quillon:colour-range \"" + text + "\" is not LOW,HIGH");
        s.look.colourRange = ColourRange{range->first, range->second};
    }
}

void colourToText(const RenderSettings& s, TextOut& out)
{
    if (!density(s))
        return;
    if (s.look.colour != OrbitColour::None)
        out.add("colour-by", orbitColourName(s.look.colour));
    if (s.look.colour == OrbitColour::Speed && s.look.colourRange)
        out.add("colour-range", pairText(s.look.colourRange->low, s.look.colourRange->high));
}

void colourToWords(const RenderSettings& s, Words& out)
{
    if (density(s) && s.look.colour != OrbitColour::None)
        words(out, {"--colour-by", orbitColourName(s.look.colour)});
}

void controlsFromOptions(RenderSettings& s, const GivenOptions& o)
{
    bool given = false;
    for (const ToneControlSpec& c : toneControlSpecs())
        given = given || o.given(std::string("--") + c.key);
    if (given)
        refuseClassicLook(s, o);
    // A tone given anew brings its own defaults.
    if (!o.replayed || o.given("--tone"))
        s.look.controls = ToneControls::defaultsFor(s.look.tone);
    for (const ToneControlSpec& c : toneControlSpecs()) {
        const std::string option = std::string("--") + c.key;
        if (!o.given(option))
            continue;
        const auto value = numberFrom(o.text(option));
        if (!value)
            throw UsageError(option + " \"" + o.text(option) + "\" is not a number");
        s.look.controls.*c.member = *value;
    }
}

void controlsFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    s.look.controls = ToneControls::defaultsFor(s.look.tone);
    for (const ToneControlSpec& c : toneControlSpecs())
        if (t.has(c.key))
            s.look.controls.*c.member = t.number(c.key);
}

void controlsToText(const RenderSettings& s, TextOut& out)
{
    // Told where they are not the tone's defaults.
    if (!density(s) || s.look.controls == ToneControls::defaultsFor(s.look.tone))
        return;
    for (const ToneControlSpec& c : toneControlSpecs())
        out.add(c.key, roundTripText(s.look.controls.*c.member));
}

void controlsToWords(const RenderSettings& s, Words& out)
{
    if (!density(s))
        return;
    const ToneControls defaults = ToneControls::defaultsFor(s.look.tone);
    for (const ToneControlSpec& c : toneControlSpecs())
        if (s.look.controls.*c.member != defaults.*c.member)
            words(out, {std::string("--") + c.key, roundTripText(s.look.controls.*c.member)});
}

void backgroundFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--background"))
        s.look.background = ColourSetting::of(o.text("--background"));
}

void backgroundFromText(RenderSettings& s, const TextValues& t)
{
    if (t.has("background"))
        s.look.background = ColourSetting::of(t.need("background"));
}

void backgroundToText(const RenderSettings& s, TextOut& out) { out.add("background", s.look.background.text()); }

void backgroundToWords(const RenderSettings& s, Words& out)
{
    if (!(s.look.background == ColourSetting()))
        words(out, {"--background", s.look.background.text()});
}

int wholeOption(const GivenOptions& o, const char* option) { return std::stoi(o.text(option)); }

void depthFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--depth"))
        s.look.depth = wholeOption(o, "--depth");
}

void depthFromText(RenderSettings& s, const TextValues& t)
{
    if (density(s))
        s.look.depth = static_cast<int>(t.whole("depth", 16));
}

void depthToText(const RenderSettings& s, TextOut& out)
{
    if (density(s))
        out.add("depth", std::to_string(s.look.depth));
}

void depthToWords(const RenderSettings& s, Words& out)
{
    if (density(s) && s.look.depth != Look{}.depth)
        words(out, {"--depth", std::to_string(s.look.depth)});
}

void supersamplingFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--aa"))
        s.request.supersampling = wholeOption(o, "--aa");
    if (!density(s) && (s.request.supersampling != 1 || s.look.depth != 8) && (o.given("--aa") || o.given("--depth")))
        throw UsageError("--aa and --depth are for --style density; a classic picture is 8-bit, a point a pixel");
}

void supersamplingFromText(RenderSettings& s, const TextValues& t)
{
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
    s.request.plan = t.has("plan") ? static_cast<int>(t.whole("plan", kGrowingPlan)) : kFixedPlan;
    if (s.request.plan < kFixedPlan)
        throw UsageError("the picture's quillon:plan " + t.need("plan") + " is unknown");
}

void planToText(const RenderSettings& s, TextOut& out)
{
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
    s.run.threads = given > 0 ? given : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<OptionSpec> controlOptions()
{
    std::vector<OptionSpec> options;
    for (const ToneControlSpec& c : toneControlSpecs())
        options.push_back({std::string("--") + c.key, c.value, c.help});
    return options;
}

std::vector<PictureRow> makePictureRows()
{
    return {
        {.name = "figure", .group = Group::Request, .textOrder = 1, .fromText = figureFromText,
         .toText = figureToText, .toWords = figureToWords},
        {.name = "framing",
         .group = Group::Request,
         .options = {{"--frame", "WxH", "the drawing area whose framing is used, WxH (default 1024x768)"},
                     {"-s,--scale", "K", "the frame times K is the picture's size (default 1)"},
                     {"--size", "WxH", "the picture's size WxH (alone: framed like a drawing area 1024 wide)"}},
         .textOrder = 4, .fromOptions = framingFromOptions, .fromText = framingFromText,
         .toText = framingToText, .toWords = framingToWords},
        {.name = "view",
         .group = Group::Request,
         .options = {{"--center", "X,Y", "the point of the figure at the picture's centre (default the frame's centre)"},
                     {"--zoom", "Z", "how far in: 1 is the frame's framing, 2 shows half as much each way"},
                     {"--fit", "", "frame the orbit itself, whole, at the picture's shape", Kind::Flag}},
         .textOrder = 60, .fromOptions = viewFromOptions, .fromText = viewFromText, .toText = viewToText,
         .toWords = viewToWords},
        {.name = "style",
         .group = Group::Request,
         .options = {{"--style", "classic|density", "classic (the window's picture) or density (hits per pixel)"}},
         .textOrder = 2, .fromOptions = styleFromOptions, .fromText = styleFromText, .toText = styleToText,
         .toWords = styleToWords},
        {.name = "points",
         .group = Group::Request,
         .options = {{"-n,--points", "N", "points to draw (classic 2e7, density 1e8 when not given)"},
                     {"--passes", "N", "passes to draw instead of --points"}},
         .textOrder = 3, .fromOptions = countFromOptions, .fromText = countFromText, .toText = countToText,
         .toWords = countToWords},
        {.name = "seed",
         .group = Group::Request,
         .options = {{"--seed", "SEED", "seed of the pass colours and orbits when parameters are given (default 1)"}},
         .fromOptions = seedFromOptions, .toWords = seedToWords},
        {.name = "tone",
         .group = Group::Look,
         .options = {{"--tone", "log|eq|flame", "density tone curve: log, eq (histogram-equalised) or flame; default log"}},
         .textOrder = 20, .fromOptions = toneFromOptions, .fromText = toneFromText, .toText = toneToText,
         .toWords = toneToWords},
        {.name = "palette",
         .group = Group::Look,
         .options = {{"--palette", "NAME|FILE",
                      "density palette (--palettes lists them) or a gradient file; default ember, viridis when "
                      "coloured by the orbit, twilight by angle"}},
         .textOrder = 21, .fromOptions = paletteFromOptions, .fromText = paletteFromText, .toText = paletteToText,
         .toWords = paletteToWords},
        {.name = "colour",
         .group = Group::Look,
         .options = {{"--colour-by,--color-by", "MODE",
                      "what a density picture's colour follows: density, speed, angle, turn, map or age; default "
                      "density"}},
         .textOrder = 26, .fromOptions = colourFromOptions, .fromText = colourFromText, .toText = colourToText,
         .toWords = colourToWords},
        {.name = "controls",
         .group = Group::Look,
         .options = controlOptions(),
         .textOrder = 25, .fromOptions = controlsFromOptions, .fromText = controlsFromText,
         .toText = controlsToText, .toWords = controlsToWords},
        {.name = "background",
         .group = Group::Look,
         .options = {{"--background", "COLOUR", "background colour, #rrggbb or a name; default black"}},
         .textOrder = 40, .fromOptions = backgroundFromOptions, .fromText = backgroundFromText,
         .toText = backgroundToText, .toWords = backgroundToWords},
        {.name = "depth",
         .group = Group::Look,
         .options = {{"--depth", "8|16", "density picture's bits per channel: 8 or 16; default 8", Kind::Whole}},
         .textOrder = 22, .fromOptions = depthFromOptions, .fromText = depthFromText, .toText = depthToText,
         .toWords = depthToWords},
        {.name = "supersampling",
         .group = Group::Request,
         .options = {{"--aa", "N", "density supersampling: 1 to 4 samples a side; default 1", Kind::Whole}},
         .textOrder = 23, .fromOptions = supersamplingFromOptions, .fromText = supersamplingFromText,
         .toText = supersamplingToText, .toWords = supersamplingToWords},
        {.name = "plan", .group = Group::Request, .textOrder = 24, .fromText = planFromText, .toText = planToText},
        {.name = "counts-file", .group = Group::Request, .textOrder = 70, .fromText = countsFileFromText,
         .toText = countsFileToText},
        {.name = "memory",
         .group = Group::Run,
         .options = {{"--memory", "LIMIT",
                      "the memory a render may take, e.g. 2G or 512M; a larger density picture is made in bands of "
                      "rows (default: three quarters of the machine's, " +
                          std::to_string(defaultMemoryLimit() >> 20) + "M here)"}},
         .fromOptions = memoryFromOptions},
        {.name = "threads",
         .group = Group::Run,
         .options = {{"-j,--threads", "N",
                      "threads for density and searches (default: all cores; never changes the result)",
                      Kind::Whole}},
         .fromOptions = threadsFromOptions},
    };
}

// --- the video's rows ---

double videoNumber(const GivenOptions& o, const char* option)
{
    const auto value = numberFrom(o.text(option));
    if (!value)
        throw UsageError(std::string(option) + " \"" + o.text(option) + "\" is not a number");
    return *value;
}

double videoNumber(const TextValues& t, const char* key)
{
    const auto value = numberFrom(t.has(key) ? t.need(key) : "");
    if (!value)
        throw UsageError(std::string("the video's quillon:") + key + " is not a number");
    return *value;
}

void timingFromOptions(VideoSettings& v, const GivenOptions& o)
{
    if (o.given("--seconds"))
        v.seconds = videoNumber(o, "--seconds");
    if (o.given("--fps"))
        v.fps = videoNumber(o, "--fps");
}

void timingFromText(VideoSettings& v, const TextValues& t)
{
    v.seconds = videoNumber(t, "seconds");
    v.fps = videoNumber(t, "fps");
}

void timingToText(const VideoSettings& v, TextOut& out)
{
    out.add("seconds", roundTripText(v.seconds));
    out.add("fps", roundTripText(v.fps));
}

void timingToWords(const VideoSettings& v, Words& out)
{
    if (v.seconds != VideoSettings{}.seconds)
        words(out, {"--seconds", roundTripText(v.seconds)});
    if (v.fps != VideoSettings{}.fps)
        words(out, {"--fps", roundTripText(v.fps)});
}

void titleFromOptions(VideoSettings& v, const GivenOptions& o)
{
    if (o.given("--title") && o.given("--no-title"))
        throw UsageError("give one of --title and --no-title");
    if (o.given("--title") || o.given("--no-title"))
        v.title = o.given("--title");
}

void titleFromText(VideoSettings& v, const TextValues& t) { v.title = t.has("title") && t.need("title") == "yes"; }

void titleToText(const VideoSettings& v, TextOut& out) { out.add("title", v.title ? "yes" : "no"); }

void titleToWords(const VideoSettings& v, Words& out)
{
    if (v.title)
        words(out, {"--title"});
}

void motionFromOptions(VideoSettings& v, const GivenOptions& o)
{
    Motion& m = v.motion;
    if (o.given("--zoom-to") || o.given("--morph")) {
        // A motion given anew takes the place of a replayed one.
        m = Motion{};
        if (o.given("--zoom-to"))
            m.zoomTo = zoomToFrom(o.text("--zoom-to"));
        for (const std::string& morph : o.list("--morph"))
            m.morphs.push_back(morphFrom(morph));
    }
    if (o.given("--ease"))
        m.ease = true;
    if (o.given("--fit")) {
        if (o.given("--zoom-to"))
            throw UsageError("--zoom-to flies from one view to another; --fit frames the orbit itself: give one");
        m.fitFrames = !m.morphs.empty();
    }
    if (m.ease && !m.moving())
        throw UsageError("--ease is for a video that moves: give --zoom-to or --morph");
}

void motionToWords(const VideoSettings& v, Words& out)
{
    const Motion& m = v.motion;
    if (m.zoomTo)
        words(out, {"--zoom-to", zoomToText(*m.zoomTo)});
    for (const Morph& morph : m.morphs)
        words(out, {"--morph", morphText(morph)});
    if (m.ease)
        words(out, {"--ease"});
    // Frames fitted one by one are asked for by --fit with a morph.
    if (m.fitFrames)
        words(out, {"--fit"});
}

std::vector<VideoRow> makeVideoRows()
{
    return {
        {.name = "timing",
         .group = Group::Video,
         .options = {{"--seconds", "S", "the video's length (default 20)"},
                     {"--fps", "F", "the video's frames a second (default 30)"}},
         .textOrder = 1, .fromOptions = timingFromOptions, .fromText = timingFromText, .toText = timingToText,
         .toWords = timingToWords},
        {.name = "title",
         .group = Group::Video,
         .options = {{"--title", "", "the caption burnt in at the bottom of the video", Kind::Flag},
                     {"--no-title", "", "no caption in a replayed video that had one", Kind::Flag}},
         .textOrder = 2, .fromOptions = titleFromOptions, .fromText = titleFromText, .toText = titleToText,
         .toWords = titleToWords},
        {.name = "motion",
         .group = Group::Video,
         .options = {{"--zoom-to", "X,Y,ZOOM",
                      "a video that flies from the picture's view to this one, zooming at a steady rate"},
                     {"--morph", "LABEL=FROM:TO",
                      "a video whose parameter slides from FROM to TO, each frame a whole picture (repeat for "
                      "several)",
                      Kind::List},
                     {"--ease", "", "a moving video starts and ends gently", Kind::Flag}},
         .fromOptions = motionFromOptions, .toWords = motionToWords},
    };
}

}  // namespace

std::span<const PictureRow> pictureRows()
{
    static const std::vector<PictureRow> rows = makePictureRows();
    return rows;
}

std::span<const VideoRow> videoRows()
{
    static const std::vector<VideoRow> rows = makeVideoRows();
    return rows;
}

}  // namespace quillon::render
