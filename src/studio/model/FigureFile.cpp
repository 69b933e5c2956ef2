#include "studio/model/FigureFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "render/image/OutputFile.h"
#include "render/image/UsageError.h"

namespace quillon::studio {

using namespace render;

namespace {

// The library's Clifford map under a name of the user's own.
std::string templateText()
{
    const RenderFigure* clifford = findFigure("Clifford");
    std::string text = clifford ? clifford->kindOf().definition().value_or("") : "";
    const std::string name = "name: Clifford\n";
    if (text.compare(0, name.size(), name) == 0)
        text.replace(0, name.size(), "name: My Clifford\n");
    return text;
}

}  // namespace

const std::string& formulaTemplate()
{
    static const std::string text = templateText();
    return text;
}


FigureReading readFigureText(std::string_view text)
{
    try {
        return {typedFigure(text, kTypedMenu), std::nullopt};
    } catch (const formula::FormulaError& e) {
        return {nullptr, e};
    }
}

std::optional<std::string> figureFileText(const RenderFigure& figure) { return figure.kindOf().definition(); }

bool isFigureFilePath(const std::string& path)
{
    const std::string suffix = kFigureSuffix;
    if (path.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

std::string withFigureSuffix(const std::string& path) { return isFigureFilePath(path) ? path : path + kFigureSuffix; }

const RenderFigure* readFigureFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read \"" + path + "\": it is missing, or not readable");
    std::string text;
    // A figure file is never larger than a figure's text may be; a larger one
    // is read that far, and refused as the reader refuses it.
    const size_t most = formula::Limits::textBytes + 1;
    text.resize(most);
    in.read(text.data(), static_cast<std::streamsize>(most));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    try {
        return typedFigure(text, kTypedMenu);
    } catch (const formula::FormulaError& e) {
        throw UsageError("\"" + path + "\" is no figure file: " + e.oneLine());
    }
}

void writeFigureFile(const std::string& path, const std::string& text)
{
    const std::string refused =
        "cannot write \"" + path + "\": the folder is missing or not writable, or the disk is full";
    // Written whole beside the old file and then put in its place, as the
    // renderer writes its files: an old figure file is never half overwritten.
    try {
        OutputFile file(path, OutputFile::Temporary::Unnamed);
        std::ofstream out(file.tempPath(), std::ios::binary | std::ios::trunc);
        out << text;
        if (!text.empty() && text.back() != '\n')
            out << '\n';
        out.close();
        if (!out)
            throw UsageError(refused);
        file.commit();
    } catch (const UsageError&) {
        throw;
    } catch (const std::runtime_error&) {
        throw UsageError(refused);
    }
}

}  // namespace quillon::studio
