#pragma once
// The columns of a report's row after the machine, listed once for every
// format that has columns: each a typed cell (cells.hpp), which each
// format renders its way.
#include <span>
#include <string>

#include "report/formats/cells.hpp"
#include "report/verdict/summary.hpp"

namespace report {

// The formats a column shows in: the wide text table (and so the Markdown
// table and the page's), the narrow text table, CSV, JSON.
enum Shown : unsigned { kWide = 1, kNarrow = 2, kCsv = 4, kJson = 8 };

struct Column {
  const char* key;    // the CSV header's and the JSON object's name
  const char* title;  // the text and Markdown header's
  int width;          // text: right-aligned in this many columns
  unsigned shown;     // Shown, or'ed; the narrow table's last is left-aligned
  Cell (*value)(const MachineRow&);
  // The narrow table's, where it shows another quantity than `value`.
  Cell (*narrow)(const MachineRow&) = nullptr;
  // CSV writes the interval as its ends, "<key>_low" and "<key>_high",
  // without a "_ci".
  bool ends = false;

  bool in(Shown format) const { return (shown & format) != 0; }
  Cell narrow_value(const MachineRow& m) const { return narrow != nullptr ? narrow(m) : value(m); }
  std::string csv_header() const;
};

std::span<const Column> columns();

}  // namespace report
