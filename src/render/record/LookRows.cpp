// The rows of how a density picture is coloured: tone, palette, colour,
// the tone's controls, background and depth.
#include "render/image/UsageError.h"
#include "render/kinds/OrbitColouring.h"
#include "render/record/OptionValues.h"
#include "render/record/Rows.h"

namespace quillon::render::rows {

namespace {

// Reads --tone only when it is given, so a replay without it keeps the recorded curve. An unknown
// name throws SettingError for the "tone" row.
void toneFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--tone"))
        return;
    const auto curve = toneCurveNamed(o.text("--tone"));
    if (!curve)
        throw SettingError("tone", "\"" + o.text("--tone") + "\" is none of log, eq and flame");
    s.look.tone = *curve;
}

// Only density pictures carry a tone in their text, so a classic picture returns at once. For a
// density picture "tone" is required and must name a known curve.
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

// Only a tone that differs from the default Look's tone is put into the command words, so a
// picture at the default tone replays with no --tone at all.
void toneToWords(const RenderSettings& s, Words& out)
{
    if (density(s) && s.look.tone != Look{}.tone)
        words(out, {"--tone", toneCurveName(s.look.tone)});
}

// The palette a command line takes without --palette: a colour by the
// orbit wants one of many hues; a direction, a round one.
std::string defaultPalette(OrbitColour colour)
{
    // Example: OrbitColour::None gives the default Look palette's name, Angle gives "twilight",
    // and every other colouring gives "viridis".
    return colour == OrbitColour::None ? Look{}.palette.name() : colour == OrbitColour::Angle ? "twilight" : "viridis";
}

// Without --palette the palette is left alone here. colourFromOptions may still replace it with
// the default for the colouring.
void paletteFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (o.given("--palette"))
        s.look.palette = PaletteSetting::given(o.text("--palette"));
}

void paletteFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    // The definition stays empty when the text has no palette-definition. One that is present but
    // empty throws, so an empty definition handed to kept only ever means none was recorded.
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
    // The definition is written only when it is non-empty, which is the case paletteFromText reads
    // back as absent.
    if (!s.look.palette.definition().empty())
        out.add("palette-definition", s.look.palette.definition());
}

void paletteToWords(const RenderSettings& s, Words& out)
{
    // The palette is compared with the default for the current colouring, not with one fixed name.
    // For example, an angle-coloured picture using twilight writes no --palette, because
    // colourFromOptions picks twilight again on replay.
    if (density(s) && s.look.palette.name() != defaultPalette(s.look.colour))
        words(out, {"--palette", s.look.palette.name()});
}

// This guard is shared by --colour-by and the tone controls. A classic picture refuses them,
// except when options are replayed over a recorded picture, where they pass unchecked.
void refuseClassicLook(const RenderSettings& s, const GivenOptions& o)
{
    if (!density(s) && !o.replayed)
        throw UsageError("--colour-by and the tone's controls are for --style density");
}

void colourFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--colour-by"))
        return;
    // The check runs only after --colour-by is known to be given, so a classic picture with no
    // colouring option passes.
    refuseClassicLook(s, o);
    const auto colour = orbitColourNamed(o.text("--colour-by"));
    if (!colour)
        throw UsageError("--colour-by \"" + o.text("--colour-by") +
                         "\" is none of density, speed, angle, turn, map and age");
    // Switching to a different colouring drops the old range, which measured another quantity, and
    // sets turnInRange. Giving the same colouring again keeps both.
    if (*colour != s.look.colour) {
        s.look.colourRange.reset();
        s.look.turnInRange = true;
    }
    s.look.colour = *colour;
    // A density-coloured picture keeps its palette. Any other colouring takes its own default
    // palette unless --palette was also given.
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
    // A picture coloured by turn that tells no range was made before turns had one.
    s.look.turnInRange = t.has("colour-range");
    if (t.has("colour-range")) {
        const std::string& text = t.need("colour-range");
        const auto range = numberPair(text);
        // HIGH must be strictly above LOW: "0,1" passes, while "1,1" and "2,1" throw. A NaN also
        // throws, because the comparison is then false.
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
    // The range is written only for speed and turn colourings, and only when one is set. Other
    // colourings never record it.
    if ((s.look.colour == OrbitColour::Speed || s.look.colour == OrbitColour::Turn) && s.look.colourRange)
        out.add("colour-range", pairText(s.look.colourRange->low, s.look.colourRange->high));
}

void colourToWords(const RenderSettings& s, Words& out)
{
    // Density colouring (None) writes no --colour-by, which matches its default.
    if (density(s) && s.look.colour != OrbitColour::None)
        words(out, {"--colour-by", orbitColourName(s.look.colour)});
}

void controlsFromOptions(RenderSettings& s, const GivenOptions& o)
{
    // If any tone-control option is given, the classic-picture refusal runs once, before any value
    // is parsed.
    bool given = false;
    for (const ToneControlRow& c : toneControlRows())
        given = given || o.given(std::string("--") + c.key);
    if (given)
        refuseClassicLook(s, o);
    // A tone given anew brings its own defaults.
    if (!o.replayed || o.given("--tone"))
        s.look.controls = ToneControls::defaultsFor(s.look.tone);
    // The controls now hold either the tone's defaults (a fresh run, or a replay with a new
    // --tone) or the replayed values. Each given control then overrides its one member.
    for (const ToneControlRow& c : toneControlRows()) {
        const std::string option = std::string("--") + c.key;
        if (!o.given(option))
            continue;
        // Each value only has to parse as a number; no range is checked here.
        const auto value = numberFrom(o.text(option));
        if (!value)
            throw UsageError(option + " \"" + o.text(option) + "\" is not a number");
        // c.member is a pointer to a ToneControls member, so one table of rows drives the options,
        // the text keys and the words alike.
        s.look.controls.*c.member = *value;
    }
}

