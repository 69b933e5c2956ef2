// The rows of a video: its length and rate, its title, its motion.
#include "render/image/UsageError.h"
#include "render/record/OptionValues.h"
#include "render/record/Rows.h"

namespace quillon::render::rows {

namespace {

// Reads a number from an option's text; the message names the option and quotes what was typed,
// e.g. --fps "abc" is not a number.
double videoNumber(const GivenOptions& o, const char* option)
{
    const auto value = numberFrom(o.text(option));
    if (!value)
        throw UsageError(std::string(option) + " \"" + o.text(option) + "\" is not a number");
    return *value;
}

double videoNumber(const TextValues& t, const char* key)
{
    // The message names the video's key rather than an option, and does not quote the value.
    const auto value = numberFrom(t.has(key) ? t.need(key) : "");
    if (!value)
        throw UsageError(std::string("the video's quillon:") + key + " is not a number");
    return *value;
}

void timingFromOptions(VideoSettings& v, const GivenOptions& o)
{
    // Only options that are given change the timing, so a replayed video keeps whatever its text
    // said of the other.
    if (o.given("--seconds"))
        v.seconds = videoNumber(o, "--seconds");
    if (o.given("--fps"))
        v.fps = videoNumber(o, "--fps");
}

void timingFromText(VideoSettings& v, const TextValues& t)
{
    // Both keys are read whatever the text holds; their range is checked later, by checkTiming in
    // videoSettingsFrom.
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
    // Only values away from the defaults become words: 10 seconds at 30 fps gives --seconds alone.
    if (v.seconds != VideoSettings{}.seconds)
        words(out, {"--seconds", roundTripText(v.seconds)});
    if (v.fps != VideoSettings{}.fps)
        words(out, {"--fps", roundTripText(v.fps)});
}

void titleFromOptions(VideoSettings& v, const GivenOptions& o)
{
    // Giving both is an error; giving one sets the title to whether it was --title, and giving
    // neither leaves a replayed title as it was.
    if (o.given("--title") && o.given("--no-title"))
        throw UsageError("give one of --title and --no-title");
    if (o.given("--title") || o.given("--no-title"))
        v.title = o.given("--title");
}

// No key, or any value but "yes", reads as no title.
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
    // The new motion replaces the replayed one only when one of the three moving options is given;
    // --ease and --fit below add to whichever motion results, replayed or new.
    if (o.given("--zoom-to") || o.given("--morph") || o.given("--turntable")) {
        // A motion given anew takes the place of a replayed one.
        m = Motion{};
        if (o.given("--zoom-to"))
            m.zoomTo = zoomToFrom(o.text("--zoom-to"));
        for (const std::string& morph : o.list("--morph"))
            m.morphs.push_back(morphFrom(morph));
        m.turntable = o.given("--turntable");
    }
    if (o.given("--ease"))
        m.ease = true;
    if (o.given("--fit")) {
        if (o.given("--zoom-to"))
            throw UsageError("--zoom-to flies from one view to another; --fit frames the orbit itself: give one");
        // --fit marks frames as fitted one by one only for a morph or a turntable, replayed or
        // new; with neither, it leaves fitFrames false.
        m.fitFrames = !m.morphs.empty() || m.turntable;
    }
    // The checks run on the motion as it now stands, so --ease over a replayed turntable passes,
    // and --ease over a still video fails.
    if (m.ease && !m.moving())
        throw UsageError("--ease is for a video that moves: give --zoom-to, --morph or --turntable");
    if (m.turntable && m.zoomTo)
        throw UsageError("--turntable turns the camera about the figure in one view; --zoom-to flies to another: "
                         "give one");
}

void motionToWords(const VideoSettings& v, Words& out)
{
    const Motion& m = v.motion;
    // Writes the motion back as the options motionFromOptions reads, with one --morph for each
    // morph, in order.
    if (m.zoomTo)
        words(out, {"--zoom-to", zoomToText(*m.zoomTo)});
    for (const Morph& morph : m.morphs)
        words(out, {"--morph", morphText(morph)});
    if (m.turntable)
        words(out, {"--turntable"});
    if (m.ease)
        words(out, {"--ease"});
    // Frames fitted one by one are asked for by --fit with a morph or a turntable.
    if (m.fitFrames)
        words(out, {"--fit"});
}

VideoSettings::Part partOf(const std::string& text, const std::string& what)
{
    // Splits at ':' into two whole numbers, e.g. "5:9" into frames 5 to 9; whether they fall
    // within the video is left to checkTiming.
    const auto pair = wholePair(text, ':');
    if (!pair)
        throw UsageError(what + " \"" + text + "\" is not FROM:TO, the video's frames FROM to TO (the first is 1), "
                         "nor K/N, the K-th of N runs of them");
    return {pair->first, pair->second};
}

void partFromOptions(VideoSettings& v, const GivenOptions& o)
{
    if (!o.given("--frames"))
        return;
    const std::string& text = o.text("--frames");
    // Text without '/' is FROM:TO; text with it is K/N.
    if (text.find('/') == std::string::npos) {
        v.part = partOf(text, "--frames");
        return;
    }
    // The K-th of N runs of the frames, as even as whole frames allow.
    const OrbitShare share = shareOption(text, "--frames");
    const uint64_t frames = v.frames();
    // Run K starts one past the boundary shareOf gives for K-1 and ends at the boundary for K, so
    // neighbouring runs meet with no frame missed or shared.
    v.part = VideoSettings::Part{shareOf(share.index - 1, frames, share.count) + 1,
                                 shareOf(share.index, frames, share.count)};
    // An empty run, with first past last, means more runs were asked for than the frames can fill.
    if (v.part->first > v.part->last)
        throw UsageError("--frames " + text + ": the video's " + std::to_string(frames) + " frames make fewer than " +
                         std::to_string(share.count) + " parts");
}

void partFromText(VideoSettings& v, const TextValues& t)
{
    // Without the key the part stays unset, which is the whole video.
    if (t.has("frames"))
        v.part = partOf(t.need("frames"), "the video's quillon:frames");
}

std::string partText(const VideoSettings::Part& part)
{
    // Always FROM:TO, the form partOf reads back, whether the part was given as FROM:TO or as K/N.
    return std::to_string(part.first) + ":" + std::to_string(part.last);
}

void partToText(const VideoSettings& v, TextOut& out)
{
    if (v.part)
        out.add("frames", partText(*v.part));
}

void partToWords(const VideoSettings& v, Words& out)
{
    if (v.part)
        words(out, {"--frames", partText(*v.part)});
}

}  // namespace

