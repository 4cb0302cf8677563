// --report's part of pibench --help, from the rules themselves: the
// formats from the registry, the batches a verdict needs from the constant
// that rules it, the verdicts in the words the report uses.
#include <string>

#include "report/formats/fleet_words.hpp"
#include "report/formats/text.hpp"
#include "report/formats/verdict_words.hpp"
#include "report/registry.hpp"
#include "report/report.hpp"
#include "report/verdict/groups.hpp"
#include "stats/uncertainty.hpp"

namespace report {

namespace {

// Help is folded to this width whatever the terminal, unlike the report's notes, which follow the
// terminal's columns.
constexpr std::size_t kHelpColumns = 80;

}  // namespace

// The --format choices are read from the registry when called, so a registered format appears
// here. The other lines are not passed through wrapped; their alignment rests on the blanks
// written in.
std::string usage_lines() {
  return "       pibench --report [--format " + format_names("|", "|") +
         "] [--reference NAME]\n"
         "                        [--group-by GROUP] [--machines] [--all-runs] [--wide]\n"
         "                        [--fail-on-change SINCE] [FILE...]\n"
         "                               compare the machines in record files and run logs;\n"
         "                               status 3 when a machine's level changed since SINCE\n";
}

// Constants and verdict words are spliced in rather than written out, so the help states the same
// batch and run counts and the same verdict words the report prints. The paragraph is one line
// with no leading blanks, so wrapped folds it to kHelpColumns with unindented continuation lines.
std::string help_paragraph() {
  return wrapped(
      "--report reads record files (Tarnoval.Dat by default) and run logs, changes nothing, and shows per "
      "machine the runs, the median, best and worst figures, the spread (best - worst) / median and the "
      "median relative to the reference machine (--reference, or else the middle row of the machines at as "
      "many digits and copies in its group by --group-by: " +
          group_by_words() + "; " + kDefaultGroupBy + ", the processor, by default; a fleet of more than " +
          std::to_string(kFleetTableRows) +
          " rows, grouped, shows its groups alone unless --machines), and the disturbed runs, which are left out of "
          "the medians "
          "unless "
          "--all-runs; the median's 95% interval (from " +
          std::to_string(kMinRunsForMedianInterval) +
          " runs), the ratio to the reference over batches (the geometric mean of each batch's median) with "
          "its 95% interval, which holds however often the report is run as batches are added and allows for "
          "the host's drift (from " +
          std::to_string(kLeastAnytimeValues) + " batches a side), and a verdict: " + verdict_word(Verdict::kFaster) +
          ", " + verdict_word(Verdict::kSlower) + ", " + verdict_word(Verdict::kNoDifference) + ", or " +
          verdict_word(Verdict::kOneBatch) +
          ". Runs of several copies make rows of their own, compared at as many copies, with their scaling: "
          "the median throughput / (copies x the median at one copy). Compare machines by several batches at "
          "64000 digits, spread in time:",
      kHelpColumns);
}

}  // namespace report
