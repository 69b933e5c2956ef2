// The rules that turn quillon-render's options into jobs: which options go
// together, what is drawn from where, into which files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "formula/FormulaFigure.h"
#include "formula/Sprott.h"
#include "render/cli/Options.h"
#include "render/kinds/CaptionFile.h"
#include "render/record/OptionValues.h"
#include "render/record/SettingsText.h"
#include "render/video/Video.h"

namespace quillon::render {

namespace {

namespace fs = std::filesystem;

// The refusal given when more than one source of figures is named, shared by choicesFrom and
// planOf.
const char* const kOneSource = "give one of --figure, --caption, --from, --random and --replay";

// Mixes the microseconds since the epoch with the process id shifted left seven bits, then keeps
// the low 24 bits. The seed is therefore below 16777216, and two runs in the same microsecond get
// different process ids mixed in.
uint32_t clockSeed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>((std::chrono::duration_cast<std::chrono::microseconds>(now).count() ^
                                  (static_cast<uint64_t>(::getpid()) << 7)) &
                                 0xFFFFFF);
}

// The figure --figure, --formula or --sprott names; nothing where none is given.
const RenderFigure* figureNamed(const Arguments& a)
{
    // A figure read by withTypedFigure comes first; its name has already been copied into
    // a.figure.
    if (a.typed)
        return a.typed;
    if (a.figure.empty())
        return nullptr;
    if (const RenderFigure* figure = findFigure(a.figure))
        return figure;
    // A name that findFigure does not know is a usage error, not a null result.
    throw UsageError("unknown figure \"" + a.figure + "\" (--list shows them all)");
}

// --formula and --sprott read into the figure they define, named as --figure names one.
Arguments withTypedFigure(const Arguments& given)
{
    // Works on a copy, so the caller's arguments stay as given.
    Arguments a = given;
    // Each non-empty option adds one to the sum, so naming any two of the three options is
    // refused.
    if (!a.formula.empty() + !a.sprott.empty() + !a.figure.empty() > 1)
        throw UsageError("give one of --figure, --formula and --sprott");
    if (!a.formula.empty()) {
        std::ifstream in(a.formula, std::ios::binary);
        // A little over the most a figure may be, so that the reader names the limit.
        std::string text(formula::Limits::textBytes + 1, '\0');
        // When the file cannot be opened the read is skipped, and the check below refuses it. A
        // file shorter than the buffer sets both eof and fail, which the check lets through.
        if (in)
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (!in && !in.eof())
            throw UsageError("cannot read the figure file \"" + a.formula + "\"");
        // Trims the buffer to the bytes actually read; a 300-byte file leaves 300 bytes for
        // typedFigure.
        text.resize(static_cast<size_t>(in.gcount()));
        try {
            a.typed = typedFigure(text);
        } catch (const formula::FormulaError& e) {
            // A formula's error is reported with the file's path in front of its one-line message.
            throw UsageError(a.formula + ": " + e.oneLine());
        }
    }
    if (a.sprott.size() == 1) {
        // A type letter alone is the space of its codes, for a search.
        if (a.search.empty() && !a.interesting)
            throw UsageError("--sprott " + a.sprott + " names a space of codes: give a whole code, or search it "
                             "(--search N, or --random --interesting)");
        // The letter is compared in upper case, so "--sprott a" checks type 'A'. A type with no
        // coefficients is one this program does not know.
        if (formula::sprottCoefficientCount(static_cast<char>(std::toupper(static_cast<unsigned char>(a.sprott[0])))) == 0)
            throw UsageError("--sprott \"" + a.sprott + "\" is no type of code this program reads");
    } else if (!a.sprott.empty()) {
        try {
            // A whole code becomes the figure text of its formula; an invalid code's
            // invalid_argument becomes a usage error.
            a.typed = typedFigure(formula::sprottFigureText(a.sprott), "Sprott");
        } catch (const std::invalid_argument& e) {
            throw UsageError(std::string("--sprott: ") + e.what());
        }
    }
    // The typed figure's name stands in a.figure, so every later check of whether --figure is
    // given treats --formula and --sprott the same way.
    if (a.typed)
        a.figure = a.typed->name;
    return a;
}

// The figures asked for: one, or every caption of a file with --all.
std::vector<FigureChoice> choicesFrom(const Arguments& a, std::optional<uint32_t>& randomSeed)
{
    // Each source named adds one to the sum. --random may go with --figure but with no other
    // source.
    const int sources = !a.caption.empty() + !a.from.empty() + !a.replay.empty();
    if (sources > 1 || (a.random && (!a.caption.empty() || !a.from.empty() || !a.replay.empty())))
        throw UsageError(kOneSource);
    if (!a.figure.empty() && (!a.caption.empty() || !a.from.empty() || !a.replay.empty()))
        throw UsageError(kOneSource);
    if (!a.params.empty() && a.figure.empty())
        throw UsageError("--param needs --figure");
    if (a.random && !a.params.empty())
        throw UsageError("--random draws the parameters; --param cannot set them as well");
    if ((a.line != 0 || a.all) && a.from.empty())
        throw UsageError("--line and --all read a caption file given with --from");
    if (a.line != 0 && a.all)
        throw UsageError("--line picks one caption and --all takes every one; give one of them");

    if (a.random) {
        // randomSeed is set only here, on the random path; planOf uses it to tell the seed with
        // the caption.
        randomSeed = a.randomSeed.empty() ? clockSeed() : seedOption(a.randomSeed, "--random");
        const RenderFigure* figure = nullptr;
        figure = figureNamed(a);
        // figure is null when no figure is named and is passed to drawRandom as it is.
        return {drawRandom(figure, *randomSeed)};
    }
    if (!a.figure.empty())
        return {a.typed ? chooseFigure(*a.typed, a.params) : chooseFigure(a.figure, a.params)};
    if (!a.caption.empty())
        return {parseCaption(a.caption)};
    if (!a.from.empty())
        return captionsOf(captionFileText(a.from), a.from, a.line, a.all);
    // Reached only when no source of figures is given at all.
    throw UsageError("name a figure: --figure, --caption, --from, --random or --replay (--help)");
}

// A single picture keeps the path as given. Several pictures get -NNN before the extension,
// numbered from 1: "out/a.png" with k 0 and count 3 gives "out/a-001.png".
std::string numbered(const std::string& output, size_t k, size_t count)
{
    if (count == 1)
        return output;
    const fs::path path(output);
    char number[32];
    std::snprintf(number, sizeof number, "-%03zu", k + 1);
    return (path.parent_path() / (path.stem().string() + number + path.extension().string())).string();
}

// The settings of a picture of the choice: the options over those of a
// replayed picture, or over the defaults.
RenderSettings settingsFor(const GivenOptions& options, const FigureChoice& choice, const RenderSettings* replayed)
{
    // A replay is the base and keeps its own choice, so the choice passed in is used only when
    // there is no replay.
    RenderSettings s = replayed ? *replayed : RenderSettings{};
    s.request.choice = replayed ? replayed->request.choice : choice;
    GivenOptions o = options;
    o.replayed = replayed != nullptr;
    // What the figure suggests, where the options say nothing (a colour by
    // depth takes the place of the colour it suggests).
    if (!replayed)
        for (const auto& [option, value] : choice.figure->kindOf().suggestedOptions())
            if (!o.given(option) && !(option == "--colour-by" && (o.text("--depth-cue") == "colour" || o.text("--depth-cue") == "color")))
                o.set(option, value);
    // The options are laid over the base, so given options win over the replayed values and the
    // defaults, and suggestions fill only the gaps.
    applyOptions(s, o);
    return s;
}

// How the work is run, as the options say.
RunOptions runOptionsOf(const GivenOptions& options)
{
    // Starts from default settings, applies only the rows of the Run group that read options, and
    // returns the run part.
    RenderSettings s;
    for (const PictureRow& row : pictureRows())
        if (row.group == Group::Run && row.fromOptions)
            row.fromOptions(s, options);
    return s.run;
}

// The long names of the options of a group's rows, in --help's order.
std::vector<std::string> optionsOf(Group group)
{
    // Each row of the group contributes the long names of all its options.
    std::vector<std::string> names;
    for (const PictureRow& row : pictureRows())
        if (row.group == group)
            for (const OptionEntry& entry : row.options)
                names.push_back(entry.longName());
    return names;
}

// The options that name a figure, each with whether it is given: a job whose
// files name the figure refuses them.
std::vector<std::pair<bool, std::string>> figureOptions(const Arguments& a)
{
    // The pairs are in a fixed order, so a refusal names the first of these options that is given.
    return {{!a.figure.empty(), "--figure"}, {!a.params.empty(), "--param"}, {!a.caption.empty(), "--caption"},
            {!a.from.empty(), "--from"}, {a.line != 0, "--line"}, {a.all, "--all"}, {a.random, "--random"},
            {!a.replay.empty(), "--replay"}};
}

// --merge: the files hold the figure, how it was counted and its look; the
// options only name what is made of them.
Plan mergePlanOf(const Arguments& a)
{
    // The checks run in order: options that would change the figure, its counting or its look;
    // modes that cannot merge; outputs that are also inputs. Only then does the plan become a
    // video join or a counts merge.
    const bool video = !a.video.empty();
    std::vector<std::pair<bool, std::string>> fixed = figureOptions(a);
    for (const Group group : {Group::Request, Group::Look})
        for (const std::string& name : optionsOf(group))
            fixed.emplace_back(a.settings.given(name), name);
    for (const VideoRow& row : videoRows())
        for (const OptionEntry& entry : row.options)
            fixed.emplace_back(a.settings.given(entry.longName()), entry.longName());
    for (const auto& [given, name] : fixed)
        if (given)
            throw UsageError("--merge takes the figure, how it was counted and its look from its files; " + name +
                             " cannot change them");
    const std::pair<bool, const char*> others[] = {
        {a.settings.given("--shard"), "--shard"}, {!a.retone.empty(), "--retone"},
        {!a.continueCounts.empty(), "--continue"}, {a.stats || a.json, "--stats"}, {a.interesting, "--interesting"},
        {!a.search.empty(), "--search"}, {!a.survey.empty(), "--survey"}, {!a.variations.empty(), "--variations"}};
    for (const auto& [given, name] : others)
        if (given)
            throw UsageError(std::string(name) + " and --merge do not go together");
    // The caption is told unless --quiet is given.
    const Telling tell{.caption = !a.quiet};
    std::vector<std::string> made = {a.video, a.output, a.saveCounts};
    // Each named output is compared with every path that --merge reads, so no input is overwritten
    // by the job.
    for (const std::string& path : made)
        if (!path.empty() && std::find(a.merge.begin(), a.merge.end(), path) != a.merge.end())
            throw UsageError(path + " is one of the files --merge reads; name another file to make");
    // Parts of a video make only the video, and its path must be writable before the join starts.
    if (video) {
        if (!a.output.empty() || !a.saveCounts.empty())
            throw UsageError("--merge of a video's parts makes the video (--video FILE); leave out -o and "
                             "--save-counts");
        checkOutputFile(a.video);
        return {.jobs = {JoinVideoJob{.parts = a.merge, .path = a.video, .tell = tell}}};
    }
    // At least one of the picture and the counts file must be named.
    if (a.output.empty() && a.saveCounts.empty())
        throw UsageError("--merge makes the picture of the shares (-o FILE.png), their counts (--save-counts "
                         "FILE.exr) or both; of a video's parts, the video (--video FILE)");
    // Compared only when -o is given, since an empty --save-counts would otherwise be compared
    // with an empty path.
    if (!a.output.empty() && fs::path(a.output) == fs::path(a.saveCounts))
        throw UsageError("--save-counts and -o name the same file");
    for (const std::string& path : {a.output, a.saveCounts})
        if (!path.empty())
            checkOutputFile(path);
    return {.jobs = {MergeCountsJob{
                .shares = a.merge, .picturePath = a.output, .countsPath = a.saveCounts, .tell = tell}}};
}

// --retone and --continue: the counts file holds the figure and how it was
// counted; the options may change the look, and --continue the points.
Plan countsPlanOf(const Arguments& a)
{
    // Refuses options that would change what was counted, then refuses other modes, then reads the
    // counts file and checks its kind before building a retone job or a continue job.
    const bool retone = !a.retone.empty();
    if (retone && !a.continueCounts.empty())
        throw UsageError("give one of --retone and --continue");
    const char* const option = retone ? "--retone" : "--continue";
    std::vector<std::pair<bool, std::string>> counting = figureOptions(a);
    // --retone refuses every Request option; --continue allows --points among them.
    for (const std::string& name : optionsOf(Group::Request))
        if (retone || name != "--points")  // --continue's points are the ones to count on
            counting.emplace_back(a.settings.given(name), name);
    // --save-counts is refused for both, since the counts file named by --retone or --continue is
    // the one that holds the counts.
    counting.emplace_back(!a.saveCounts.empty(), "--save-counts");
    for (const auto& [given, name] : counting)
        if (given)
            throw UsageError(std::string(option) + " takes the figure and how it was counted from its file; " + name +
                             " cannot change them");
    const GivenOptions& o = a.settings;
    const std::pair<bool, const char*> modes[] = {
        {!a.video.empty(), "--video"},
        {o.given("--seconds") || o.given("--fps") || o.given("--title") || o.given("--no-title"),
         "--seconds, --fps and --title"},
        {a.stats || a.json, "--stats"}, {a.interesting, "--interesting"}, {!a.search.empty(), "--search"},
        {!a.survey.empty(), "--survey"}, {!a.variations.empty(), "--variations"}};
    for (const auto& [given, name] : modes)
        if (given)
            throw UsageError(std::string(name) + " and " + option + " do not go together");
    // --continue has no default for the points to add.
    if (!retone && !o.given("--points"))
        throw UsageError("--continue needs --points N: the points to count on");

    const std::string& path = retone ? a.retone : a.continueCounts;
    // The stored counts are shared with the job; counted refers into them, and the shared pointer
    // keeps them alive with the job.
    auto stored = std::make_shared<StoredCounts>(readStoredCounts(path));
    const RenderSettings& counted = stored->settings;
    // Counts of one share are refused until every share has been merged.
    if (const std::optional<OrbitShare>& share = counted.run.shard)
        throw UsageError(path + ": the counts of share " + std::to_string(share->index) + " of " +
                         std::to_string(share->count) + " of a picture's orbits; --merge every share first");
    if (o.given("--colour-by")) {
        const std::string& asked = o.text("--colour-by");
        const auto colour = orbitColourNamed(asked);
        // Refused only when the asked name is recognised and differs from the colour counted; a
        // name orbitColourNamed does not know is not refused here.
        if (colour && *colour != counted.look.colour) {
            const std::string was =
                counted.look.colour == OrbitColour::None ? "density" : orbitColourName(counted.look.colour);
            throw UsageError("--colour-by " + asked + ": " + path + " was counted coloured by " + was +
                             " and holds no sums for " + asked + "; count it afresh");
        }
    }
    GivenOptions look = o;
    // The copy laid over the counted settings has --points emptied; --continue's count is read
    // from o below.
    look.set("--points", "");
    const RenderSettings settings = settingsFor(look, counted.request.choice, &counted);
    checkDepthLook(*stored, settings);
    const std::string picture =
        retone && a.output.empty() ? slug(counted.request.choice.figure->name) + ".png" : a.output;
    if (!retone) {
        // Only counts made by the growing plan can be continued.
        if (counted.request.plan != kGrowingPlan)
            throw UsageError(path + ": counted by the fixed plan, whose orbits depend on the points of the whole "
                                    "picture; its counts cannot be counted on");
        const uint64_t more = countOption(o.text("--points"), "--points");
        // Written as a subtraction so the sum is never formed; if counted.request.points is at
        // most kMaxPoints, it cannot wrap.
        if (more > kMaxPoints - counted.request.points)
            throw UsageError("--points " + o.text("--points") + " more than the " +
                             std::to_string(counted.request.points) + " counted would be more than 10^15");
        // The counts file itself must be in a writable folder, as must any picture named.
        checkOutputFile(path);
        if (!picture.empty())
            checkOutputFile(picture);
        if (!picture.empty() && fs::path(picture) == fs::path(path))
            throw UsageError("-o " + picture + " is the counts file itself");
        return {.jobs = {ContinueJob{.stored = stored, .settings = settings, .more = more, .picturePath = picture,
                                     .tell = {.caption = !a.quiet}}}};
    }
    // A retone always makes a picture, so its path is checked and may not be the counts file.
    checkOutputFile(picture);
    if (fs::path(picture) == fs::path(path))
        throw UsageError("-o " + picture + " is the counts file itself");
    return {.jobs = {RetoneJob{.stored = stored, .settings = settings, .path = picture, .tell = {.caption = !a.quiet}}}};
}

// --stats, --interesting, --search and --survey: what they follow and judge.
Job orbitJobOf(const Arguments& a, const std::vector<FigureChoice>& choices,
               const std::optional<RenderSettings>& replayed)
{
    // Reads the thresholds and limits first. A survey becomes a SurveyJob, and a search or an
    // interesting run becomes a SearchJob. Anything else becomes a StatsJob of the chosen figures.
    const bool search = !a.search.empty(), survey = !a.survey.empty();
    // The booleans are summed, so more than one of these modes is refused.
    if (a.interesting + search + survey > 1)
        throw UsageError("give one of --interesting, --search and --survey");
    Interest interest;
    StatsOptions options;
    // The default draws allowed for each figure wanted.
    uint64_t maxDraws = 200;
    // The rule's thresholds: option, text, where it goes, and its range.
    struct Threshold {
        const char* option;
        const std::string& text;
        std::optional<double>& value;
        double low, high;
        const char* what;
    };
    const Threshold thresholds[] = {
        {"--min-exponent", a.minExponent, interest.minExponent, -HUGE_VAL, HUGE_VAL, "a number"},
        {"--min-lit", a.minLit, interest.minLit, 0, 1, "a part of the frame from 0 to 1"},
        {"--max-lit", a.maxLit, interest.maxLit, 0, 1, "a part of the frame from 0 to 1"},
        {"--min-dimension", a.minDimension, interest.minDimension, 0, 2, "a dimension from 0 to 2"},
        {"--max-dimension", a.maxDimension, interest.maxDimension, 0, 2, "a dimension from 0 to 2"},
        {"--min-contrast", a.minContrast, interest.minContrast, 0, HUGE_VAL, "a number from 0 up"},
    };
    const bool judging = a.interesting || search || survey;
    for (const Threshold& t : thresholds) {
        if (t.text.empty())
            continue;
        if (!judging)
            throw UsageError(std::string(t.option) + " is for --interesting, --search and --survey");
        const auto value = numberFrom(t.text);
        // The negated range test also refuses NaN; --min-lit 1.5 is refused as outside 0 to 1.
        if (!value || !(*value >= t.low && *value <= t.high))
            throw UsageError(std::string(t.option) + " \"" + t.text + "\" is not " + t.what);
        t.value = *value;
    }
    if (!judging && !a.maxDraws.empty())
        throw UsageError("--max-draws is for --interesting, --search and --survey");
    // Contradictory bounds are refused at once rather than leaving a search that could keep
    // nothing.
    if (interest.minLit && interest.maxLit && *interest.minLit > *interest.maxLit)
        throw UsageError("--min-lit is above --max-lit: no figure could be kept");
    if (interest.minDimension && interest.maxDimension && *interest.minDimension > *interest.maxDimension)
        throw UsageError("--min-dimension is above --max-dimension: no map could be kept");
    if (!a.maxDraws.empty())
        maxDraws = countOption(a.maxDraws, "--max-draws", 1'000'000);
    if (!a.steps.empty()) {
        options.steps = countOption(a.steps, "--steps", 1'000'000'000'000);
        // A value of 999 is refused here, even if countOption accepts it.
        if (options.steps < 1000)
            throw UsageError("--steps " + a.steps + " is below 1000: too few for ten blocks of an estimate");
    }
    // A search's contact sheet shows density pictures coloured by the speed
    // of the orbit, framed to show each figure whole, unless told otherwise:
    // structure, not the pass colours of a frame the figure overflows.
    GivenOptions shown = a.settings;
    if (search && !shown.given("--style") && !shown.given("--colour-by")) {
        shown.set("--style", "density");
        shown.set("--colour-by", "speed");
        if (!shown.given("--points") && !shown.given("--passes"))
            shown.set("--points", "2e7");
    }
    // What is found is judged framed whole, and drawn so unless a view is asked for.
    if ((search || a.interesting) && !shown.given("--center") && !shown.given("--zoom"))
        shown.set("--fit", "yes");
    // A drawn orbit is fitted once it is known to stay bounded (see judgeDraw).
    const bool fit = judging && shown.given("--fit");
    // The fit flag, already saved in fit, is emptied in shown, and the lambda ORs fit into each
    // settings' request.fit instead.
    if (judging)
        shown.set("--fit", "");
    // The lambda captures shown, replayed and fit by value, so it can outlive this function inside
    // the returned job.
    const SettingsFor settingsFor = [shown, replayed, fit](const FigureChoice& choice) {
        RenderSettings s = render::settingsFor(shown, choice, replayed ? &*replayed : nullptr);
        s.request.fit = s.request.fit || fit;
        return s;
    };
    // The thread count comes from the Run rows of the same shown options.
    const int threads = runOptionsOf(shown).threads;
    SearchRequest request{.interest = interest, .options = options, .threads = threads, .settingsFor = settingsFor};
    if (a.sprott.size() == 1) {
        // Each draw a code of the type, its letters from the draw's seed.
        const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(a.sprott[0])));
        request.spaceName = std::string("Sprott's ") + type + " codes";
        // Each draw's seed seeds a Rnd that picks one letter per coefficient of the type.
        request.figureOfDraw = [type](uint32_t seed) {
            Rnd rnd(seed);
            std::string code(1, type);
            for (int k = 0; k < formula::sprottCoefficientCount(type); ++k)
                code += static_cast<char>('A' + std::min(24, static_cast<int>(rnd.next() * 25)));
            return typedFigure(formula::sprottFigureText(code), "Sprott");
        };
    }
    if (search || survey) {
        // These modes draw their own figures, so any caption, file, replay or parameter source is
        // refused.
        if (!a.caption.empty() || !a.from.empty() || !a.replay.empty() || !a.params.empty())
            throw UsageError("--search and --survey draw at random, of --figure or of the slide show's figures");
        const uint64_t count =
            search ? countOption(a.search, "--search", 1000) : countOption(a.survey, "--survey", 1'000'000);
        const RenderFigure* figure = nullptr;
        figure = figureNamed(a);
        // A survey is a measurement: the same draws unless a seed is given.
        const uint32_t seed =
            a.random && !a.randomSeed.empty() ? seedOption(a.randomSeed, "--random") : search ? clockSeed() : 1;
        if (figure)
            settingsFor(drawRandom(figure, seed));  // bad settings are refused before any work
        if (survey) {
            SurveyJob job{.seed = seed, .drawsEach = count, .settingsFor = settingsFor, .interest = interest,
                          .options = options, .threads = threads, .json = a.json};
            if (figure)
                job.figures.push_back(figure);  // a typed figure too
            else
                for (const RenderFigure& f : renderFigures())
                    if (f.inSlideShow)
                        job.figures.push_back(&f);
            return job;
        }
        request.figure = figure;
        request.seed = seed;
        request.wanted = static_cast<size_t>(count);
        // The draw limit is per figure wanted: 200 × 5 allows 1000 draws for a search of 5.
        request.maxDraws = maxDraws * count;
        return SearchJob{.sheet = true, .request = request, .stats = a.stats || a.json, .json = a.json,
                         .output = a.output};
    }
    if (a.interesting) {
        if (!a.random)
            throw UsageError("--interesting draws again and again: give it --random [SEED]");
        // A figure picked as a slide lets the search draw from the whole slide show instead of
        // being fixed to that figure.
        request.figure = choices.front().pickedAsSlide ? nullptr : choices.front().figure;
        request.seed = *choices.front().randomSeed;
        request.maxDraws = maxDraws;
        // Refused now, not after the figure is found.
        if (!a.output.empty())
            checkOutputFile(a.output);
        return SearchJob{.request = request, .stats = a.stats || a.json, .json = a.json, .output = a.output};
    }
    // --stats over several captions cannot name one picture file.
    if (!a.output.empty() && choices.size() > 1)
        throw UsageError("--stats of several captions draws no pictures; leave out -o");
    // Refused now, not after the statistics are printed.
    if (!a.output.empty())
        checkOutputFile(a.output);
    StatsJob job{.options = options, .json = a.json, .picturePath = a.output};
    // Every choice's settings are made here, so bad settings are refused before any statistics are
    // computed.
    for (const FigureChoice& choice : choices)
        job.figures.push_back(settingsFor(choice));
    return job;
}

