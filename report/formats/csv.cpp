// CSV: a header and a row a machine.
#include <cstdio>

#include "report/formats/columns.hpp"
#include "report/formats/formats.hpp"
#include "report/formats/paired_row.hpp"

namespace report {

namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The last session whose side B is the row, named.
std::string paired_fields(const PairedRow* p) {
  if (p == nullptr) return ",,,,,,,";
  const std::optional<Paired>& v = p->verdict;
  return "," + csv_field(p->a) + "," +
         (v ? number(v->ratio) + "," + number(v->interval.low) + "," + number(v->interval.high) + "," + p->key
            : std::string(",,,")) +
         "," + std::to_string(p->pairs) + "," + csv_field(p->name);
}

}  // namespace

void write_csv(const Report& r, const Sink& out) {
  // Every column for every input, empty where a row has nothing: a version's
  // header never changes with what the files hold.
  std::string line = "machine";
  for (const Column& c : columns()) {
    if (c.in(kCsv)) line.append(",").append(c.csv_header());
  }
  // The paired verdict's, on the row of a --versus session's side B; last,
  // the row's group by --group-by ("" by none).
  out(line +
      ",reference,paired_with,paired_ratio,paired_low,paired_high,paired_verdict,paired_pairs,paired_session,group\n");
  const std::vector<PairedRow> paired = paired_rows(r);
  for (const MachineRow& m : r.machines) {
    line = csv_field(m.machine);
    for (const Column& c : columns()) {
      if (c.in(kCsv)) line.append(",").append(csv_cell(c.value(m), c.ends));
    }
    // The machine the row is compared with; empty for a row without figures.
    const std::string* reference = reference_of(r, m);
    line.append(",").append(reference != nullptr ? csv_field(*reference) : "");
    line += paired_fields(paired_of(paired, m));
    out(line + "," + csv_field(m.group()) + "\n");
  }
}

}  // namespace report
