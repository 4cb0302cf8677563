/*
 * Decides, batch after batch, when --until has measured enough. Until's constructor fixes the
 * digits, copies, percentage and cap. With --against, it also reads the other file once and keeps
 * that machine's current level as log medians in theirs_. After each batch, look rereads the whole
 * run log, finds this machine's row, takes the log medians since the last change of level, and
 * asks report for an interval, either of the level itself or of its difference from theirs_. It
 * stores the estimate, the counts and the decision, which the word methods and end_line read
 * afterwards. Levels are kept as logarithms, so ratios become differences and a percentage becomes
 * log1p of its fraction.
 */
#include "driver/until.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include "driver/run_log.hpp"
#include "runlog/machine_names.hpp"
#include "runlog/read.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"
#include "runtime/unit.hpp"
#include "stats/decision.hpp"
#include "stats/history.hpp"
#include "stats/numbers.hpp"

namespace driver {

namespace {

using report::AnytimeMean;
using report::Dependence;

std::string batches_text(int count) { return std::to_string(count) + (count == 1 ? " batch" : " batches"); }

// "1 more batch", "4 more batches".
std::string more_batches(int count) {
  // Clamped to at least 1, so "0 more batches" is never said.
  count = std::max(count, 1);
  return std::to_string(count) + (count == 1 ? " more batch" : " more batches");
}

// A log-ratio as a signed percentage: "+2.1 %".
std::string percent_of(double log_ratio) { return report::printed("%+.1f %%", std::expm1(log_ratio) * 100); }

// The runs of a file; nullopt when it cannot be read.
std::optional<report::Runs> runs_of(const std::string& name, bool all_runs) {
  // The Runs object is built with the --all-runs choice. A read that fails but finds the file
  // endless still returns the runs, so callers can report why through runs->endless.
  std::optional<report::Runs> runs(std::in_place, all_runs);
  runtime::FileUnit file;
  if (!file.open_stream_for_reading(name.c_str())) return std::nullopt;
  if (!report::read_runs(file, *runs) && !runs->endless) return std::nullopt;
  return runs;
}

// The batches of a row with figures, as its history takes them; the last
// `own` (this run's, the newest whatever the clock says) after all others.
std::vector<report::HistoryBatch> batches_of(const report::Row& row, std::size_t own = 0) {
  std::vector<report::HistoryBatch> batches;
  for (const report::Batch& batch : row.figures.batches) {
    if (batch.figures.empty()) continue;
    // Batches without figures are skipped. Each kept batch takes its position in the list as its
    // index, a NaN start becomes no start, and its figure is the batch median.
    batches.push_back({std::isnan(batch.start) ? std::nullopt : std::optional<double>(batch.start),
                       static_cast<int>(batch.figures.size()), static_cast<std::uint32_t>(batches.size()),
                       report::median_of(batch.figures), nullptr});
  }
  own = std::min(own, batches.size());
  // An infinite start orders this run's batches after every other batch, whatever the clocks said:
  // with 5 batches and own 2, the last 2 get it. own is first cut to the number of batches kept.
  for (auto b = batches.end() - static_cast<std::ptrdiff_t>(own); b != batches.end(); ++b) {
    b->start = std::numeric_limits<double>::infinity();
  }
  return batches;
}

// The interval need not be symmetric about the mean, so the wider side counts.
double half_width(const AnytimeMean& e) { return std::max(e.interval.high - e.mean, e.mean - e.interval.low); }

[[noreturn]] void against_error(const std::string& problem) {
  runtime::exit_with_error("pibench: " + runtime::displayable(problem));
}

}  // namespace

std::vector<double> current_level(std::vector<report::HistoryBatch> batches) {
  const report::History history = report::make_history(std::move(batches));
  std::vector<double> logs;
  // Only batches from the history's current level onward count, each as the logarithm of its
  // median.
  for (std::size_t b = history.current(); b < history.batches.size(); ++b) {
    logs.push_back(std::log(history.batches[b].median));
  }
  return logs;
}

bool known_within(const AnytimeMean& estimate, double percent) {
  // Both sides are in logs: 2 % allows a half-width of at most log1p(0.02), about 0.0198.
  return half_width(estimate) <= std::log1p(percent / 100);
}

Until::Until(const BenchmarkOptions& options)
    : log_(*options.log),
      digits_(batch_digits(options)),
      copies_(options.copies.value_or(1)),
      all_runs_(options.all_runs),
      percent_value_(*options.until),
      limit_(std::log1p(*options.until / 100)),
      percent_(report::printed("%g", *options.until)),
      cap_(options.batches.value_or(kUntilBatches)) {
  if (!options.against) return;
  const std::string& file = *options.against;
  if (runtime::same_file(file.c_str(), log_.c_str())) {
    against_error("--against '" + file + "' is the run log: its batches would be compared with themselves");
  }
  const std::optional<report::Runs> runs = runs_of(file, all_runs_);
  if (!runs) against_error("cannot read '" + file + "' (--against)");
  if (runs->endless) against_error("cannot read '" + file + "' (--against): " + report::kEndlessWords);
  const std::string at =
      std::to_string(digits_) + " digits" + (copies_ > 1 ? " and " + std::to_string(copies_) + " copies" : "");
  std::set<std::string> names;
  const report::Row* picked = nullptr;
  const std::string wanted = options.reference ? runtime::displayable(*options.reference) : "";
  // Only rows at this batch's digits and copies that hold batches count. Without --reference,
  // picked ends at the last such row, which is accepted below only if it is the sole machine; with
  // --reference, picked is the row whose displayable name equals the wanted one.
  for (const report::Row& row : runs->rows()) {
    if (row.key.digits != digits_ || row.key.copies != copies_ || row.figures.batches.empty()) continue;
    names.insert(row.key.machine);
    if (!options.reference || row.key.machine == wanted) picked = &row;
  }
  const std::string list = report::machine_names_list(names);
  // No matching names and no log lines, yet rows were read: the file was taken as a record file.
  if (names.empty() && !runs->log_lines && !runs->rows().empty()) {
    // A record line tells neither its digits nor a figure finer than a second.
    against_error("'" + file + "' is a record file, whose lines tell no digit count: --against takes a run log");
  }
  if (names.empty()) against_error("'" + file + "' holds no runs at " + at + " to compare with");
  if (picked == nullptr) {
    against_error("no machine named '" + wanted + "' at " + at + " in '" + file + "'; the machines are " + list);
  }
  if (!options.reference && names.size() > 1) {
    against_error("'" + file + "' holds several machines at " + at + ": " + list + "; pick one with --reference NAME");
  }
  against_ = picked->key.machine;
  theirs_ = current_level(batches_of(*picked));
  // A reference too short or too even for an interval is refused here, at construction.
  if (!report::anytime_mean(theirs_, Dependence::kDrifting)) {
    against_error("'" + against_ + "' in '" + file + "' needs 2 batches or more with varying medians at " + at +
                  " to compare with");
  }
}

std::string Until::goal() const {
  if (against_.empty()) return "until its level is known within +/-" + percent_ + " %";
  return "until it is decided against '" + against_ + "': faster, slower or the same within +/-" + percent_ + " %";
}

std::string Until::look(const MeasuredRun& run, int own, int done) {
  mine_.clear();
  done_ = done;
  own_ = own;
  // Without --all-runs, once the allowed number of batches has passed with no clean run, look
  // gives up and end_line reports it.
  if (!all_runs_ && own == 0 && done >= kUntilNoCleanBatches) {
    no_clean_ = true;
    return "so far: no clean run in " + batches_text(done) + "\n";
  }
  // The note about batches without a clean run is left out when disturbed runs count or when every
  // batch had one.
  const std::string dropped =
      all_runs_ || own == done ? ""
                               : "; " + std::to_string(done - own) + " of " + batches_text(done) + " had no clean run";
  // An unreadable log, or no matching row, leaves mine_ empty, and the estimate below then fails.
  if (const std::optional<report::Runs> runs = runs_of(log_, all_runs_)) {
    // The key is built the way the log's rows are named, through logged_machine and displayable;
    // any other form would miss the row.
    const report::RowKey key{runtime::displayable(logged_machine(run)), digits_, copies_};
    const auto row =
        std::find_if(runs->rows().begin(), runs->rows().end(), [&](const report::Row& r) { return r.key == key; });
    if (row != runs->rows().end()) mine_ = current_level(batches_of(*row, static_cast<std::size_t>(own)));
  }
  estimate_ = against_.empty() ? report::anytime_mean(mine_, Dependence::kDrifting)
                               : report::anytime_difference(mine_, theirs_, Dependence::kDrifting);
  if (!estimate_) {
    return "so far: " + batches_text(static_cast<int>(mine_.size())) +
           " of this level in the log, too few (or too even) for an interval" +
           (all_runs_ || !mine_.empty() ? "" : "; disturbed runs are left out (--all-runs counts them)") + dropped +
           "\n";
  }
  const AnytimeMean& e = *estimate_;
  // Alone, the half-width must be within the percentage. Against a machine, decide must give any
  // call but undecided.
  decided_ = against_.empty() ? known_within(e, percent_value_)
                              : report::decide(e.interval, percent_value_ / 100) != report::Call::kUndecided;
  return "so far: " + (against_.empty() ? level_words() : ratio_words()) + (decided_ ? "" : "; " + more_words()) +
         dropped + "\n";
}

// "level 412.3 (403.9 to 420.9, +/-2.1 %) over 6 batches since its last change".
std::string Until::level_words() const {
  const AnytimeMean& e = *estimate_;
  return "level " + report::figure_text(std::exp(e.mean)) + " (" + report::figure_text(std::exp(e.interval.low)) +
         " to " + report::figure_text(std::exp(e.interval.high)) + ", " + within_words() + ") over " +
         batches_text(e.count) + " since its last change";
}

// "ratio 0.912 to 'ref' (-12.0 % to -5.5 %) over 6 batches".
std::string Until::ratio_words() const {
  const AnytimeMean& e = *estimate_;
  return "ratio " + report::printed("%.4g", std::exp(e.mean)) + " to '" + against_ + "' (" +
         percent_of(e.interval.low) + " to " + percent_of(e.interval.high) + ") over " +
         batches_text(static_cast<int>(mine_.size())) + " since its last change";
}

// "+/-2.1 %", or wider than the level itself: "not yet bounded".
std::string Until::within_words() const {
  // A half-width of 0.0198 in logs gives expm1 = 2.0 %; 100 % or more is too wide to quote.
  const double percent = std::expm1(half_width(*estimate_)) * 100;
  return percent < 100 ? "+/-" + report::printed("%.1f", percent) + " %" : "not yet bounded";
}

// The batches that would, at the deviation seen so far, bring the interval
// to the goal; against a machine, the half-width that decides the nearer
// way, its own interval's part left out.
std::string Until::more_words() const {
  const AnytimeMean& e = *estimate_;
  double wanted = limit_;
  if (!against_.empty()) {
    // Taking the two half-widths as adding in squares, this run's own interval must shrink to
    // sqrt(decides^2 - theirs^2). Here decides is the larger of the gap and what the limit leaves
    // beyond it; decides 0.05 with theirs 0.03 leaves 0.04.
    const double gap = std::abs(e.mean), theirs = half_width(*report::anytime_mean(theirs_, Dependence::kDrifting));
    const double decides = std::max(gap, limit_ - gap);
    // When their half-width alone reaches that amount, no number of batches here can decide.
    if (decides <= theirs)
      return "the interval of '" + against_ + "' alone is too wide for more batches here to decide";
    wanted = std::sqrt(decides * decides - theirs * theirs);
    const std::optional<AnytimeMean> mine = report::anytime_mean(mine_, Dependence::kDrifting);
    if (!mine) return "more batches needed";
    return more_within_cap(report::values_to_reach(*mine, wanted) - mine->count, "to decide");
  }
  return more_within_cap(report::values_to_reach(e, wanted) - e.count, "to +/-" + percent_ + " %");
}

// "about 4 more batches to decide", as many more of this run's as would
// count at the share that counted so far; more than the cap leaves, said.
std::string Until::more_within_cap(int more, const std::string& goal) const {
  const int left = cap_ - done_;
  // Only own of the done batches counted, so the count needed is scaled by done/own and rounded
  // up: 3 more with 4 of 5 counted gives (3*5+3)/4 = 4. When no batch has counted yet, the count
  // is used as it stands.
  const long long runs = own_ > 0 ? (static_cast<long long>(std::max(more, 1)) * done_ + own_ - 1) / own_ : more;
  if (runs > left) return "more batches " + goal + " than the cap of " + batches_text(cap_) + " allows";
  return "about " + more_batches(static_cast<int>(runs)) + " " + goal;
}

std::string Until::end_line(int batches) const {
  const std::string after = " after " + batches_text(batches) + " of this run";
  // no_clean_ comes first, because look then made no estimate.
  if (no_clean_) {
    return "stopped: every run of the first " + batches_text(batches) +
           " was disturbed (the processor shared or held); --all-runs counts disturbed runs\n";
  }
  if (!decided_) {
    std::string reached = "no interval yet";
    if (estimate_) {
      const AnytimeMean& e = *estimate_;
      // within_words starts with "+" only when the level is bounded, so "known within" is never
      // put before "not yet bounded".
      reached = against_.empty()
                    ? std::string("its level is ") + (within_words().starts_with("+") ? "known within " : "") +
                          within_words() + ", not the +/-" + percent_ + " % asked"
                    : "undecided against '" + against_ + "', the ratio " + percent_of(e.interval.low) + " to " +
                          percent_of(e.interval.high) + ", neither a difference nor within +/-" + percent_ + " %";
    }
    return "stopped at the cap of " + batches_text(batches) + ": " + reached + " (--batches raises the cap)\n";
  }
  const AnytimeMean& e = *estimate_;
  if (against_.empty()) {
    return "stopped: its level is known within +/-" + report::printed("%.1f", std::expm1(half_width(e)) * 100) +
           " %, as asked," + after + "\n";
  }
  const std::string range = " (" + percent_of(e.interval.low) + " to " + percent_of(e.interval.high) + ")";
  // The console's words keep to ASCII: "+/-" where the report says "±".
  const report::Call call = report::decide(e.interval, percent_value_ / 100);
  const std::string said = call == report::Call::kSame
                               ? "the same as '" + against_ + "' within +/-" + percent_ + " %"
                               : report::call_words(call, percent_value_ / 100) + " than '" + against_ + "'";
  return "stopped: " + said + range + after + "\n";
}

}  // namespace driver