// --variations: the neighbours of one figure in a grid.
Job variationsJobOf(const Arguments& a, const std::vector<FigureChoice>& choices,
                    const std::optional<RenderSettings>& replayed)
{
    // Builds the grid request, fills in small density defaults that keep a given option over its
    // default, and checks the output path before any drawing.
    const uint64_t count = countOption(a.variations, "--variations", 100);
    if (choices.size() != 1)
        throw UsageError("--variations shows the neighbours of one figure; --all draws several");
    if (!a.video.empty() || !a.saveCounts.empty())
        throw UsageError("--variations draws a grid of pictures; leave out --video and --save-counts");
    VariationRequest request{.count = static_cast<size_t>(count)};
    if (!a.nudge.empty()) {
        const auto nudge = numberFrom(a.nudge);
        // The nudge must lie in (0, 1]; 0 and 1.5 are refused, while 1 is accepted.
        if (!nudge || !(*nudge > 0 && *nudge <= 1))
            throw UsageError("--nudge \"" + a.nudge + "\" is not a part of the random range above 0 and up to 1");
        request.nudge = *nudge;
    }
    // Small density pictures, every one in the frame that shows the figure whole.
    GivenOptions shown = a.settings;
    if (!shown.given("--style"))
        shown.set("--style", "density");
    if (!shown.given("--size"))
        shown.set("--size", "240x180");
    if (!shown.given("--points") && !shown.given("--passes"))
        shown.set("--points", "1e6");
    if (!shown.given("--center") && !shown.given("--zoom"))
        shown.set("--fit", "yes");
    const RenderSettings settings = settingsFor(shown, choices.front(), replayed ? &*replayed : nullptr);
    request.centre = settings.request.choice;
    // A figure with no parameters has nothing to vary, so it is refused before any drawing.
    if (request.centre.figure->parameters.empty())
        throw UsageError(request.centre.figure->name + " has no parameters to vary");
    request.seed = settings.request.seed;
    if (!a.sweep.empty())
        request.sweep = sweepOf(request.centre, a.sweep, request.nudge);
    // The default grid file is the figure's slug with "-variations.png".
    const std::string output =
        a.output.empty() ? slug(request.centre.figure->name) + "-variations.png" : a.output;
    checkOutputFile(output);
    return VariationsJob{.settings = settings, .request = request, .output = output};
}

