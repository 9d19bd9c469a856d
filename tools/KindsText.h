// What the kinds commands' outputs share: how a table shows texts and figures, and the kinds
// as words and JSON.
#ifndef TARNWICK_TOOLS_KINDSTEXT_H
#define TARNWICK_TOOLS_KINDSTEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KindsModel.h"

namespace tarnwick_tool {

// How wide the table lets a header and each example be, in characters.
constexpr std::size_t kHeaderWidth = 24;
constexpr std::size_t kExampleWidth = 24;

// A kind's id, "-" for no kind.
std::string KindText(const KindsModel& model, int kind);
// A kind in a sentence: its id, or "no kind".
std::string KindWords(const KindsModel& model, int kind);
// A kind in JSON: its id as a string, null for no kind.
std::string JsonKind(const KindsModel& model, int kind);
// What counted against a column's kind (TARNWICK_AGAINST_* bits), as words: "chance", "case".
std::vector<std::string> AgainstWords(unsigned against);
// A share or confidence with three decimals.
std::string Fixed(double number);
double ShareOf(std::uint64_t part, std::uint64_t whole);
// Text as a table shows it: on one line, cut to width characters with "..." at the cut.
std::string Displayed(std::string_view text, std::size_t width);
// The characters of valid UTF-8 text.
std::size_t Width(const std::string& text);

class Table {
  public:
    explicit Table(std::vector<bool> rightAligned) : m_right(std::move(rightAligned)) {}

    void Add(std::vector<std::string> cells) { m_cells.push_back(std::move(cells)); }
    // Columns two spaces apart, numbers to the right, nothing after the last cell.
    std::string Text() const;

  private:
    std::vector<bool> m_right;
    std::vector<std::vector<std::string>> m_cells;
};

}  // namespace tarnwick_tool

#endif
