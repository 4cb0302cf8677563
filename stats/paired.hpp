#pragma once
// The paired verdict of two sides measured by `pibench --versus`: each pair
// gives the log-ratio of B's figure to A's, and B/A is their geometric mean,
// with an interval that holds at every look.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runlog/runs.hpp"
#include "stats/decision.hpp"
#include "stats/uncertainty.hpp"

namespace report {

using PairedCall = Call;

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

// Why pairs were left out of a paired verdict, and how many for each
// reason ("with a side disturbed (cpu share)", "with a side missing").
using PairsLeftOut = std::map<std::string, int>;

// A pair counts only when neither side was disturbed, as a batch counts
// only its clean runs: the reason it is left out, from its sides' kinds of
// disturbance ("cpu share"); empty when it counts.
std::string disturbed_pair_reason(const std::vector<std::string>& a_kinds, const std::vector<std::string>& b_kinds);
// "3 pairs left out: 2 with a side disturbed (cpu share), 1 with a side
// missing";
// empty when none was.
std::string left_out_words(const PairsLeftOut& left_out);
// Whether most of the pairs tried were disturbed, once there are enough
// to tell; then the advice the session and the report give.
bool mostly_disturbed(int disturbed, int tried);
extern const char* const kMostlyDisturbedAdvice;

// Two rows of the report measured as pairs in one session: B against A.
struct PairedRows {
  RowKey a, b;
  std::string design;
  std::vector<double> log_ratios;  // a whole pair's, in pair order
  std::optional<Paired> verdict;   // "the same" within ±kSameBand
  std::string session;             // its name: its start and a number
  PairsLeftOut left_out;           // the pairs not counted, by why
  int disturbed = 0;               // of them, those with a side disturbed
};

// The sessions with both sides' rows, each whole pair counted once.
// A pair is left out when a side was disturbed (unless `all_runs`), when a
// side has more than one line (logs merged, or a session's name used
// twice), when a side is missing, or when its sides are not the rows of
// the session's first pair (sides relabelled).
std::vector<PairedRows> paired_rows(const std::map<std::string, PairedSession>& sessions, bool all_runs = false);

// "faster", "slower", "same", "undecided": call_key.
inline const char* paired_key(PairedCall call) { return call_key(call); }
// "B faster", "B slower", "the same within ±1 %", "no difference found".
inline std::string paired_words(const Paired& paired, double band) { return call_words(paired.call, band, "B"); }

}  // namespace report
