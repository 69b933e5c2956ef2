#include "render/cli/Options.h"

#include <CLI/CLI.hpp>

#include "formula/CompiledFigure.h"

#include <map>
#include <set>

namespace quillon::render {

namespace {

// A setting's option, filling the arguments' given settings as it parses.
void addSetting(CLI::App& app, Arguments& a, const OptionEntry& entry)
{
    const std::string name = entry.longName();
    switch (entry.kind) {
    case OptionEntry::Kind::Text:
        app.add_option_function<std::string>(
               entry.names, [&a, name](const std::string& value) { a.settings.set(name, value); }, entry.help)
            ->type_name(entry.typeName);
        break;
    case OptionEntry::Kind::Whole:
        // 0 is taken for not given, as the option's default.
        app.add_option_function<int>(
               entry.names, [&a, name](int value) { a.settings.set(name, value ? std::to_string(value) : ""); },
               entry.help)
            ->type_name(entry.typeName);
        break;
    case OptionEntry::Kind::Flag:
        // A flag's value ("--fit=no") is read as a yes or a no, and the last
        // one given holds. Each is made 1 or -1 before the count is summed,
        // which would throw past the parser on "--fit=abc" or a long number.
        app.add_flag_function(
               entry.names, [&a, name](std::int64_t count) { a.settings.set(name, count > 0 ? "yes" : ""); },
               entry.help)
            ->transform([name](const std::string& value) {
                bool on = false;
                if (!CLI::detail::lexical_cast(value, on))
                    throw CLI::ConversionError(name, std::vector<std::string>{value});
                return std::string(on ? "1" : "-1");
            })
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        break;
    case OptionEntry::Kind::List:
        app.add_option_function<std::vector<std::string>>(
               entry.names,
               [&a, name](const std::vector<std::string>& values) {
                   for (const std::string& value : values)
                       a.settings.add(name, value);
               },
               entry.help)
            ->type_name(entry.typeName);
        break;
    }
}

template <typename Row>
void addSettings(CLI::App& app, Arguments& a, std::span<const Row> rows)
{
    for (const Row& row : rows)
        for (const OptionEntry& entry : row.options)
            addSetting(app, a, entry);
}

}  // namespace

std::unique_ptr<CLI::App> commandLine(Arguments& a)
{
    auto app = std::make_unique<CLI::App>(
        "Draws a figure of QUILLON as a PNG picture or a video, without a window.\n"
        "Name the figure with --figure (and --param), --caption, --from, --random or --replay.",
        "quillon-render");
    CLI::App& add = *app;
    add.set_version_flag("--version", "quillon-render " + versionText());
    add.add_option("-f,--figure", a.figure, "figure by its menu name, e.g. Henon, \"Hopalong-2\", \"Eqn 8A\", or a library figure's, e.g. Clifford")->type_name("NAME");
    add.add_option("--formula", a.formula, "a figure typed as formulas in a figure file (the manual page shows how)")->type_name("FILE");
    add.add_option("--sprott", a.sprott, "the figure of one of Sprott's letter codes, e.g. EAGHNFODVNJCP")->type_name("CODE");
    add.add_option("-p,--param", a.params, "a parameter, repeatable; labels as in the caption (a, b, Prandtl)")->type_name("LABEL=VALUE");
    add.add_option("-c,--caption", a.caption, "a caption the program wrote, e.g. from ss_save.txt")->type_name("TEXT");
    add.add_option("--from", a.from, "a caption file such as ss_save.txt (the last caption, or --line / --all)")->type_name("FILE");
    add.add_option("--line", a.line, "the line of the --from file to draw")->type_name("N");
    add.add_flag("--all", a.all, "draw every caption of the --from file into numbered files");
    CLI::Option* random = add.add_option("-r,--random", a.randomSeed,
                                         "parameters (and without --figure the figure) drawn as the random mode does, "
                                         "from SEED (0..16777215; printed when not given)")
                              ->expected(0, 1)
                              ->type_name("[SEED]");
    add.add_option("--replay", a.replay, "make again a picture or video this tool (or the window's Save as .png) wrote")->type_name("FILE");
    add.add_option("--save-counts", a.saveCounts, "keep a density picture's counts in an OpenEXR file (no picture "
                   "unless -o)")->type_name("FILE.exr");
    add.add_option("--retone", a.retone, "a picture from a counts file without counting: its figure, points and "
                   "colour, with any palette, tone and background")->type_name("FILE.exr");
    add.add_option("--continue", a.continueCounts, "count --points N more into a counts file, written back over it "
                   "(no picture unless -o)")->type_name("FILE.exr");
    add.add_option("--merge", a.merge, "add up the counts files of a picture's shares (--shard) into its picture "
                   "(-o) or counts (--save-counts), or join a video's parts (--frames) into it (--video)")
        ->type_name("FILE");
    add.add_option("-o,--output", a.output, "the picture file (default: the figure's name .png)")->type_name("FILE");
    addSettings(add, a, pictureRows());
    add.add_option("--video", a.video, "the figure growing as a video file, .mp4 (H.264) or .webm (VP9); needs ffmpeg")->type_name("FILE");
    addSettings(add, a, videoRows());
    add.add_flag("-q,--quiet", a.quiet, "no progress on stderr");
    add.add_flag("--list", a.list, "list every figure with its parameters, defaults and random ranges");
    add.add_flag("--palettes", a.listPalettes, "list the palettes");
    add.add_flag("--stats", a.stats, "print the orbit's exponents, outcome and dimensions (no picture unless -o)");
    add.add_flag("--json", a.json, "print the statistics as JSON (implies --stats)");
    add.add_flag("--interesting", a.interesting, "with --random: draw again until the figure passes its family's rule");
    add.add_option("--search", a.search, "N interesting random figures of several families, numbered, with captions and an index.html")->type_name("N");
    add.add_option("--survey", a.survey, "N random draws of each slide-show figure (or --figure): how many are turned down")->type_name("N");
    add.add_option("--variations", a.variations, "a grid of N neighbours of the figure, its parameters nudged "
                   "(--seed picks other nudges), with their captions")->type_name("N");
    add.add_option("--nudge", a.nudge, "how far --variations moves each parameter: a part of its random range; "
                   "default 0.05")->type_name("F");
    add.add_option("--sweep", a.sweep, "--variations of one parameter, from FROM to TO (default: --nudge each way)")
        ->type_name("NAME[=FROM:TO]");
    add.add_option("--min-exponent", a.minExponent, "the largest exponent an interesting orbit needs (and chaos with it); "
                   "default: the family's")->type_name("X");
    add.add_option("--min-lit", a.minLit, "the least part of the framed picture an interesting figure lights; default: the family's")->type_name("F");
    add.add_option("--max-lit", a.maxLit, "the most part of the framed picture an interesting figure lights; default: the family's")->type_name("F");
    add.add_option("--min-dimension", a.minDimension, "the least box dimension of an interesting map's picture; "
                   "default: the family's")->type_name("D");
    add.add_option("--max-dimension", a.maxDimension, "the greatest box dimension of an interesting map's picture; "
                   "default: the family's")->type_name("D");
    add.add_option("--min-contrast", a.minContrast, "the least spread of ln(hits) over an interesting picture's lit pixels; "
                   "default: the family's")->type_name("C");
    add.add_option("--max-draws", a.maxDraws, "draws before giving up on a figure; default 200")->type_name("N");
    add.add_option("--steps", a.steps, "steps followed for the exponents (default 1e6 for maps, 1e7 for flows; 2e5 and 2e6 when judging draws)")->type_name("N");
    add.footer("Typed figures (--formula, the library, --sprott): " + formula::compilerStatus() +
               "; QUILLON_INTERPRET=1 interprets them, to the same bits, more slowly.\n\n"
               "Exit status:\n"
               "  0  done\n"
               "  1  failed while working: ffmpeg failed, the disk filled up, out of memory\n"
               "  2  refused: a bad option or value, an input that cannot be read, no ffmpeg\n"
               "  3  nothing of the figure fell inside the frame, or nothing interesting found");
    // A seed is optional, so only the option's count tells that --random was given.
    add.final_callback([&a, random] { a.random = random->count() > 0; });
    return app;
}

std::string inOptionTerms(const SettingError& e)
{
    // The settings by the options that give them, and a hint where one helps.
    static const std::map<std::string, std::string> kOptions = {
        {"parameter", "--param"}, {"colour", "--colour-by"}, {"supersampling", "--aa"}, {"figure", "--figure"},
        {"video", "--video"}};
    static const std::map<std::string, std::string> kHints = {{"figure", " (--list shows them all)"},
                                                              {"palette", " (--palettes lists them)"}};
    static const std::set<std::string> kSettingOptions = [] {
        std::set<std::string> names;
        for (const PictureRow& row : pictureRows())
            for (const OptionEntry& entry : row.options)
                names.insert(entry.longName());
        for (const VideoRow& row : videoRows())
            for (const OptionEntry& entry : row.options)
                names.insert(entry.longName());
        return names;
    }();
    std::string option;
    if (const auto found = kOptions.find(e.setting); found != kOptions.end())
        option = found->second;
    else if (kSettingOptions.count("--" + e.setting))
        option = "--" + e.setting;
    else
        return e.what();
    const auto hint = kHints.find(e.setting);
    return option + " " + e.problem + (hint == kHints.end() ? "" : hint->second);
}

}  // namespace quillon::render
