#pragma once
// A report's cell as a typed value, worked out once from a row, and the one
// way each format renders each type: a new column gives a value, a new
// format one renderer.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "report/verdict/summary.hpp"

namespace report {

// Nothing to show: empty in CSV, null in JSON, and the reason, if any, in
// the text tables ("needs 6 runs").
struct Nothing {
  const char* reason = "";
};
struct Count {
  std::int64_t n;
};
// A row's runs, marked in the text tables where they are few.
struct RunCount {
  std::int64_t n;
  bool few;
};
// Seconds or a figure: 7 significant digits, 4 in the narrow table.
struct Figure {
  double value;
};
// A share: "12.3%" in text, 0.1234 in CSV and JSON.
struct Fraction {
  double value;
};
// A ratio: `decimals` in text, 4 in CSV and JSON.
struct Ratio {
  double value;
  int decimals;
};
// The interval of a figure.
struct FigureInterval {
  double low, high;
};
// A ratio with its interval, each end shown on its side of 1.
struct RatioInterval {
  double ratio;
  Interval interval;
};
// The row's verdict: in full, in a few words (the narrow table), or its
// words alone (CSV and JSON).
struct VerdictOf {
  const MachineRow* row;
};
struct Text {
  std::string text;
};
// A structured value: itself in JSON, the count of its items elsewhere.
struct Items {
  nlohmann::ordered_json items;
};

using Cell = std::variant<Nothing, Count, RunCount, Figure, Fraction, Ratio, FigureInterval, RatioInterval, VerdictOf,
                          Text, Items>;

// The wide text table's, and so the Markdown table's and the page's.
std::string text_cell(const Cell& cell);
// The narrow text table's.
std::string narrow_cell(const Cell& cell);
// CSV's, quoted where it must be; `ends` writes an interval as its two
// ends, two fields.
std::string csv_cell(const Cell& cell, bool ends);
// A CSV field, quoted where it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);
nlohmann::ordered_json json_cell(const Cell& cell);

}  // namespace report
