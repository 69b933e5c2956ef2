// The command line of a job: quillon-render's arguments that make the same
// files, walked from the settings' rows.
#include <algorithm>
#include <stdexcept>

#include "render/jobs/Job.h"
#include "render/record/SettingsText.h"

namespace quillon::render {

namespace {

using Words = std::vector<std::string>;

// Adds more to words in order. Only "--fit" is dropped when already there, so settingsWords and
// videoWords, which may each give it, leave one; any other repeated word is kept.
void append(Words& words, const Words& more)
{
    for (const std::string& word : more)
        // A flag given twice says no more than once (--fit of the picture and of its frames).
        if (word != "--fit" || std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
}

// A word made only of letters, digits and -_=.,/:+@% stays bare. Any other word, the empty one
// included, goes inside single quotes. Each quote within it ends the quoting, is escaped and
// reopens it, so it's becomes 'it'\''s' and an empty word becomes ''.
std::string quoted(const std::string& word)
{
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789-_=.,/:+@%") == std::string::npos)
        return word;
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// Each job's settings words come first and the flags of its files after them. Retone and continue
// name the counts file and add only the look group of their settings.
std::vector<std::string> argumentsOf(const Job& job)
{
    Words words;
    std::visit(
        [&](const auto& j) {
            using J = std::decay_t<decltype(j)>;
            if constexpr (std::is_same_v<J, PictureJob>) {
                append(words, settingsWords(j.settings));
                append(words, {"-o", j.path});
            } else if constexpr (std::is_same_v<J, VideoJob>) {
                // Frames fitted one by one start from the picture fitted to its orbit.
                RenderSettings picture = j.settings;
                if (j.video.motion.fitFrames) {
                    picture.request.fit = true;
                    picture.request.view.reset();
                }
                append(words, settingsWords(picture));
                append(words, videoWords(j.video));
                append(words, {"--video", j.path});
            } else if constexpr (std::is_same_v<J, SaveCountsJob>) {
                append(words, settingsWords(j.settings));
                append(words, {"--save-counts", j.countsPath});
                if (!j.picturePath.empty())
                    append(words, {"-o", j.picturePath});
            } else if constexpr (std::is_same_v<J, RetoneJob>) {
                append(words, {"--retone", j.stored->path});
                append(words, settingsWords(j.settings, Group::Look));
                append(words, {"-o", j.path});
            } else if constexpr (std::is_same_v<J, ContinueJob>) {
                append(words, {"--continue", j.stored->path, "--points", std::to_string(j.more)});
                append(words, settingsWords(j.settings, Group::Look));
                if (!j.picturePath.empty())
                    append(words, {"-o", j.picturePath});
            } else if constexpr (std::is_same_v<J, MergeCountsJob>) {
                // A merge of counts and a join of video parts both start with --merge, followed by
                // the shares or parts in the order held and then the output flags.
                words.push_back("--merge");
                append(words, j.shares);
                if (!j.countsPath.empty())
                    append(words, {"--save-counts", j.countsPath});
                if (!j.picturePath.empty())
                    append(words, {"-o", j.picturePath});
            } else if constexpr (std::is_same_v<J, JoinVideoJob>) {
                words.push_back("--merge");
                append(words, j.parts);
                append(words, {"--video", j.path});
            } else {
                // Reached by the stats, search, survey and variations jobs, the four alternatives
                // not handled above.
                throw std::logic_error("the command line of statistics, searches and surveys is their own");
            }
        },
        job);
    return words;
}

// The program's name stays bare and each argument follows a space, quoted where needed: {"-o", "my
// picture.png"} gives quillon-render -o 'my picture.png'.
std::string commandLineText(const std::vector<std::string>& arguments)
{
    std::string text = "quillon-render";
    for (const std::string& word : arguments)
        text += " " + quoted(word);
    return text;
}

}  // namespace quillon::render
