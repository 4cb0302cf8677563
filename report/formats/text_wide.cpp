// The wide text table, every column: a row a machine, a bar at its median,
// notes below.
#include <algorithm>
#include <vector>

#include "report/formats/columns.hpp"
#include "report/formats/formats.hpp"
#include "report/formats/text.hpp"

namespace report {

void write_wide_text(const Report& r, int terminal, const Sink& out) {
  // Each column as wide as its usual width, or its longest cell and a blank.
  std::size_t name_width = 7;
  std::vector<Column> shown;
  for (const Column& c : columns()) {
    if (c.in(kWide)) shown.push_back(c);
  }
  std::vector<std::size_t> widths;
  widths.reserve(shown.size());
  for (const Column& c : shown) widths.push_back(static_cast<std::size_t>(c.width));
  // The cells are worked out again below, rather than kept: a million
  // rows' would take more than the rows.
  double widest = 0;
  for (const MachineRow& m : r.machines) {
    name_width = std::max(name_width, runtime::display_width(m.machine));
    for (std::size_t i = 0; i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], text_cell(shown[i].value(m)).size() + 2);
    }
    widest = std::max(widest, m.median);
  }
  std::string line = padded("machine", name_width);
  for (std::size_t i = 0; i < widths.size(); ++i) line += padded(shown[i].title, widths[i], true);
  // The bar's column: the median against the fastest row's, 30 marks wide.
  out(line + "  median as a bar\n");
  for (const MachineRow& m : r.machines) {
    line = padded(m.machine, name_width);
    for (std::size_t i = 0; i < widths.size(); ++i) line += padded(text_cell(shown[i].value(m)), widths[i], true);
    const auto bar = static_cast<std::size_t>(widest > 0 ? m.median / widest * 30 + 0.5 : 0);
    if (m.runs > 0) {
      line += "  " + std::string(std::max<std::size_t>(bar, 1), '#');
    } else {
      line.erase(line.find_last_not_of(' ') + 1);
    }
    out(line + "\n");
  }
  out(wrapped(text_notes(r), static_cast<std::size_t>(terminal > 0 ? terminal : kTextColumns)));
}

}  // namespace report
