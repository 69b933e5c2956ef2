// Every setting of a picture and of a video, one row each: the options that
// give it on a command line (with their --help), its keys in a picture's
// text, and how it is read from either and written to either. Picture text,
// counts-file attributes, video tags, quillon-render's options and --help,
// the command lines the studio shows and the studio's saved settings all walk
// these rows; a new setting is one more row and the code that uses it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/PictureText.h"
#include "render/image/PngFile.h"
#include "render/record/Settings.h"
#include "render/record/VideoSettings.h"

namespace quillon::render {

// Which record a setting belongs to. Request settings say how counts are
// counted: a counts file keeps them, and only its look may be changed.
enum class Group { Request, Look, Run, Video };

// An option as the command line's table takes it.
struct OptionEntry {
    enum class Kind { Text, Whole, Flag, List };
    std::string names;     // "-n,--points": the short alias, then the long name
    std::string typeName;  // what --help shows of the value: "N", "log|eq|flame"
    std::string help;
    Kind kind = Kind::Text;

    // "--points"
    std::string longName() const;
};

// The options given on a command line, by their long names: text as typed
// (a whole number's as the option took it), flags and repeated options. An
// option is given when its text is not empty, or its number not 0.
class GivenOptions {
public:
    void set(const std::string& option, std::string text) { texts_[option] = std::move(text); }
    void add(const std::string& option, std::string text) { lists_[option].push_back(std::move(text)); }
    bool given(std::string_view option) const;
    const std::string& text(std::string_view option) const;
    const std::vector<std::string>& list(std::string_view option) const;
    // Whether the options change the settings of a replayed picture or video
    // (or of a counts file) rather than make new ones.
    bool replayed = false;

private:
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, std::vector<std::string>, std::less<>> lists_;
};

// A picture's text as read, by its keys without "quillon:"; reading a value
// that is not there or does not make sense throws UsageError in the words a
// message about the picture uses.
class TextValues {
public:
    explicit TextValues(const TextChunks& text);
    bool has(const std::string& key) const { return values_.count(key) > 0; }
    const std::string& need(const std::string& key) const;
    // A whole number from 0 up to `most`.
    uint64_t whole(const std::string& key, double most) const;
    double number(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

// A picture's text as written: what the window's own pictures also say
// (app/PictureText.h), then the other keys in the rows' order.
struct TextOut {
    PictureFacts facts;
    TextChunks more;
    void add(const char* key, std::string value);
};

// The words of a command line after the program's name.
using Words = std::vector<std::string>;

template <typename Record>
struct SettingRow {
    const char* name;  // as its SettingError names it: "tone", "supersampling"
    Group group;
    std::vector<OptionEntry> options;  // in --help's order
    // Where its keys stand in a picture's text: rows are read and written in
    // this order (0: no keys).
    int textOrder = 0;
    void (*fromOptions)(Record&, const GivenOptions&) = nullptr;
    void (*fromText)(Record&, const TextValues&) = nullptr;
    void (*toText)(const Record&, TextOut&) = nullptr;
    // The options that give the setting as the record has it, where it is
    // not what the command line makes of the options before.
    void (*toWords)(const Record&, Words&) = nullptr;
};

using PictureRow = SettingRow<RenderSettings>;
using VideoRow = SettingRow<VideoSettings>;

// In --help's order.
std::span<const PictureRow> pictureRows();
std::span<const VideoRow> videoRows();

}  // namespace quillon::render