VideoRow timingRow()
{
    // textOrder 1: the timing's keys come first in the video's text.
    return {.name = "timing",
         .group = Group::Video,
         .options = {{"--seconds", "S", "the video's length (default 20)"},
                     {"--fps", "F", "the video's frames a second (default 30)"}},
         .textOrder = 1, .fromOptions = timingFromOptions, .fromText = timingFromText, .toText = timingToText,
         .toWords = timingToWords};
}

VideoRow titleRow()
{
    return {.name = "title",
         .group = Group::Video,
         .options = {{"--title", "", "the caption burnt in at the bottom of the video", Kind::Flag},
                     {"--no-title", "", "no caption in a replayed video that had one", Kind::Flag}},
         .textOrder = 2, .fromOptions = titleFromOptions, .fromText = titleFromText, .toText = titleToText,
         .toWords = titleToWords};
}

VideoRow motionRow()
{
    // No textOrder, fromText or toText: the motion's keys are written by addMotionText and read by
    // motionFrom, outside the rows.
    return {.name = "motion",
         .group = Group::Video,
         .options = {{"--zoom-to", "X,Y,ZOOM",
                      "a video that flies from the picture's view to this one, zooming at a steady rate"},
                     {"--morph", "LABEL=FROM:TO",
                      "a video whose parameter slides from FROM to TO, each frame a whole picture (repeat for "
                      "several)",
                      Kind::List},
                     {"--turntable", "", "a video in which the camera goes once around a turned figure",
                      Kind::Flag},
                     {"--ease", "", "a moving video starts and ends gently", Kind::Flag}},
         .fromOptions = motionFromOptions, .toWords = motionToWords};
}

VideoRow partRow()
{
    return {.name = "frames",
         .group = Group::Video,
         .options = {{"--frames", "FROM:TO|K/N",
                      "only the video's frames FROM to TO (the first is 1), or the K-th of N runs of them (K/N), "
                      "kept without loss in a .mkv part; --merge joins the parts into the video"}},
         .textOrder = 3, .fromOptions = partFromOptions, .fromText = partFromText, .toText = partToText,
         .toWords = partToWords};
}

}  // namespace quillon::render::rows
