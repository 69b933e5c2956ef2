/*
 * Builds the typed palette and colour values that settings hold, fills in what settings leave to
 * be found from the figure's own orbit (the camera's pivot, a fitted view, a colour range), and
 * checks the whole before anything is drawn. A default PaletteSetting shares one ember palette.
 * given() reads a built-in or a file now, and kept() remakes a palette from what a picture stored.
 * resolveSettings runs camera, fit and colour range in that order, and checkSettings throws at the
 * first rule broken.
 */
#include "render/record/Settings.h"

#include <filesystem>

#include "render/image/UsageError.h"
#include "render/kinds/OrbitColouring.h"
#include "render/record/Memory.h"

namespace quillon::render {

// The built-in is looked up and copied on the first default made, and every later default shares
// that copy; the definition stays empty, as a built-in's does.
PaletteSetting::PaletteSetting() : name_("ember")
{
    // Every look starts from it: one for them all.
    static const std::shared_ptr<const Palette> ember = std::make_shared<Palette>(*Palette::named("ember"));
    palette_ = ember;
}

// A built-in's name wins over a file of the same name. A built-in keeps an empty definition, so
// kept() later finds it again by name alone.
PaletteSetting PaletteSetting::given(const std::string& nameOrFile)
{
    PaletteSetting setting;
    setting.name_ = nameOrFile;
    if (auto builtIn = Palette::named(nameOrFile)) {
        setting.palette_ = std::make_shared<Palette>(std::move(*builtIn));
        return setting;
    }
    // A palette file is read now, once: the picture keeps its definition, and
    // draws from it as a replay without the file does.
    const auto file = Palette::byNameOrFile(nameOrFile);
    if (!file)
        throw SettingError("palette", "\"" + nameOrFile + "\" is unknown");
    return kept(nameOrFile, file->definition());
}

// The palette is named by the stem of the given name, so "looks/warm.pal" gives "warm". A
// PaletteError from the definition is thrown on as a SettingError.
PaletteSetting PaletteSetting::kept(const std::string& name, const std::string& definition)
{
    PaletteSetting setting;
    setting.name_ = name;
    setting.definition_ = definition;
    if (definition.empty()) {
        auto builtIn = Palette::named(name);
        if (!builtIn)
            throw SettingError("palette", "\"" + name + "\" is unknown");
        setting.palette_ = std::make_shared<Palette>(std::move(*builtIn));
        return setting;
    }
    try {
        setting.palette_ = std::make_shared<Palette>(Palette::fromDefinition(
            definition, std::filesystem::path(name).stem().string(), "of \"" + name + "\""));
    } catch (const PaletteError& e) {
        // "of \"FILE\" segment N: what", told as the definition's.
        throw SettingError("palette-definition", e.what());
    }
    return setting;
}

ColourSetting::ColourSetting() : text_("#000000") {}

// The text is kept as written, and equality compares only it, so "white" and "#ffffff" are unequal
// settings.
ColourSetting ColourSetting::of(const std::string& text)
{
    const auto colour = parseColour(text);
    if (!colour)
        throw SettingError("background", "\"" + text + "\" is not a colour (#rrggbb or a name)");
    ColourSetting setting;
    setting.text_ = text;
    setting.rgb_ = *colour;
    return setting;
}

std::string versionText() { return programVersion(); }

uint64_t pointsOfPasses(const FigureChoice& choice, uint64_t passes)
{
    return choice.figure->kindOf().pointsOfPasses(passes);
}

// fit is cleared first, so a second call returns at once and leaves the view it made. Without a
// camera the flat framing points of orbit 0's length are fitted. With a camera each depth point is
// projected to (u, v) and fitted, and its nearness is dropped.
void resolveFit(RenderSettings& s)
{
    Request& r = s.request;
    if (!r.fit)
        return;
    r.fit = false;
    const FigureKind& kind = r.choice.figure->kindOf();
    const uint64_t length = orbitLength(r.plan, 0, r.points), orbits = orbitCount(r.plan, r.points);
    if (!r.camera) {
        r.view = fitView(kind.framingPoints(r.choice, r.seed, length, orbits), planeOf(r.choice, r.framing), r.framing);
        return;
    }
    // The figure as the camera turns it.
    resolveCamera(s);
    const Projection projection = projectionOf(*r.camera);
    std::vector<std::pair<double, double>> seen;
    for (const DepthPoint& p : kind.depthPoints(r.choice, r.seed, length, orbits)) {
        double u, v, nearness;
        projection.project(p[0], p[1], p[2], u, v, nearness);
        seen.emplace_back(u, v);
    }
    r.view = fitView(seen, planeOf(r.choice, r.framing), r.framing);
}

// Returns a copy with its pivot resolved from orbit 0's length and the orbit count, or nothing
// when there is no camera.
std::optional<Camera> resolvedCamera(const RenderSettings& s)
{
    const Request& r = s.request;
    if (!r.camera)
        return std::nullopt;
    Camera camera = *r.camera;
    resolvePivot(camera, r.choice, r.seed, orbitLength(r.plan, 0, r.points), orbitCount(r.plan, r.points));
    return camera;
}

void resolveCamera(RenderSettings& s) { s.request.camera = resolvedCamera(s); }

// Only a density picture without a given range gets one. Speed always gets a range, and turn gets
// one only when turnInRange is set. Every other colour is left with none.
void resolveColourRange(RenderSettings& s)
{
    const Request& r = s.request;
    if (r.style != Style::Density || s.look.colourRange)
        return;
    if (s.look.colour == OrbitColour::Speed)
        s.look.colourRange =
            speedRange(r.choice, r.seed, orbitLength(r.plan, 0, r.points), planeOf(r.choice, r.framing));
    else if (s.look.colour == OrbitColour::Turn && s.look.turnInRange)
        s.look.colourRange =
            turnRange(r.choice, r.seed, orbitLength(r.plan, 0, r.points), planeOf(r.choice, r.framing));
}

// The camera comes first, so that the fit projects through a resolved pivot.
void resolveSettings(RenderSettings& s)
{
    resolveCamera(s);
    resolveFit(s);
    resolveColourRange(s);
}

// Each rule throws on its own. For example, depth 12 gives "12 is neither 8 nor 16", and
// supersampling 5 gives "5 is outside 1 to 4". Threads must lie in 1 to 1024, and a classic
// picture may be at most kMaxSide on either side.
void checkSettings(const RenderSettings& s)
{
    const Request& r = s.request;
    s.look.controls.check();
    checkColourFor(r.choice, s.look.colour);
    if (r.style == Style::Classic)
        if (const auto why = r.choice.figure->cannot(Ability::Classic))
            throw SettingError("style", *why);
    if (s.look.depth != 8 && s.look.depth != 16)
        throw SettingError("depth", std::to_string(s.look.depth) + " is neither 8 nor 16");
    if (r.supersampling < 1 || r.supersampling > 4)
        throw SettingError("supersampling", std::to_string(r.supersampling) + " is outside 1 to 4");
    if (s.run.threads < 1 || s.run.threads > 1024)
        throw SettingError("threads", std::to_string(s.run.threads) + " is outside 1 to 1024");
    if (r.style == Style::Classic && (r.framing.width > kMaxSide || r.framing.height > kMaxSide))
        throw SettingError("size", sizeText(r.framing.width, r.framing.height) + " is larger than " +
                                       std::to_string(kMaxSide) + " pixels on a side, the most a classic picture "
                                       "(drawn whole) may be; a density picture may be larger");
    // Any of camera, depth cue, solid or stereo needs a figure able to show depth, the density
    // style, and a camera, checked in that order.
    if (r.camera || s.look.depthCue != DepthCue::None || s.look.solid || r.stereo != Stereo::None) {
        if (const auto why = r.choice.figure->cannot(Ability::Depth))
            throw SettingError("camera", *why);
        if (r.style == Style::Classic)
            throw SettingError("camera", "is for --style density: the window draws its figures flat");
        if (!r.camera)
            throw SettingError("camera", "is what the depth looks and stereo see through: give --camera (0,0 sees "
                                         "the figure as it is drawn)");
        checkCamera(*r.camera, "--camera");
        // A depth cue of colour and any --colour-by both take the palette, so only one may be
        // given.
        if (s.look.depthCue == DepthCue::Colour && s.look.colour != OrbitColour::None)
            throw SettingError("depth-cue", "colour takes the palette by depth, and so does --colour-by " +
                                                std::string(orbitColourName(s.look.colour)) + ": give one of them");
        // A band of rows has no neighbours to shade by, and no second eye.
        if ((s.look.depthCue != DepthCue::None || s.look.solid || r.stereo != Stereo::None) && r.style == Style::Density &&
            !fitsWhole(s))
            throw SettingError("memory", "the depth looks and stereo pictures are made whole, and " +
                                             sizeText(r.framing.width, r.framing.height) +
                                             " does not fit the memory allowed (--memory)");
    }
    // Memory is checked last, once every value it depends on has passed.
    checkMemory(s);
}

}  // namespace quillon::render
