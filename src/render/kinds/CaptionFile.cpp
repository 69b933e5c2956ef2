#include "render/kinds/CaptionFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "render/image/UsageError.h"

namespace quillon::render {

namespace {

namespace fs = std::filesystem;

// Every line of the text (every Enter writes one between two empty lines).
std::vector<std::string> allLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::string captionFileText(const std::string& path)
{
    std::error_code error;
    if (fs::exists(path, error) && !fs::is_regular_file(path, error))
        throw UsageError("\"" + path + "\" is not a caption file: it is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read \"" + path + "\": " + std::strerror(errno));
    const uintmax_t size = fs::file_size(path, error);
    if (!error && size > kMaxCaptionFileBytes)
        throw UsageError("\"" + path + "\" is larger than " + std::to_string(kMaxCaptionFileBytes >> 20) +
                         " MiB, too large for a caption file");
    std::string text(error ? 0 : static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        throw UsageError("cannot read \"" + path + "\": " + std::strerror(errno));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::vector<std::string> captionLines(std::string_view text)
{
    std::vector<std::string> lines = allLines(text);
    std::erase_if(lines, blank);
    return lines;
}

std::vector<FigureChoice> captionsOf(std::string_view text, const std::string& name, int line, bool all)
{
    // Counted before they are parted: each line parted takes memory of its own.
    const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
                         (text.empty() || text.back() == '\n' ? 0 : 1);
    if (count > kMaxCaptionLines)
        throw UsageError("\"" + name + "\" has " + std::to_string(count) + " lines, more than the " +
                         std::to_string(kMaxCaptionLines) + " a caption file may hold");
    const std::vector<std::string> lines = allLines(text);
    if (line != 0) {
        if (line < 1 || static_cast<size_t>(line) > lines.size())
            throw UsageError("\"" + name + "\" has no line " + std::to_string(line) + " (it has " +
                             std::to_string(lines.size()) + ")");
        if (blank(lines[static_cast<size_t>(line - 1)]))
            throw UsageError("line " + std::to_string(line) + " of \"" + name + "\" is empty");
        return {parseCaption(lines[static_cast<size_t>(line - 1)])};
    }
    std::vector<FigureChoice> out;
    for (const std::string& caption : lines)
        if (!blank(caption))
            out.push_back(parseCaption(caption));
    if (out.empty())
        throw UsageError("\"" + name + "\" holds no caption");
    if (!all)
        return {out.back()};  // the caption kept last
    return out;
}

}  // namespace quillon::render
