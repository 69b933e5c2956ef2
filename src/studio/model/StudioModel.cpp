/*
 * Keeps the studio's whole state in one RenderSettings and changes it only through setters, each
 * returning a Change that tells the preview to do nothing, colour the counts again (Retone) or
 * count again (Recount). Edits to what is drawn (the figure, its values or the seed) call
 * newOrbit, which either flattens a figure that cannot be seen in depth or clears the camera's
 * pivot so it is found again. Most request edits also drop the colour range. A figure's suggested
 * options are applied by takeLookOf, colour before palette and tone. The free functions at the end
 * work on settings passed in: finding a pivot from kPivotPoints points, telling which depth grids
 * the counts need, and resolving camera and colour range before a file is made.
 */
#include "studio/model/StudioModel.h"

#include <algorithm>
#include <cmath>

#include "render/image/UsageError.h"
#include "render/kinds/OrbitColouring.h"
#include "render/record/OptionValues.h"
#include "render/record/SettingsText.h"

namespace quillon::studio {

using namespace render;

// Starts as a density picture at the preview's point budget with the log tone's default controls.
// Going through setFigure means the first figure brings its own look and suggestions, as any later
// choice does.
StudioModel::StudioModel()
{
    settings_.request.style = Style::Density;
    settings_.request.points = kPreviewPoints;
    settings_.look.controls = ToneControls::defaultsFor(ToneCurve::Log);
    setFigure(findFigure("Henon"));
}

Place StudioModel::place() const
{
    return {settings_.request.choice.figure, settings_.request.choice.values, settings_.request.seed, settings_.request.view};
}

// Two flags differ on purpose. Dropping a view counts as a change, but it does not make a new
// orbit. Example: the figure already shown at its defaults with a view set gives changed true
// (Recount) and newOrbits false, so the camera keeps its pivot. The same figure with no view gives
// Change::None, though its look is still taken again.
Change StudioModel::setFigure(const RenderFigure* figure)
{
    if (!figure)
        return Change::None;
    // An empty list of given values yields the figure's default values, the same choice
    // setDefaults makes.
    FigureChoice choice = chooseFigure(*figure, {});
    const bool changed = figure != settings_.request.choice.figure || choice.values != settings_.request.choice.values ||
                         settings_.request.view.has_value();
    const bool newOrbits = figure != settings_.request.choice.figure || choice.values != settings_.request.choice.values;
    settings_.request.choice = std::move(choice);
    settings_.request.view.reset();
    settings_.look.colourRange.reset();
    if (newOrbits)
        newOrbit();
    takeLookOf(*figure);
    return recountIf(changed);
}

// Parameters are matched by nameKey of their labels. For each new parameter every old one is
// tried, so a later old match overwrites an earlier one. Example: old (a, b) = (1.4, 0.3) and new
// (b, c) gives b = 0.3 and c at its default. The figure always differs here, so the result is
// always Recount with a new orbit. The view is left as it was.
Change StudioModel::setFigureKeepingValues(const RenderFigure* figure)
{
    if (!figure || figure == settings_.request.choice.figure)
        return Change::None;
    // The old figure and a copy of its values are taken before the choice is replaced at the
    // assignment below, which moves over them.
    const RenderFigure& before = *settings_.request.choice.figure;
    const std::vector<double> values = settings_.request.choice.values;
    FigureChoice choice = chooseFigure(*figure, {});
    for (size_t k = 0; k < figure->parameters.size(); ++k)
        for (size_t n = 0; n < before.parameters.size() && n < values.size(); ++n)
            if (nameKey(before.parameters[n].label) == nameKey(figure->parameters[k].label))
                choice.values[k] = values[n];
    settings_.request.choice = std::move(choice);
    settings_.look.colourRange.reset();
    newOrbit();
    // The look stays as the user left it; only what the figure cannot take goes.
    if (figure->cannot(Ability::Classic))
        settings_.request.style = Style::Density;
    try {
        checkColourFor(settings_.request.choice, settings_.look.colour);
    } catch (const UsageError&) {
        settings_.look.colour = OrbitColour::None;
    }
    return Change::Recount;
}

// Runs two passes over the suggestions. setColour may swap the palette to the new colour's own,
// and the second pass then lets a palette named in the file override that.
void StudioModel::takeLookOf(const RenderFigure& figure)
{
    if (figure.cannot(Ability::Classic))
        settings_.request.style = Style::Density;
    // What a typed figure's file suggests, as quillon-render takes it where
    // no option says otherwise; a suggestion the studio cannot take is passed by.
    // The colour first: a new colour brings its own palette, and the palette
    // the file names is the one it is shown in.
    const auto suggested = figure.kindOf().suggestedOptions();
    for (const auto& [option, value] : suggested)
        if (option == "--colour-by")
            if (const auto colour = orbitColourNamed(value)) {
                // setColour throws UsageError for a colour this figure or the current depth cue
                // cannot take. Here that suggestion is simply skipped.
                try {
                    setColour(*colour);
                } catch (const UsageError&) {
                }
            }
    for (const auto& [option, value] : suggested) {
        if (option == "--palette")
            setPalette(value);
        else if (option == "--tone")
            setTone(value);
    }
    // A figure that cannot be coloured so (the diagram has no directions) is shown by density.
    try {
        // This is checked again because the colour kept from the previous figure may not suit this
        // one, even when no suggestion touched it.
        checkColourFor(settings_.request.choice, settings_.look.colour);
    } catch (const UsageError&) {
        settings_.look.colour = OrbitColour::None;
    }
}

// An out-of-range index or an unchanged value gives None. Any other edit turns a drawn choice into
// given values, because randomSeed is reset.
Change StudioModel::setValue(size_t parameter, double value)
{
    auto& values = settings_.request.choice.values;
    if (parameter >= values.size() || values[parameter] == value)
        return Change::None;
    // A single-precision parameter is rounded to float before it is stored, so the stored value is
    // the one a float parameter really holds; for example, 0.1 is stored as 0.100000001490116.
    if (settings_.request.choice.figure->parameters[parameter].single)
        value = static_cast<float>(value);
    values[parameter] = value;
    settings_.request.choice.randomSeed.reset();
    settings_.look.colourRange.reset();
    newOrbit();
    return Change::Recount;
}

Change StudioModel::setSeed(uint32_t seed)
{
    const bool changed = settings_.request.seed != seed;
    settings_.request.seed = seed;
    settings_.look.colourRange.reset();
    if (changed)
        newOrbit();
    return recountIf(changed);
}

// Comparing values before and after makes a figure already at its defaults cost nothing.
Change StudioModel::setDefaults()
{
    const std::vector<double> before = settings_.request.choice.values;
    settings_.request.choice = chooseFigure(*settings_.request.choice.figure, {});
    settings_.look.colourRange.reset();
    if (before != settings_.request.choice.values)
        newOrbit();
    return recountIf(before != settings_.request.choice.values);
}

// Only the values decide whether to count again. A draw that lands on the values already shown
// gives None.
Change StudioModel::setRandom(uint32_t drawSeed)
{
    // The values drawn are kept as given values: a picture of them then says
    // its parameters, and the seed stays the one the studio shows.
    FigureChoice drawn = drawRandom(settings_.request.choice.figure, drawSeed);
    drawn.randomSeed.reset();
    drawn.pickedAsSlide = false;
    const bool changed = drawn.values != settings_.request.choice.values;
    settings_.request.choice = std::move(drawn);
    settings_.look.colourRange.reset();
    if (changed)
        newOrbit();
    return recountIf(changed);
}

// A view never changes the orbit, so the camera's pivot survives any pan or zoom. nullopt means
// the window's own framing.
Change StudioModel::setView(const std::optional<View>& view)
{
    const bool changed = view != settings_.request.view;
    settings_.request.view = view;
    settings_.look.colourRange.reset();
    return recountIf(changed);
}

// A place is refused when it has no figure or when its value count does not match the figure's
// parameters. The choice is rebuilt from the figure and values alone, so any other FigureChoice
// fields return to their defaults. The view is left out of newOrbits, so a place differing only in
// view keeps the pivot.
Change StudioModel::setPlace(const Place& place)
{
    if (!place.figure || place.values.size() != place.figure->parameters.size())
        return Change::None;
    if (place == this->place())
        return Change::None;
    const Place before = this->place();
    const bool newOrbits = place.figure != before.figure || place.values != before.values || place.seed != before.seed;
    settings_.request.choice = FigureChoice{.figure = place.figure, .values = place.values};
    settings_.request.seed = place.seed;
    settings_.request.view = place.view;
    settings_.look.colourRange.reset();
    if (newOrbits)
        newOrbit();
    return Change::Recount;
}

// Copies the request and look fields one by one. Fields not named here, such as framing, points
// and stereo, keep the studio's own values. Example: a picture with randomSeed 7 and seed 1
// arrives with studio seed 7. takeLookOf is not called, so the picture's own look is not
// overridden by the figure's suggestions. The result is always Recount.
Change StudioModel::setPicture(const RenderSettings& picture)
{
    const RenderSettings before = settings_;
    settings_.request.choice = picture.request.choice;
    // A drawn choice keeps the values it drew; the studio shows them as given.
    settings_.request.seed = picture.request.choice.randomSeed.value_or(picture.request.seed);
    settings_.request.choice.randomSeed.reset();
    settings_.request.choice.pickedAsSlide = false;
    settings_.request.view = picture.request.view;
    settings_.request.style = picture.request.style;
    settings_.look.tone = picture.look.tone;
    settings_.look.controls = picture.look.controls;
    settings_.look.palette = picture.look.palette;
    settings_.look.background = picture.look.background;
    settings_.look.colour = picture.look.colour;
    settings_.look.colourRange.reset();
    // An older picture's turns are shown as it was made.
    settings_.look.turnInRange = picture.look.turnInRange;
    // A figure seen in depth comes turned as it was, about the middle it was
    // turned about; the studio shows no stereo pairs.
    settings_.request.camera = picture.request.camera;
    settings_.look.depthCue = picture.look.depthCue;
    settings_.look.solid = picture.look.solid;
    settings_.look.light = picture.look.light;
    if (figure().cannot(Ability::Depth))
        goFlat();
    return Change::Recount;
}

// Turning classic always calls goFlat. Because setCamera forces density, a figure that has a
// camera is density-styled, so that switch is itself a change.
Change StudioModel::setStyle(Style style)
{
    // A figure drawn as a density picture only stays one.
    if (style == Style::Classic && figure().cannot(Ability::Classic))
        return Change::None;
    const bool changed = settings_.request.style != style;
    settings_.request.style = style;
    // The window draws its figures flat.
    if (style == Style::Classic)
        goFlat();
    return recountIf(changed);
}

// The controls of the tone being left are saved under it before switching. Example: tweak log,
// switch to another tone, come back, and log's tweaks return. An unknown name or the current tone
// gives None.
Change StudioModel::setTone(const std::string& tone)
{
    const auto curve = toneCurveNamed(tone);
    if (!curve || *curve == settings_.look.tone)
        return Change::None;
    toneTweaks_[settings_.look.tone] = settings_.look.controls;
    settings_.look.tone = *curve;
    const auto kept = toneTweaks_.find(*curve);
    settings_.look.controls = kept != toneTweaks_.end() ? kept->second : ToneControls::defaultsFor(*curve);
    return Change::Retone;
}

Change StudioModel::setControls(const ToneControls& controls)
{
    const bool changed = !(controls == settings_.look.controls);
    settings_.look.controls = controls;
    return retoneIf(changed);
}

// A name equal to the current palette, or one that Palette::named does not know, is refused.
Change StudioModel::setPalette(const std::string& palette)
{
    if (palette == settings_.look.palette.name() || !Palette::named(palette))
        return Change::None;
    settings_.look.palette = PaletteSetting::given(palette);
    return Change::Retone;
}

// The background must parse as a colour; text equal to the current one costs nothing.
Change StudioModel::setBackground(const std::string& background)
{
    if (background == settings_.look.background.text() || !parseColour(background))
        return Change::None;
    settings_.look.background = ColourSetting::of(background);
    return Change::Retone;
}

// Both checks throw before anything is changed, so a refused colour leaves the model as it was.
// ownPalette maps None to the default Look's palette, Angle to kAnglePalette and any other colour
// to kValuePalette. Example: viridis while colouring by speed, then switching to angle, becomes
// twilight. A non-cyclic palette the user chose becomes twilight too under angle.
Change StudioModel::setColour(OrbitColour colour)
{
    if (colour == settings_.look.colour)
        return Change::None;
    checkColourFor(settings_.request.choice, colour);
    if (colour != OrbitColour::None && settings_.look.depthCue == DepthCue::Colour)
        throw UsageError("the colour by depth takes the palette; colour by " + std::string(orbitColourName(colour)) +
                         " takes it too: set the depth cue to none or fog first");
    // A palette the user left as the colour's own follows the new colour, as
    // on the command line: a dark end suits density, not a value that spans it.
    const auto ownPalette = [](OrbitColour c) {
        return c == OrbitColour::None ? Look{}.palette.name() : c == OrbitColour::Angle ? kAnglePalette : kValuePalette;
    };
    if (settings_.look.palette.name() == ownPalette(settings_.look.colour))
        settings_.look.palette = PaletteSetting::given(ownPalette(colour));
    if (colour == OrbitColour::Angle && !settings_.look.palette.palette().cyclic())
        settings_.look.palette = PaletteSetting::given(kAnglePalette);
    settings_.look.colour = colour;
    settings_.look.colourRange.reset();
    settings_.look.turnInRange = true;
    return Change::Recount;
}

// Called after any change to figure, values or seed. It needs the new choice already in place,
// because figure() reads it.
void StudioModel::newOrbit()
{
    if (figure().cannot(Ability::Depth))
        goFlat();
    else if (settings_.request.camera)
        settings_.request.camera->pivot.reset();
}

// Clears all four depth pieces together. setDepthCue and setSolid refuse their looks without a
// camera, so a flat figure never keeps one.
void StudioModel::goFlat()
{
    settings_.request.camera.reset();
    settings_.request.stereo = Stereo::None;
    settings_.look.depthCue = DepthCue::None;
    settings_.look.solid = false;
}

bool StudioModel::canTurn() const { return figure().can(Ability::Depth); }

// No camera means flat, which is a Recount only if a camera was there. A new camera is validated
// by checkCamera before any state changes. It inherits the current pivot, so angle edits never
// lose the middle. The equality test includes the style, so a classic picture given an identical
// camera is still switched to density.
Change StudioModel::setCamera(const std::optional<Camera>& camera)
{
    if (!camera) {
        const bool changed = settings_.request.camera.has_value();
        goFlat();
        return recountIf(changed);
    }
    if (!canTurn())
        return Change::None;
    checkCamera(*camera, "camera");
    Camera turned = *camera;
    // The middle is the figure's, whatever camera looks at it.
    turned.pivot = settings_.request.camera ? settings_.request.camera->pivot : std::nullopt;
    if (turned == settings_.request.camera && settings_.request.style == Style::Density)
        return Change::None;
    settings_.request.camera = turned;
    settings_.request.style = Style::Density;
    return Change::Recount;
}

// Example: yaw 170 plus 20 gives remainder(190, 360) = −170, and pitch 80 plus 20 stops at 90.
// Without a camera, the turn starts from a default Camera.
Change StudioModel::turnBy(double yaw, double pitch)
{
    if (!canTurn() || (yaw == 0 && pitch == 0))
        return Change::None;
    Camera camera = settings_.request.camera.value_or(Camera{});
    // Yaw goes round; pitch stops at straight up and straight down, where a
    // drag past the pole would turn the figure over.
    camera.yaw = std::remainder(camera.yaw + yaw, 360.0);
    camera.pitch = std::clamp(camera.pitch + pitch, -90.0, 90.0);
    return setCamera(camera);
}

void StudioModel::findPivot() { findPivotOf(settings_); }

// A pivot found in the background is taken only if the camera still has none and the figure,
// values and seed are unchanged. The view is ignored since it does not move the middle; a pivot
// found for a stale place is dropped.
void StudioModel::takePivot(const Place& foundFor, const Pivot& pivot)
{
    const Place now = place();
    if (settings_.request.camera && !settings_.request.camera->pivot && foundFor.figure == now.figure &&
        foundFor.values == now.values && foundFor.seed == now.seed)
        settings_.request.camera->pivot = pivot;
}

// Setting the cue to None is always allowed; other cues need a camera. Colour by depth conflicts
// with any colour but None, and throws before changing anything.
Change StudioModel::setDepthCue(DepthCue cue)
{
    if (cue == settings_.look.depthCue || (cue != DepthCue::None && !settings_.request.camera))
        return Change::None;
    if (cue == DepthCue::Colour && settings_.look.colour != OrbitColour::None)
        throw UsageError(std::string("the colour by depth takes the palette; colour by ") +
                         orbitColourName(settings_.look.colour) + " takes it too: colour by density first");
    settings_.look.depthCue = cue;
    return Change::Retone;
}

Change StudioModel::setSolid(bool solid)
{
    if (solid == settings_.look.solid || (solid && !settings_.request.camera))
        return Change::None;
    settings_.look.solid = solid;
    return Change::Retone;
}

// Non-finite light angles are refused, like an unchanged light.
Change StudioModel::setLight(const LightDirection& light)
{
    if (light == settings_.look.light || !std::isfinite(light.yaw) || !std::isfinite(light.pitch))
        return Change::None;
    settings_.look.light = light;
    return Change::Retone;
}

// An explicit view wins; otherwise the window's view of the choice's plane at this framing.
View StudioModel::viewAt(const Framing& framing) const
{
    if (settings_.request.view)
        return *settings_.request.view;
    return windowView(planeOf(settings_.request.choice, framing), framing);
}

// Works on a copy, leaving the model untouched. Supersampling applies only to density pictures;
// classic ones always get 1.
RenderSettings StudioModel::pictureSettings(const Framing& framing, uint64_t points, int supersampling) const
{
    RenderSettings s = settings_;
    s.request.framing = framing;
    s.request.scale = 1;
    s.request.points = points;
    s.request.passes.reset();
    s.request.supersampling = s.request.style == Style::Density ? supersampling : 1;
    if (s.request.style == Style::Classic)
        s.look.depth = 8;
    return s;
}

// Returns early without a camera or when a pivot is already there. The camera is resolved on a
// copy counting only kPivotPoints, and only the pivot is taken back.
void findPivotOf(RenderSettings& settings)
{
    if (!settings.request.camera || settings.request.camera->pivot)
        return;
    RenderSettings few = settings;
    few.request.points = kPivotPoints;
    resolveCamera(few);
    settings.request.camera->pivot = few.request.camera->pivot;
}

// Without a camera neither grid is needed, whatever the look asks for.
DepthGrids depthGridsOf(const RenderSettings& settings)
{
    const bool camera = settings.request.camera.has_value();
    return {.nearness = camera && countsNearness(settings.look), .nearest = camera && countsNearest(settings.look)};
}

// Counts hold when every needed grid was counted; extra grids do no harm. Example: counted
// {nearness} against needed {nearest} gives false, so the preview must count again.
bool countsHold(const DepthGrids& counted, const RenderSettings& settings)
{
    const DepthGrids needed = depthGridsOf(settings);
    return (counted.nearness || !needed.nearness) && (counted.nearest || !needed.nearest);
}

// Takes the settings by value and returns them resolved, leaving the caller's copy alone.
RenderSettings readyForFile(RenderSettings settings)
{
    resolveCamera(settings);
    resolveColourRange(settings);
    return settings;
}

// Passes neither a scale nor a framing option, only the size, as a --size given alone.
Framing framingOfSize(int width, int height)
{
    return framingFor(std::nullopt, std::nullopt, Size{width, height});
}

}  // namespace quillon::studio
