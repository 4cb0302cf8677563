#pragma once
// Per row: the median, the best and worst figures, the spread, the median
// relative to the reference row's, and how the copies scaled.
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "report/verdict/groups.hpp"
#include "report/verdict/unflagged.hpp"
#include "runlog/runs.hpp"
#include "stats/decision.hpp"
#include "stats/history.hpp"
#include "stats/paired.hpp"
#include "stats/uncertainty.hpp"

namespace report {

constexpr int kFewRuns = 3;                // rows with fewer runs are marked
constexpr double kResolvable = kSameBand;  // the difference the advice plans for

// kNoReference: the reference machine has no row at these copies;
// kNoReferenceAtDigits: it has, but none at these digits (neither is made
// now: such a group has a reference of its own); kAllDisturbed: the row has
// no figure left to compare; kNoVariation: a side's batch medians are all
// equal, so its drift cannot be measured; kTooCoarse: no difference found,
// and the bounds of whole-second figures leave no plan to resolve 1 %;
// kPaired: the row is side B of a --versus session against its reference,
// and its verdict is the session's paired one, so that a pair of programs
// has one verdict.
enum class Verdict : std::uint8_t {
  kReference,
  kFaster,
  kSlower,
  kNoDifference,
  kOneBatch,
  kNoReference,
  kNoReferenceAtDigits,
  kAllDisturbed,
  kNoVariation,
  kTooCoarse,
  kPaired
};
// The last verdict: every format that lists them all goes up to it.
constexpr Verdict kLastVerdict = Verdict::kPaired;

// Laid out small: a report of a million machines holds a million of these.
struct MachineRow {
  std::string machine;
  // By the report's --group-by: "" for none, kUnknownGroup; a fleet has
  // few, each kept once (a million rows would hold a million copies).
  const std::string& group() const { return *group_name; }
  void set_group(std::string group);
  int digits;  // 0 when unknown
  int copies;  // run at once; the figures are their throughputs
  // The runs counted; 0 when every run was disturbed and left out, and
  // then median, best, worst and spread are 0 and mean nothing.
  int runs;
  int disturbed;              // runs found disturbed
  int left_out;               // of them, left out of the figures
  int reference_batches = 0;  // the batches of the row it was compared with
  int first_seen;             // the row's place in the files
  Verdict verdict = Verdict::kOneBatch;
  bool precise;  // every figure from a run log, else timed in whole seconds
  double median, best, worst, spread;
  double centre;  // the geometric mean of its batches' medians; 0 with no figures
  // To the reference machine's row at the same digits and copies, as the
  // ratio of their batches' geometric mean medians; nullopt when it has none.
  // Where either side's level changed, of the two current levels (the
  // batches since each one's last change), as its interval is.
  Unflagged<double> relative;
  Unflagged<double> relative_history;  // over every batch of both
  // With copies: the median over the copies times the same machine's median
  // at one copy and the same digits, 1 for perfect scaling; nullopt when
  // that row is missing.
  Unflagged<double> scaling;
  std::vector<double> left_out_figures;       // their figures, in the order read
  Batches batches;                            // the figures batch by batch, in the order read
  Unflagged<Interval> median_ci;              // from 6 figures
  std::unique_ptr<const BatchRatio> ratio;    // against the reference, from 2 batches a side
  std::unique_ptr<const Plan> plan;           // for no difference found: what would resolve 1 %
  std::shared_ptr<const MachineFacts> facts;  // of its last logged run
  // Its batches in time order and the changes in its level; none for a
  // row of one batch.
  std::unique_ptr<const History> history;
  // Seconds since 1970 in UTC, NaN when unknown (a million rows keep no
  // optional's flag): a row of one batch's start, and when the later of
  // the two current levels of its verdict began, where either side changed.
  double first_start = std::numeric_limits<double>::quiet_NaN();
  double since = std::numeric_limits<double>::quiet_NaN();
  // The batches of its current level (since its last change), as read.
  Batches current_level() const;
  // take(batch) for each of them, in that order, none copied.
  template <class Take>
  void each_current_batch(Take take) const {
    if (!history || history->changes.empty()) {
      for (const std::vector<double>& batch : batches) take(batch);
      return;
    }
    for (std::size_t b = history->current(); b < history->batches.size(); ++b) take(batches[history->batches[b].read]);
  }
  int current_batches() const;
  // When its current level began: the start of the first batch after its
  // last change; nullopt without a change.
  std::optional<double> current_since() const;

  double batch_median(std::size_t b) const;  // worked out when asked: a row keeps no copy

  static const std::string kNoGroup;
  const std::string* group_name = &kNoGroup;  // set_group() sets it
};

// Two to a block of the report's deque, which gives a larger row a block
// of its own.
static_assert(sizeof(MachineRow) <= 256);

struct Report {
  std::string reference;
  std::int64_t skipped_lines;
  std::map<std::string, int> left_out;  // disturbed runs left out, by the kind of reason
  int left_out_runs;
  // The fastest median first, equal ones as the files had them. A deque
  // grows as the rows it is made from are given back.
  std::deque<MachineRow> machines;
  // What the rows are grouped by, and the reference of each group of
  // comparable rows (by group, digits and copies) where the reference
  // machine has no row: the group's middle row.
  GroupBy group_by;
  std::map<std::tuple<std::string, int, int>, std::string> group_references;
  std::int64_t long_lines = 0;         // of the skipped, those too long to read
  std::int64_t repeated_lines = 0;     // runs read before, dropped
  std::int64_t conflicting_lines = 0;  // of those, the ones whose figure differs from the first read
  std::vector<PairedRows> paired;      // the --versus sessions
  bool every_row = false;              // --machines: the text lists every row of a fleet too
  std::int64_t misdated_lines = 0;     // logged runs whose start was not used: see Runs::misdated_lines
};

// a / b for finite positive a and b, kept finite.
double finite_ratio(double a, double b);
// A ratio worked out as exp of a log ratio, kept finite as finite_ratio
// keeps it: the largest double for one past it (a figure of 1e300 over one
// of 1e-300), which JSON could only write as null.
double finite(double ratio);

// The summaries of `runs` (taken apart as it goes), each relative to the
// row of the machine named `reference` at as many copies and digits, the
// fastest of its rows there, or where it has none (or none is named) to the
// middle row there by median, with its intervals and its verdict against
// that row: a reference noise does not choose. Each verdict holds at 95 %
// over every look, a row at a time. A row whose runs were all left out is kept,
// without figures, and is never a reference. nullopt when no row with
// figures is that machine.
// Rows are compared within their group by `group_by` as well.
std::optional<Report> summarise(Runs runs, const std::optional<std::string>& reference,
                                const GroupBy& group_by = GroupBy{"none"});

// A row's group of comparable rows: its group, digits and copies.
std::tuple<std::string, int, int> group_key(const MachineRow& row);

// Whether the rows are in more than one group (digits and copies aside):
// a report of one group says none.
bool several_groups(const Report& report);

// The machine a row is compared with: its group's reference; nullptr for a
// row without figures.
const std::string* reference_of(const Report& report, const MachineRow& row);

}  // namespace report
