// CSV: a header and a row a machine.
#include <algorithm>

#include "report/formats/columns.hpp"
#include "report/formats/formats.hpp"

namespace report {

namespace {

std::string csv_field(const std::string& text) {
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (std::none_of(text.begin(), text.end(), special)) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

void write_csv(const Report& r, const Sink& out) {
  // Every column for every input, empty where a row has nothing: a version's
  // header never changes with what the files hold.
  std::string line = "machine";
  for (const Column& c : columns()) {
    if (c.csv != nullptr) line.append(",").append(c.key);
  }
  out(line + ",reference\n");
  for (const MachineSummary& m : r.machines) {
    line = csv_field(m.machine);
    for (const Column& c : columns()) {
      if (c.csv != nullptr) line.append(",").append(csv_field(c.csv(m)));
    }
    // The machine the row is compared with; empty for a row without figures.
    const std::string* reference = reference_of(r, m);
    line.append(",").append(reference != nullptr ? csv_field(*reference) : "");
    out(line + "\n");
  }
}

}  // namespace report
