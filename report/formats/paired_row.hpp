#pragma once
// A --versus session as a row of the report, worked out once: its figures
// and its sentences, which CSV, JSON, Markdown, the text notes and the
// page's chart of pairs all take from here.
#include <optional>
#include <string>
#include <vector>

#include "report/verdict/summary.hpp"

namespace report {

struct PairedRow {
  const PairedRows* session;  // its pairs, which the page's chart plots
  std::string b, a;           // the sides' machines
  int digits;
  std::string name, design;       // the session's
  std::size_t pairs;              // counted
  std::optional<Paired> verdict;  // none with too few pairs
  const char* key;                // the verdict's ("same"); nullptr without one
  std::string sides;              // "<B> against <A>, 32000 digits"
  std::string counted;            // "paired, 24 duet pairs counted, session <name>", and the pairs left out
  std::string sentence;           // "B/A 0.9950, 95 % interval 0.9820 to 1.0080 at every look: ... (counted)"
  std::string brief;              // the chart's: "0.9950, the same within ±1 % (counted)"
};

// The report's --versus sessions, in its order.
std::vector<PairedRow> paired_rows(const Report& r);

// The last session whose side B is the row; nullptr for none.
const PairedRow* paired_of(const std::vector<PairedRow>& paired, const MachineRow& m);

}  // namespace report
