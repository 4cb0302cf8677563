// The text report keeps to the terminal's width, and each change names its row.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/formats/text.hpp"
#include "report/registry.hpp"

namespace {

TEST(TextWrap, EveryLineKeepsToTheTerminalAndEachChangeNamesItsRow) {
  report::Runs runs;  // a name of 50 characters in 3 rows, each 10 % slower from batch 13
  for (const auto& [digits, copies] : {std::pair{64000, 1}, {32000, 1}, {64000, 2}}) {
    for (int b = 0; b < 48; ++b) {
      // Runs use 450000 for b < 24 and 405000 after, 10 % lower. Each has a 0.3 % sine wobble that
      // differs by digits. Two runs share each batch id, so ids 0–11 are fast and 12–23 slow.
      runs.add(report::Run{"a machine whose name is as long as a record allows",
                           digits,
                           (b < 24 ? 450000.0 : 405000.0) * (1 + 0.003 * std::sin(b * 78.233 + digits)),
                           true,
                           {},
                           nullptr,
                           copies,
                           std::to_string(digits + copies) + "-" + std::to_string(b / 2)});
    }
  }
  const report::Report r = *report::summarise(runs, std::nullopt);
  // display_width counts terminal columns, not bytes, so each narrower width forces more folding.
  for (const int columns : {100, 80, 60}) {
    std::string text;
    report::format_named("text")->write(r, columns, [&](std::string_view piece) { text += piece; });
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(runtime::display_width(line), columns) << line;
  }
  EXPECT_NE(report::render(r, std::string_view("text")).find("allows (32000 digits, 1 copy), after batch 12"),
            std::string::npos);
  // Markdown escapes the parentheses, and no row is folded there.
  EXPECT_NE(report::render(r, std::string_view("markdown")).find(R"(allows \(64000 digits, 2 copies\) | 1 of 1)"),
            std::string::npos);
}

// At width 20: "one two three four" is 18 columns, and adding " five" would make 23. A fold keeps
// the line's indent of 2 plus 2 more. A word with no blank is cut at 20.
TEST(TextWrap, FoldsAtBlanksAndCutsWhatCannotFold) {
  const std::pair<const char*, const char*> cases[] = {
      {"one two three four five six seven\n", "one two three four\nfive six seven\n"},
      {"  M, after batch 3 of 9: slower by 10 %\n", "  M, after batch 3\n    of 9: slower by\n    10 %\n"},
      {"abcdefghijklmnopqrstuvwxyz\n", "abcdefghijklmnopqrst\nuvwxyz\n"},
      {"\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 x\n",
       "\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9\nx\n"},
  };
  // "été" is 5 bytes but 3 columns, so five of them with blanks fill 19 columns. Adding " x" makes
  // 21, so x goes to the next line.
  for (const auto& [text, folded] : cases) EXPECT_EQ(report::wrapped(text, 20), folded) << text;
}

}  // namespace