// Returns true at the first given option of any video row.
bool videoOptionsGiven(const GivenOptions& o)
{
    for (const VideoRow& row : videoRows())
        for (const OptionEntry& entry : row.options)
            if (o.given(entry.longName()))
                return true;
    return false;
}

// Merging is decided first, then sharding, then counts files, then the source of figures. The
// orbit modes come next, then variations, and finally pictures or videos, each checked before any
// job runs.
Plan planOf(const Arguments& a)
{
    if (!a.merge.empty())
        return mergePlanOf(a);
    // A shard needs --save-counts and no picture, since the picture comes only from merging every
    // share.
    if (a.settings.given("--shard") && (a.saveCounts.empty() || !a.output.empty()))
        throw UsageError("--shard counts one share of a picture's orbits into a counts file: give --save-counts "
                         "FILE.exr and no picture, then --merge every share into the picture");
    if (!a.retone.empty() || !a.continueCounts.empty())
        return countsPlanOf(a);
    std::optional<RenderSettings> replayed;
    std::optional<VideoSettings> replayedVideo;
    std::optional<uint32_t> randomSeed;
    std::vector<FigureChoice> choices;
    if (!a.replay.empty()) {
        if (!a.figure.empty() || !a.caption.empty() || !a.from.empty() || a.random)
            throw UsageError(kOneSource);
        const TextChunks text = replayText(a.replay);
        replayed = settingsFrom(text);
        replayedVideo = videoSettingsFrom(text);
        // A replay gives exactly one choice, its own.
        choices = {replayed->request.choice};
    } else if (a.search.empty() && a.survey.empty()) {
        choices = choicesFrom(a, randomSeed);
    }
    if (a.stats || a.json || a.interesting || !a.search.empty() || !a.survey.empty()) {
        if (!a.variations.empty())
            throw UsageError("--variations draws its own grid; leave out --stats, --interesting, --search and --survey");
        if (!a.saveCounts.empty())
            throw UsageError("--save-counts keeps a density picture's counts; --stats, --interesting, --search and "
                             "--survey count none");
        return {.jobs = {orbitJobOf(a, choices, replayed)}};
    }
    if (!a.variations.empty())
        return {.jobs = {variationsJobOf(a, choices, replayed)}};
    if (!a.nudge.empty() || !a.sweep.empty())
        throw UsageError("--nudge and --sweep are for --variations");

    // A video when one is named, or again when a video is replayed to no picture.
    if (!a.video.empty() && !a.output.empty())
        throw UsageError("--video and --output both name the file; give one of them");
    // A video is made when --video is given, or when the replayed text holds a video and no -o
    // asks for a picture.
    const bool video = !a.video.empty() || (replayedVideo && a.output.empty());
    if (!video && a.settings.given("--frames"))
        throw UsageError("--frames makes a part of a video: give --video PART.mkv");
    if (!video && videoOptionsGiven(a.settings))
        throw UsageError("--seconds, --fps, --title, --zoom-to, --morph, --turntable and --ease are for --video");
    std::optional<VideoSettings> videoSettings;
    if (video) {
        videoSettings = replayedVideo.value_or(VideoSettings{});
        applyVideoOptions(*videoSettings, a.settings);
    }
    std::string output = video ? a.video : a.output;
    if (output.empty())
        output = !a.from.empty() && a.all ? fs::path(a.from).stem().string() + ".png"
                 : video ? slug(choices.front().figure->name) + fs::path(a.replay).extension().string()
                         : slug(choices.front().figure->name) + ".png";
    const bool keep = !a.saveCounts.empty();
    if (keep && video)
        throw UsageError("--save-counts keeps one picture's counts, not a video's");
    if (keep && choices.size() > 1)
        throw UsageError("--save-counts keeps one picture's counts; --all draws several");
    // With --save-counts the counts are the result: a picture only when named.
    if (keep && a.output.empty())
        output.clear();
    // Every picture is checked before the first is drawn.
    Plan plan;
    // The caption is told whenever a seed was drawn or several pictures are made, even with
    // --quiet.
    const Telling tell{.caption = randomSeed || choices.size() > 1 || !a.quiet, .randomSeed = randomSeed};
    for (size_t k = 0; k < choices.size(); ++k) {
        const RenderSettings settings = settingsFor(a.settings, choices[k], replayed ? &*replayed : nullptr);
        // An empty path stays empty, which means no picture is drawn beside the counts.
        const std::string path = output.empty() ? output : numbered(output, k, choices.size());
        // A share (of a replayed text, too) is counted only into its counts file.
        if (settings.run.shard && (!keep || !path.empty()))
            throw UsageError("--replay " + a.replay + ": its text is of one share of a picture's orbits (quillon:shard), "
                             "which only --save-counts keeps");
        if (video) {
            checkVideo(settings, *videoSettings, path);
            checkOutputFile(path);
            plan.jobs.push_back(VideoJob{.settings = settings, .video = *videoSettings, .path = path, .tell = tell});
        } else if (keep) {
            if (settings.request.style != Style::Density)
                throw UsageError("--save-counts keeps the counts of a density picture; give --style density");
            checkKeepsCounts(settings);
            // The counts file and the picture must differ, compared as paths.
            if (fs::path(a.saveCounts) == fs::path(path))
                throw UsageError("--save-counts and -o name the same file");
            checkOutputFile(a.saveCounts);
            if (!path.empty())
                checkOutputFile(path);
            plan.jobs.push_back(
                SaveCountsJob{.settings = settings, .countsPath = a.saveCounts, .picturePath = path, .tell = tell});
        } else {
            checkOutputFile(path);
            plan.jobs.push_back(PictureJob{.settings = settings, .path = path, .tell = tell});
        }
    }
    return plan;
}

}  // namespace

