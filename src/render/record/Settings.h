// What a picture is made of, in three plain records, as flam3 keeps the genome
// apart from how a frame is run: the request (what is drawn: the figure, where
// and how large, how many points in which orbits), the look (how the counts
// are coloured) and the run options (threads and memory, which never change a
// picture and which no picture keeps). Their values are typed and checked
// where they are set (SettingsTable.h reads them from options and picture
// text); the engine takes them as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kernel/OrbitColour.h"
#include "render/kinds/FigureChoice.h"
#include "render/kinds/FigureKind.h"
#include "render/kinds/Camera.h"
#include "render/kinds/Framing.h"
#include "render/kinds/OrbitPlan.h"
#include "render/kinds/View.h"
#include "render/look/Colourise.h"
#include "render/look/Palette.h"
#include "render/look/Tone.h"

namespace quillon::render {

enum class Style { Classic, Density };

// Two pictures for two eyes: red and cyan in one, or side by side.
enum class Stereo { None, Anaglyph, Pair };

// The points a picture gets when none are asked for. Classic: about what the
// window draws of a fast figure in a ten-second slide's first second, enough
// for every pass colour to have painted the lit pixels many times over. Density:
// enough for smooth tones at poster sizes.
inline constexpr uint64_t kClassicPoints = 20'000'000;
inline constexpr uint64_t kDensityPoints = 100'000'000;

// No picture counts more points (a billion seconds of work at a million a second).
inline constexpr uint64_t kMaxPoints = 1'000'000'000'000'000;

// A palette as a picture names it (a built-in's name, or the file it was read
// from and, for a file, its definition, so that the picture draws again
// without the file) and its colours, made once when it is set.
class PaletteSetting {
public:
    PaletteSetting();  // ember
    // A built-in's name or a palette file, read now. Throws SettingError
    // ("palette") for an unknown name, PaletteError for a file that cannot be used.
    static PaletteSetting given(const std::string& nameOrFile);
    // As a picture keeps it. Throws SettingError ("palette", "palette-definition").
    static PaletteSetting kept(const std::string& name, const std::string& definition);

    const std::string& name() const { return name_; }
    const std::string& definition() const { return definition_; }
    const Palette& palette() const { return *palette_; }
    bool operator==(const PaletteSetting& other) const
    {
        return name_ == other.name_ && definition_ == other.definition_;
    }

private:
    std::string name_, definition_;
    std::shared_ptr<const Palette> palette_;
};

// A colour as it was written ("#102030", "white") and the colour itself.
class ColourSetting {
public:
    ColourSetting();  // black, "#000000"
    // Throws SettingError ("background") for text that is no colour.
    static ColourSetting of(const std::string& text);

    const std::string& text() const { return text_; }
    Rgb rgb() const { return rgb_; }
    bool operator==(const ColourSetting& other) const { return text_ == other.text_; }

private:
    std::string text_;
    Rgb rgb_ = 0;
};

// What is drawn.
struct Request {
    FigureChoice choice;
    uint32_t seed = 1;  // the pass colours' (and the orbits') when parameters are given
    Framing framing;
    double scale = 1;           // as asked, for the record
    std::optional<View> view;   // none: the window's framing
    bool fit = false;           // frame the orbit whole: made a view before drawing (resolveSettings)
    Style style = Style::Classic;
    uint64_t points = kClassicPoints;
    std::optional<uint64_t> passes;
    int plan = kGrowingPlan;  // how a density picture's points are split into orbits
    int supersampling = 1;    // a density picture's samples a side
    // A figure of three variables seen through a camera; none: drawn flat.
    std::optional<Camera> camera;
    Stereo stereo = Stereo::None;
    // The counts file (its name) a picture was coloured from; its counts are
    // the ones this request counts.
    std::string countsFile;
};

// How a density picture's counts are coloured.
struct Look {
    ToneCurve tone = ToneCurve::Log;
    ToneControls controls;  // the tone's defaults unless asked otherwise (ToneControls::defaultsFor)
    OrbitColour colour = OrbitColour::None;  // what the colour follows besides the count
    std::optional<ColourRange> colourRange;  // the speeds or turns it spans; found before counting when not given
    // A turn is seen in its orbit's range. Pictures made before turns had a
    // range say none, and are coloured again as they were: turns 0 to pi.
    bool turnInRange = true;
    PaletteSetting palette;
    ColourSetting background;
    int depth = 8;
    // A figure seen in depth: what its depth does to the look.
    DepthCue depthCue = DepthCue::None;
    bool solid = false;
    LightDirection light;
};

// How the work is run: never part of a picture.
struct RunOptions {
    int threads = 1;
    uint64_t memoryLimit = 0;  // 0: defaultMemoryLimit() (Memory.h)
    // One machine's share of the orbits, kept in a counts file (never in a
    // picture) so that the shares can be added up into the picture's counts.
    std::optional<OrbitShare> shard;
};

struct RenderSettings {
    Request request;
    Look look;
    RunOptions run;
};

// The depth grids a look asks the counting for.
inline bool countsNearness(const Look& look) { return look.depthCue != DepthCue::None; }
inline bool countsNearest(const Look& look) { return look.solid; }

// The camera of settings seen in depth with its pivot, found from the
// figure's orbit where it has none yet; and the settings given it.
std::optional<Camera> resolvedCamera(const RenderSettings& settings);
void resolveCamera(RenderSettings& settings);

// Settings asking to fit get the view that frames the orbit (the middle
// 99.8 % of the points of the figure's orbit each way, with a margin);
// settings coloured by speed without a range get the range of their orbit.
void resolveFit(RenderSettings& settings);
void resolveColourRange(RenderSettings& settings);
// All three.
void resolveSettings(RenderSettings& settings);

// Checks what does not depend on how the values were given: sizes and
// memory, the depth, supersampling and threads, the colour for the figure,
// the controls. Throws SettingError or UsageError. A density picture passes
// if it can be made at all, if need be in bands (Memory.h).
void checkSettings(const RenderSettings& settings);

// The points of the figure's passes (kinds without passes are asked first).
uint64_t pointsOfPasses(const FigureChoice& choice, uint64_t passes);

std::string versionText();

}  // namespace quillon::render
