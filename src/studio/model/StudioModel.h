// What the studio shows, without a widget in sight: the figure with its
// parameters, the seed, the view, the style and the look. Every edit says
// what it costs: nothing, colouring the counts again, or counting again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "render/engine/Render.h"

namespace quillon::studio {

using render::RenderSettings;

// What an edit asks of the preview.
enum class Change {
    None,     // nothing changed
    Retone,   // the look only: the counts are coloured again
    Recount,  // the request: the counts are thrown away and counted again
};

// Of the settings, those that make a picture's place: what is drawn and where.
struct Place {
    const render::RenderFigure* figure = nullptr;
    std::vector<double> values;
    uint32_t seed = 1;
    std::optional<render::View> view;
    bool operator==(const Place&) const = default;
};

// The preview's point budget when none is asked for.
inline constexpr uint64_t kPreviewPoints = 20'000'000;

// The palette a colour by angle takes when the one shown does not go round,
// and the one a colour by another value takes in place of density's own.
inline constexpr const char* kAnglePalette = "twilight";
inline constexpr const char* kValuePalette = "viridis";

class StudioModel {
public:
    StudioModel();

    const RenderSettings& settings() const { return settings_; }
    const render::RenderFigure& figure() const { return *settings_.request.choice.figure; }
    Place place() const;

    // A figure at its defaults, in the window's framing. A figure drawn as a
    // density picture only brings that style, and a typed figure the look its
    // file suggests.
    Change setFigure(const render::RenderFigure* figure);
    // Another version of the figure shown, as the formula editor reads it:
    // parameters of the same names keep their values, and the view stays.
    Change setFigureKeepingValues(const render::RenderFigure* figure);
    Change setValue(size_t parameter, double value);
    Change setSeed(uint32_t seed);
    Change setDefaults();
    // Parameters drawn as the program's random mode draws them from the seed.
    Change setRandom(uint32_t drawSeed);
    Change setView(const std::optional<render::View>& view);
    Change setPlace(const Place& place);
    // A picture's settings as read back from its text (or a caption's choice).
    Change setPicture(const RenderSettings& picture);

    Change setStyle(render::Style style);
    // A new tone brings the controls it had when last left (while the studio
    // runs), else its own defaults.
    Change setTone(const std::string& tone);
    Change setControls(const render::ToneControls& controls);
    Change setPalette(const std::string& palette);
    Change setBackground(const std::string& background);
    // The sums counted differ by colour, so a new colour counts again. A
    // palette left as the old colour's own becomes the new one's; a colour by
    // angle, which goes round, takes a palette that goes round too when the
    // palette shown does not.
    Change setColour(OrbitColour colour);

    // Seeing the figure in depth, for a figure that can be: a camera turns it
    // about its middle. Only the angles and the perspective change here; the
    // middle found for the figure (the pivot) stays until the figure, its
    // parameters or the seed change. No camera: drawn flat, the depth looks
    // gone with it. A camera is for density pictures: a classic one becomes one.
    bool canTurn() const;
    Change setCamera(const std::optional<render::Camera>& camera);
    // A drag turns the figure by so many degrees each way; a figure without a
    // camera gets one at 0,0 first, one that cannot be seen in depth none.
    Change turnBy(double yaw, double pitch);
    // Finds the camera's pivot from the figure's orbit where it has none yet,
    // so that every picture of the figure turns about the same middle; or
    // takes one found for the place given, while it is still the place shown.
    void findPivot();
    void takePivot(const Place& foundFor, const render::Pivot& pivot);
    // The depth looks, for a figure with a camera.
    Change setDepthCue(render::DepthCue cue);
    Change setSolid(bool solid);
    Change setLight(const render::LightDirection& light);

    // The view shown, made explicit: the window's framing at that framing
    // when there is no view of its own.
    render::View viewAt(const render::Framing& framing) const;

    // The settings of a picture of the given framing, points and supersampling.
    RenderSettings pictureSettings(const render::Framing& framing, uint64_t points, int supersampling) const;

private:
    // The style and the look the figure asks for.
    void takeLookOf(const render::RenderFigure& figure);
    Change recountIf(bool changed) const { return changed ? Change::Recount : Change::None; }
    Change retoneIf(bool changed) const { return changed ? Change::Retone : Change::None; }
    // Another figure, other parameters or another seed: the camera turns
    // about the new figure's middle, found again; a figure that cannot be
    // seen in depth is drawn flat.
    void newOrbit();
    void goFlat();

    RenderSettings settings_;
    std::map<render::ToneCurve, render::ToneControls> toneTweaks_;  // each tone's controls as last left
};

// The points of the orbits a figure's middle is found from in the studio:
// enough to find it well, few enough to find it in a moment.
inline constexpr uint64_t kPivotPoints = 250'000;
// The settings' camera gets its pivot, found from so many points, where it has none.
void findPivotOf(RenderSettings& settings);

// The depth grids counting the settings holds, and whether counts holding
// those grids can be coloured in the settings' look without counting again.
render::DepthGrids depthGridsOf(const RenderSettings& settings);
bool countsHold(const render::DepthGrids& counted, const RenderSettings& settings);

// The settings as a file is made of them: a colour by speed gets the range of
// its orbit first, and a camera the figure's middle, as quillon-render finds
// them, so that the file tells them.
RenderSettings readyForFile(RenderSettings settings);

// The framing of a picture of that size: the frame 1024 wide of the same
// shape, as quillon-render frames a --size alone.
render::Framing framingOfSize(int width, int height);

}  // namespace quillon::studio
