// A figure typed as formulas: a map of one to four variables (x' = ...) or a
// flow (dx/dt = ...) stepped by a fourth-order Runge-Kutta step of dt, with
// named parameters, a start, the two variables a picture shows, a suggested
// view and look, and where the formulas come from. Read from and written to
// the plain text of a figure file; the text written is the figure's identity
// (a picture keeps it, and the compiled code is cached by it).
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formula/Expression.h"

namespace quillon::formula {

inline constexpr int kMaxVariables = 4;  // x, y, z, w
inline constexpr const char* kVariableNames[kMaxVariables] = {"x", "y", "z", "w"};

// What a figure file may hold at most: each refused in one line naming it.
struct Limits {
    static constexpr size_t textBytes = 64 * 1024;
    static constexpr size_t lineBytes = 2000;
    static constexpr size_t nameBytes = 100;
    static constexpr size_t sourceBytes = 1000;
    static constexpr int parameters = 32;
    static constexpr int definitions = 64;  // let lines
    static constexpr int depth = 64;         // nesting of an expression
    static constexpr int nodes = 4096;       // operations of the whole figure
};

// A fault in a figure's text: what is wrong, and where (line and column from
// 1; 0 when it is the whole figure's, as a missing equation).
class FormulaError : public std::runtime_error {
public:
    FormulaError(const std::string& message, int line = 0, int column = 0, std::string lineText = {});
    const std::string& message() const { return message_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& lineText() const { return lineText_; }
    // "line 3, column 8: unknown function "sn": x' = ^sn(a*y)": the line's
    // text with a caret before the column, all on one line.
    std::string oneLine() const;
    // The message, then the line's text and a caret under the column, on lines of their own.
    std::string detailed() const;

private:
    std::string message_;
    int line_, column_;
    std::string lineText_;
};

struct FormulaParameter {
    std::string name;
    double value = 0;      // the default
    double from = 0, to = 0;  // the range a random draw or a search tries
};

// The look a figure suggests: renderer option values, empty where it says nothing.
struct SuggestedLook {
    std::string palette, tone, colourBy;
};

// A suggested view: a centre and the width the frame spans, in the figure's own units.
struct SuggestedView {
    double centerX = 0, centerY = 0, width = 4;
};

enum class FormulaKind { Map, Flow };

struct Definition {
    std::string name;
    uint32_t node = 0;
};

struct FormulaFigure {
    std::string name;
    std::string source;
    FormulaKind kind = FormulaKind::Map;
    double dt = 0.01;  // a flow's step
    std::vector<FormulaParameter> parameters;
    std::vector<Definition> definitions;
    // The expressions; each variable's equation a node of them, -1 where the
    // variable has none (it keeps its value; no variable reads one that has none).
    std::vector<Node> nodes;
    std::array<int32_t, kMaxVariables> equation{-1, -1, -1, -1};
    std::array<double, kMaxVariables> start{};
    std::array<int, 2> show{0, 1};       // the variables across and up the picture
    std::optional<SuggestedView> view;   // none: framed by the orbit
    SuggestedLook look;
    std::optional<bool> chaotic;         // what its source says, where it says

    int variableCount() const;           // with equations
    bool hasVariable(int k) const { return equation[static_cast<size_t>(k)] >= 0; }
    // The variable a picture in depth sees as the third: the first the figure
    // has that it does not show; -1 for a figure of two.
    int depthVariable() const
    {
        for (int k = 0; k < kMaxVariables; ++k)
            if (hasVariable(k) && k != show[0] && k != show[1])
                return k;
        return -1;
    }
    std::vector<double> defaults() const;
};

// Reads a figure file's text. Throws FormulaError.
FormulaFigure readFigure(std::string_view text);
// The figure as a figure file: reading it again gives the same figure, and
// writing that the same text.
std::string figureText(const FormulaFigure& figure);
// An expression as the figure writes it, from its top node.
std::string expressionText(const FormulaFigure& figure, uint32_t node);

}  // namespace quillon::formula
