// The rows of a figure seen in depth: the camera and stereo pairs (what is
// counted) and what the depth does to the look.
#include <cmath>

#include "render/image/UsageError.h"
#include "render/record/OptionValues.h"
#include "render/record/Rows.h"

namespace quillon::render::rows {

namespace {

// Rejects infinities and NaN as well as text that does not parse.
double degreesOption(const GivenOptions& o, const char* option)
{
    const auto value = numberFrom(o.text(option));
    if (!value || !std::isfinite(*value))
        throw UsageError(std::string(option) + " \"" + o.text(option) + "\" is not a number of degrees");
    return *value;
}

std::pair<double, double> anglesOption(const GivenOptions& o, const char* option)
{
    const auto pair = numberPair(o.text(option));
    if (!pair || !std::isfinite(pair->first) || !std::isfinite(pair->second))
        throw UsageError(std::string(option) + " \"" + o.text(option) + "\" is not YAW,PITCH (two numbers of degrees)");
    return *pair;
}

// Whether the figure can be seen in depth; the option named otherwise.
void needDepth(const RenderSettings& s, const std::string& option)
{
    // cannot() yields a reason when the figure lacks depth; the message names the option and the
    // figure.
    if (const auto why = s.request.choice.figure->cannot(Ability::Depth))
        throw UsageError(option + ": " + *why + " (" + s.request.choice.figure->name + ")");
}

void cameraFromOptions(RenderSettings& s, const GivenOptions& o)
{
    Request& r = s.request;
    // Nothing changes, and no depth check is made, unless one of the three camera options was
    // given.
    const bool turned = o.given("--camera") || o.given("--roll") || o.given("--perspective");
    if (!turned)
        return;
    needDepth(s, "--camera");
    // Starts from any camera already in the request, so options given here override only the
    // fields they name.
    Camera camera = r.camera.value_or(Camera{});
    if (o.given("--camera"))
        std::tie(camera.yaw, camera.pitch) = anglesOption(o, "--camera");
    if (o.given("--roll"))
        camera.roll = degreesOption(o, "--roll");
    if (o.given("--perspective")) {
        const auto distance = numberFrom(o.text("--perspective"));
        if (!distance)
            throw UsageError("--perspective \"" + o.text("--perspective") + "\" is not a number");
        camera.perspective = *distance;
    }
    checkCamera(camera, "--perspective");
    r.camera = camera;
}

std::string tripleText(double x, double y, double z)
{
    return roundTripText(x) + "," + roundTripText(y) + "," + roundTripText(z);
}

// Unlike the options, this builds a fresh Camera from yaw and pitch, so fields the text lacks keep
// Camera's defaults rather than earlier values.
void cameraFromText(RenderSettings& s, const TextValues& t)
{
    if (!t.has("camera"))
        return;
    const auto angles = numberPair(t.need("camera"));
    if (!angles)
        throw UsageError("the picture's quillon:camera \"" + t.need("camera") + "\" is not YAW,PITCH");
    Camera camera{.yaw = angles->first, .pitch = angles->second};
    if (t.has("roll"))
        camera.roll = t.number("roll");
    if (t.has("perspective"))
        camera.perspective = t.number("perspective");
    if (t.has("pivot")) {
        const std::string& text = t.need("pivot");
        // Splits at the first comma: X before it, Y,Z after. With no comma, yz stays empty and the
        // value is rejected.
        const size_t comma = text.find(',');
        const auto x = numberFrom(text.substr(0, comma));
        const auto yz = comma == std::string::npos ? std::nullopt : numberPair(text.substr(comma + 1));
        if (!x || !yz)
            throw UsageError("the picture's quillon:pivot \"" + text + "\" is not X,Y,Z");
        camera.pivot = Pivot{.x = *x, .y = yz->first, .z = yz->second, .size = t.number("figure-size")};
    }
    // The depth check comes after parsing, so malformed values are reported before the figure's
    // lack of depth.
    if (const auto why = s.request.choice.figure->cannot(Ability::Depth))
        throw UsageError("the picture's quillon:camera: " + *why);
    checkCamera(camera, "the picture's quillon:camera");
    s.request.camera = camera;
}

// Roll and perspective are written only when non-zero. The pivot travels with the figure size it
// was taken at.
void cameraToText(const RenderSettings& s, TextOut& out)
{
    const auto& camera = s.request.camera;
    if (!camera)
        return;
    out.add("camera", pairText(camera->yaw, camera->pitch));
    if (camera->roll != 0)
        out.add("roll", roundTripText(camera->roll));
    if (camera->perspective != 0)
        out.add("perspective", roundTripText(camera->perspective));
    if (const auto& p = camera->pivot) {
        out.add("pivot", tripleText(p->x, p->y, p->z));
        out.add("figure-size", roundTripText(p->size));
    }
}

// The pivot is not written as words, since no option sets it.
void cameraToWords(const RenderSettings& s, Words& out)
{
    const auto& camera = s.request.camera;
    if (!camera)
        return;
    words(out, {"--camera", pairText(camera->yaw, camera->pitch)});
    if (camera->roll != 0)
        words(out, {"--roll", roundTripText(camera->roll)});
    if (camera->perspective != 0)
        words(out, {"--perspective", roundTripText(camera->perspective)});
}

const char* stereoName(Stereo stereo)
{
    // stereoNamed matches against these same names, so the two stay in step.
    return stereo == Stereo::Anaglyph ? "anaglyph" : stereo == Stereo::Pair ? "pair" : "none";
}

std::optional<Stereo> stereoNamed(const std::string& name)
{
    for (const Stereo stereo : {Stereo::None, Stereo::Anaglyph, Stereo::Pair})
        if (name == stereoName(stereo))
            return stereo;
    return std::nullopt;
}

void stereoFromOptions(RenderSettings& s, const GivenOptions& o)
{
    if (!o.given("--stereo"))
        return;
    const auto stereo = stereoNamed(o.text("--stereo"));
    if (!stereo)
        throw UsageError("--stereo \"" + o.text("--stereo") + "\" is none of anaglyph, pair and none");
    // "none" needs no depth, so --stereo none is accepted for any figure.
    if (*stereo != Stereo::None)
        needDepth(s, "--stereo");
    s.request.stereo = *stereo;
}

// Unlike cameraFromText, this makes no depth check on the figure.
void stereoFromText(RenderSettings& s, const TextValues& t)
{
    if (!t.has("stereo"))
        return;
    const auto stereo = stereoNamed(t.need("stereo"));
    if (!stereo)
        throw UsageError("the picture's quillon:stereo \"" + t.need("stereo") + "\" is unknown");
    s.request.stereo = *stereo;
}

// None is not written; reading a text without the key leaves the request's stereo as it was.
void stereoToText(const RenderSettings& s, TextOut& out)
{
    if (s.request.stereo != Stereo::None)
        out.add("stereo", stereoName(s.request.stereo));
}

void stereoToWords(const RenderSettings& s, Words& out)
{
    if (s.request.stereo != Stereo::None)
        words(out, {"--stereo", stereoName(s.request.stereo)});
}

const char* cueName(DepthCue cue) { return cue == DepthCue::Fog ? "fog" : cue == DepthCue::Colour ? "colour" : "none"; }

// "color" is accepted as another spelling but always written back as "colour".
std::optional<DepthCue> cueNamed(const std::string& name)
{
    if (name == "color")
        return DepthCue::Colour;
    for (const DepthCue cue : {DepthCue::None, DepthCue::Fog, DepthCue::Colour})
        if (name == cueName(cue))
            return cue;
    return std::nullopt;
}

void depthLookFromOptions(RenderSettings& s, const GivenOptions& o)
{
    Look& look = s.look;
    if (o.given("--depth-cue")) {
        const auto cue = cueNamed(o.text("--depth-cue"));
        if (!cue)
            throw UsageError("--depth-cue \"" + o.text("--depth-cue") + "\" is none of none, fog and colour");
        if (*cue != DepthCue::None)
            needDepth(s, "--depth-cue");
        look.depthCue = *cue;
    }
    if (o.given("--solid")) {
        needDepth(s, "--solid");
        look.solid = true;
    }
    // --light makes no depth check, and on its own it is not written back; depthLookToText and
    // depthLookToWords only emit it with --solid.
    if (o.given("--light")) {
        const auto [yaw, pitch] = anglesOption(o, "--light");
        look.light = {.yaw = yaw, .pitch = pitch};
    }
}

void depthLookFromText(RenderSettings& s, const TextValues& t)
{
    Look& look = s.look;
    if (t.has("depth-cue")) {
        const auto cue = cueNamed(t.need("depth-cue"));
        if (!cue)
            throw UsageError("the picture's quillon:depth-cue \"" + t.need("depth-cue") + "\" is unknown");
        look.depthCue = *cue;
    }
    if (t.has("solid")) {
        // Only the exact value "yes" is accepted; anything else is an error rather than false.
        if (t.need("solid") != "yes")
            throw UsageError("the picture's quillon:solid \"" + t.need("solid") + "\" is not yes");
        look.solid = true;
    }
    if (t.has("light")) {
        const auto pair = numberPair(t.need("light"));
        if (!pair)
            throw UsageError("the picture's quillon:light \"" + t.need("light") + "\" is not YAW,PITCH");
        look.light = {.yaw = pair->first, .pitch = pair->second};
    }
}

void depthLookToText(const RenderSettings& s, TextOut& out)
{
    const Look& look = s.look;
    if (look.depthCue != DepthCue::None)
        out.add("depth-cue", cueName(look.depthCue));
    if (look.solid) {
        out.add("solid", "yes");
        // The light is written with every solid figure, even at its default, while the words below
        // drop a default light.
        out.add("light", pairText(look.light.yaw, look.light.pitch));
    }
}

void depthLookToWords(const RenderSettings& s, Words& out)
{
    const Look& look = s.look;
    if (look.depthCue != DepthCue::None)
        words(out, {"--depth-cue", cueName(look.depthCue)});
    if (look.solid) {
        words(out, {"--solid"});
        if (look.light != LightDirection{})
            words(out, {"--light", pairText(look.light.yaw, look.light.pitch)});
    }
}

}  // namespace

PictureRow cameraRow()
{
    // Ties the camera's option parsing and its text and word writers into one row of the request
    // group.
    return {.name = "camera",
            .group = Group::Request,
            .options = {{"--camera", "YAW,PITCH",
                         "see a figure of three variables turned: degrees about the up axis, then about the across "
                         "axis (0,0: as it is drawn flat)"},
                        {"--roll", "R", "then turn the picture R degrees about the line of sight (default 0)"},
                        {"--perspective", "D",
                         "the eye D figure sizes from the figure's middle, at least 0.6; 0: none (default)"}},
            .textOrder = 61, .fromOptions = cameraFromOptions, .fromText = cameraFromText,
            .toText = cameraToText, .toWords = cameraToWords};
}

PictureRow stereoRow()
{
    return {.name = "stereo",
            .group = Group::Request,
            .options = {{"--stereo", "anaglyph|pair",
                         "two eyes' pictures of a turned figure: red-cyan in one, or side by side (left eye left)"}},
            .textOrder = 62, .fromOptions = stereoFromOptions, .fromText = stereoFromText,
            .toText = stereoToText, .toWords = stereoToWords};
}

PictureRow depthLookRow()
{
    // Unlike the camera and stereo rows, this row belongs to the look group.
    return {.name = "depth-look",
            .group = Group::Look,
            .options = {{"--depth-cue", "none|fog|colour",
                         "a turned figure's depth: fog dims the far points, colour takes the palette by depth"},
                        {"--solid", "", "shade a turned figure's nearest points as a lit surface", Kind::Flag},
                        {"--light", "YAW,PITCH", "where a solid figure's light comes from (default -35,40)"}},
            .textOrder = 27, .fromOptions = depthLookFromOptions, .fromText = depthLookFromText,
            .toText = depthLookToText, .toWords = depthLookToWords};
}

}  // namespace quillon::render::rows
