// The text report keeps to the terminal's width, its notes and change lines
// folded at blanks, and each change names the row it was found in.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/formats/formats.hpp"
#include "report/formats/text.hpp"
#include "report/read/runs.hpp"
#include "runtime/text.hpp"

namespace {

// One machine of a record's longest name in three rows (64000 and 32000
// digits, 2 copies), each 10 % slower from its 13th batch on.
report::Report stepped() {
  const std::string name = "a machine whose name is as long as a record allows";
  report::Runs runs;
  for (const auto& [digits, copies] : {std::pair{64000, 1}, {32000, 1}, {64000, 2}}) {
    for (int b = 0; b < 24; ++b) {
      for (int run = 1; run <= 2; ++run) {
        const double noise = 1 + 0.003 * std::sin(b * 12.9898 + run * 78.233 + digits);
        runs.add(report::Run{name,
                             digits,
                             (b < 12 ? 450000.0 : 405000.0) * noise,
                             true,
                             {},
                             std::nullopt,
                             copies,
                             std::to_string(digits + copies) + "-" + std::to_string(b),
                             run,
                             0,
                             1.8e9 + b * 3600.0});
      }
    }
  }
  return *report::summarise(runs, std::nullopt);
}

TEST(TextWrap, EveryLineKeepsToTheTerminalAndEachChangeNamesItsRow) {
  const report::Report r = stepped();
  for (const report::Format format : {report::Format::kText, report::Format::kWideText}) {
    for (const int columns : {100, 80, 60, 40}) {
      std::string text;
      report::write_report(
          r, format, [&](std::string_view piece) { text += piece; }, columns);
      // The wide table is as wide as its columns, the narrow one no narrower
      // than a name and its verdict; their notes keep to the width.
      std::istringstream lines(format == report::Format::kText && columns >= 60 ? text
                                                                                : text.substr(text.find("\n\n")));
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(runtime::display_width(line), static_cast<std::size_t>(columns)) << columns << ": " << line;
      }
      std::string words = text;  // as one line, whatever the folds
      for (std::size_t at; (at = words.find("\n    ")) != std::string::npos;) words.replace(at, 5, " ");
      for (const char* row : {"allows (64000 digits, 1 copy), after batch 12 of 24",
                              "allows (32000 digits, 1 copy), after batch 12 of 24",
                              "allows (64000 digits, 2 copies), after batch 12 of 24"}) {
        EXPECT_NE(words.find(row), std::string::npos) << columns << ": " << row << "\n" << text;
      }
    }
  }
  const std::string markdown = report::render(r, report::Format::kMarkdown);
  EXPECT_NE(markdown.find(R"(allows \(32000 digits, 1 copy\) | 1 of 1 | after batch 12 of 24)"), std::string::npos)
      << markdown;
}

// A word longer than the line is cut; a line of one word is never lost.
TEST(TextWrap, FoldsAtBlanksAndCutsWhatCannotFold) {
  const struct {
    const char* text;
    std::size_t width;
    const char* folded;
  } cases[] = {
      {"short\n", 30, "short\n"},
      {"one two three four five six seven\n", 20, "one two three four\nfive six seven\n"},
      {"  M, after batch 3 of 9: slower by 10 %\n", 20, "  M, after batch 3\n    of 9: slower by\n    10 %\n"},
      {"abcdefghijklmnopqrstuvwxyz\n", 20, "abcdefghijklmnopqrst\nuvwxyz\n"},
      {"\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 x\n", 20,
       "\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9\nx\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(report::wrapped(c.text, c.width), c.folded) << c.text;
}

}  // namespace
