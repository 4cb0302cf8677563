#pragma once
// The paired verdict of two sides measured by `pibench --versus`: each pair
// gives the log-ratio of B's figure to A's, and B/A is their geometric mean,
// with an interval that holds at every look.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runlog/runs.hpp"
#include "stats/uncertainty.hpp"

namespace report {

enum class PairedCall : unsigned char { kFaster, kSlower, kSame, kUndecided };

struct Paired {
  double ratio;       // B/A
  Interval interval;  // of B/A, 95 % at every look
  int pairs;
  double deviation;  // of one pair's log-ratio
  PairedCall call;
  int pairs_to_resolve;  // about how many in all bring the interval within the band
};

// nullopt below 2 pairs or with no variation. B is faster or slower when the
// interval leaves out 1, the same when it lies within ±`band` (0.01 for 1 %).
std::optional<Paired> paired_verdict(std::span<const double> log_ratios, double band);

// Two rows of the report measured as pairs in one session: B against A.
struct PairedRows {
  RowKey a, b;
  std::string design;
  std::vector<double> log_ratios;  // a whole pair's, in pair order
  std::optional<Paired> verdict;   // "the same" within ±1 %
};

// The sessions with both sides' rows, each whole pair counted once.
std::vector<PairedRows> paired_rows(const std::map<std::string, PairedSession>& sessions);

// "faster", "slower", "same", "undecided".
const char* paired_key(PairedCall call);
// "B faster", "B slower", "the same within ±1 %", "no difference found".
std::string paired_words(const Paired& paired, double band);

}  // namespace report