// Refuses paths that name a folder, then checks that the parent folder exists, is a folder, and
// allows writing and searching. Each refusal uses the strerror text of its errno.
void checkOutputFile(const std::string& path)
{
    // The words are those of the file's own refusal when it is made.
    const fs::path file(path);
    std::error_code error;
    // "out/" has no file name; the error_code form of is_directory reports failure without
    // throwing.
    if (!file.has_filename() || fs::is_directory(file, error))
        throw UsageError(path + ": names a folder, not a file");
    // A bare file name is written in the current folder.
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    struct stat info {};
    int problem = 0;
    if (::stat(folder.c_str(), &info) != 0)
        problem = errno;
    else if (!S_ISDIR(info.st_mode))
        problem = ENOTDIR;
    else if (::access(folder.c_str(), W_OK | X_OK) != 0)
        problem = errno;
    if (problem != 0)
        throw UsageError("cannot write in " + folder + ": " + std::strerror(problem));
}

// Reads --formula and --sprott into a figure before planning, so the whole plan sees it by name. A
// SettingError raised anywhere in planning becomes a UsageError in the terms of the options.
Plan planFor(const Arguments& a)
{
    try {
        return planOf(withTypedFigure(a));
    } catch (const SettingError& e) {
        throw UsageError(inOptionTerms(e));
    }
}

}  // namespace quillon::render
