/*
 * Builds the fixed notes that the text and page formats print under a report. Two are constant:
 * what rows of several copies show, and how the intervals and verdicts are made. The third reads
 * only the report's left-out counts and is empty when no run was left out, so a caller prints it
 * as it comes.
 */
#include "report/formats/formats.hpp"

namespace report {

std::string copies_text() {
  return "Rows of more than one copy show the throughput of the copies run at once, and compare "
         "with the reference's row at as many copies. Scaling: that median over the copies times the "
         "same machine's median at one copy and the same digits; 1.00 is perfect.\n";
}

std::string batches_text() {
  return "95 %: the median's interval by order statistics (from 6 runs). Relative: the geometric mean "
         "of each batch's median over the reference's (by default the middle row). The verdict allows "
         "for looking again: its interval holds at 95 % however often the report is run as batches are "
         "added (a confidence sequence over batches, from 4 a side, allowing for the host's drift), so "
         "it starts wider. The runs of one batch share the host's pace of the moment, so only "
         "batches measured at other times show how that pace drifts. A lasting drift looks like "
         "another machine: spread the batches in time (--pause) or over the day.\n";
}

std::string left_out_text(const Report& r) {
  if (r.left_out_runs == 0) return "";
  std::string why;
  // Joins the reasons in r.left_out's own order, each with its count and a comma between them:
  // reasons a with 2 and b with 1 give "a 2, b 1".
  for (const auto& [kind, count] : r.left_out) why += (why.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  return std::to_string(r.left_out_runs) + (r.left_out_runs == 1 ? " disturbed run" : " disturbed runs") +
         " left out of the figures (" + why + "); --all-runs keeps them.\n";
}

}  // namespace report