void controlsFromText(RenderSettings& s, const TextValues& t)
{
    if (!density(s))
        return;
    // The defaults come from s.look.tone, so the tone must already have been read. Only keys
    // present in the text override them, matching controlsToText, which writes all keys or none.
    s.look.controls = ToneControls::defaultsFor(s.look.tone);
    for (const ToneControlRow& c : toneControlRows())
        if (t.has(c.key))
            s.look.controls.*c.member = t.number(c.key);
}

void controlsToText(const RenderSettings& s, TextOut& out)
{
    // Told where they are not the tone's defaults.
    if (!density(s) || s.look.controls == ToneControls::defaultsFor(s.look.tone))
        return;
    // Once any control differs, every control is written, defaults included. roundTripText is used
    // so that reading back gives the same number.
    for (const ToneControlRow& c : toneControlRows())
        out.add(c.key, roundTripText(s.look.controls.*c.member));
}

void controlsToWords(const RenderSettings& s, Words& out)
{
    if (!density(s))
        return;
    // Unlike the text, the words name only the controls that differ from the tone's defaults.
    const ToneControls defaults = ToneControls::defaultsFor(s.look.tone);
    for (const ToneControlRow& c : toneControlRows())
        if (s.look.controls.*c.member != defaults.*c.member)
            words(out, {std::string("--") + c.key, roundTripText(s.look.controls.*c.member)});
}

void backgroundFromOptions(RenderSettings& s, const GivenOptions& o)
{
    // The background applies to both styles: neither its option reader nor its text reader checks
    // for density.
    if (o.given("--background"))
        s.look.background = ColourSetting::of(o.text("--background"));
}

void backgroundFromText(RenderSettings& s, const TextValues& t)
{
    if (t.has("background"))
        s.look.background = ColourSetting::of(t.need("background"));
}

// The background is always written, even at its default, so every picture's text records it.
void backgroundToText(const RenderSettings& s, TextOut& out) { out.add("background", s.look.background.text()); }

void backgroundToWords(const RenderSettings& s, Words& out)
{
    // A default-constructed ColourSetting is the default background, which produces no words.
    if (!(s.look.background == ColourSetting()))
        words(out, {"--background", s.look.background.text()});
}

void depthFromOptions(RenderSettings& s, const GivenOptions& o)
{
    // wholeOption parses the value; whether it is 8 or 16 is not checked here.
    if (o.given("--depth"))
        s.look.depth = wholeOption(o, "--depth");
}

void depthFromText(RenderSettings& s, const TextValues& t)
{
    // Only density pictures read a depth from their text; a classic picture's depth is left as it
    // was.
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
    // The depth is compared with the default Look's depth, so a picture at that depth adds no
    // --depth.
    if (density(s) && s.look.depth != Look{}.depth)
        words(out, {"--depth", std::to_string(s.look.depth)});
}

std::vector<OptionEntry> controlOptions()
{
    // Builds one option per tone-control row from its key, value hint and help. The command-line
    // options therefore follow the same table as the text keys.
    std::vector<OptionEntry> options;
    for (const ToneControlRow& c : toneControlRows())
        options.push_back({std::string("--") + c.key, c.value, c.help});
    return options;
}

}  // namespace

PictureRow toneRow()
{
    return {.name = "tone",
         .group = Group::Look,
         .options = {{"--tone", "log|eq|flame", "density tone curve: log, eq (histogram-equalised) or flame; default log"}},
         .textOrder = 20, .fromOptions = toneFromOptions, .fromText = toneFromText, .toText = toneToText,
         .toWords = toneToWords};
}

PictureRow paletteRow()
{
    return {.name = "palette",
         .group = Group::Look,
         .options = {{"--palette", "NAME|FILE",
                      "density palette (--palettes lists them) or a gradient file; default ember, viridis when "
                      "coloured by the orbit, twilight by angle"}},
         .textOrder = 21, .fromOptions = paletteFromOptions, .fromText = paletteFromText, .toText = paletteToText,
         .toWords = paletteToWords};
}

PictureRow colourRow()
{
    return {.name = "colour",
         .group = Group::Look,
         .options = {{"--colour-by,--color-by", "MODE",
                      "what a density picture's colour follows: density, speed, angle, turn, map or age; default "
                      "density"}},
         .textOrder = 26, .fromOptions = colourFromOptions, .fromText = colourFromText, .toText = colourToText,
         .toWords = colourToWords};
}

PictureRow controlsRow()
{
    // The options come from controlOptions, one per tone control, so adding a ToneControlRow adds
    // its option without changing this row.
    return {.name = "controls",
         .group = Group::Look,
         .options = controlOptions(),
         .textOrder = 25, .fromOptions = controlsFromOptions, .fromText = controlsFromText,
         .toText = controlsToText, .toWords = controlsToWords};
}

PictureRow backgroundRow()
{
    return {.name = "background",
         .group = Group::Look,
         .options = {{"--background", "COLOUR", "background colour, #rrggbb or a name; default black"}},
         .textOrder = 40, .fromOptions = backgroundFromOptions, .fromText = backgroundFromText,
         .toText = backgroundToText, .toWords = backgroundToWords};
}

PictureRow depthRow()
{
    // Kind::Whole marks --depth as taking a whole number, which matches the wholeOption call in
    // depthFromOptions.
    return {.name = "depth",
         .group = Group::Look,
         .options = {{"--depth", "8|16", "density picture's bits per channel: 8 or 16; default 8", Kind::Whole}},
         .textOrder = 22, .fromOptions = depthFromOptions, .fromText = depthFromText, .toText = depthToText,
         .toWords = depthToWords};
}

}  // namespace quillon::render::rows
