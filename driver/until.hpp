#pragma once
// pibench --until P: batch after batch until this machine's level, over
// its batches in the run log since its last change (earlier runs' too), is
// known within +/-P % at 95 %, an interval that holds however often it is
// looked at; with --against FILE, until its ratio to that file's machine
// is decided: faster, slower, or the same within +/-P %.
#include <optional>
#include <string>
#include <vector>

#include "driver/measurement.hpp"
#include "driver/options.hpp"
#include "stats/history.hpp"
#include "stats/sequential.hpp"

namespace driver {

constexpr int kUntilBatches = 30;  // the cap when --batches is not given
// The batches without a clean run, from the first, after which --until
// stops: every run of this host is disturbed.
constexpr int kUntilNoCleanBatches = 3;

// The logarithms of the medians of a row's batches since its last change,
// in time order, as the report's history finds the change.
std::vector<double> current_level(std::vector<report::HistoryBatch> batches);

// Whether an interval of log values is within +-percent on the ratio scale.
bool known_within(const report::AnytimeMean& estimate, double percent);

class Until {
 public:
  // Reads --against's file and picks its machine at the batch's digits
  // and copies; says what is wrong and ends with status 2 when it cannot.
  explicit Until(const BenchmarkOptions& options);

  // "until its level is known within +/-2 %".
  std::string goal() const;

  // After a batch whose last run is `run`, the log read again: the line
  // of what is known so far; decided() tells whether to stop. Of the
  // `done` batches of this run, `own` count (with a run that counts): the
  // newest.
  std::string look(const MeasuredRun& run, int own, int done);
  bool decided() const { return decided_ || no_clean_; }

  // Why it stopped, after `batches` batches of this run.
  std::string end_line(int batches) const;

 private:
  std::string level_words() const;
  std::string ratio_words() const;
  std::string more_words() const;
  std::string within_words() const;
  std::string more_within_cap(int more, const std::string& goal) const;

  std::string log_;
  int digits_, copies_;
  bool all_runs_;         // disturbed runs count too
  double percent_value_;  // P
  double limit_;          // log(1 + P)
  std::string percent_;
  std::string against_;         // the machine compared with; empty without --against
  std::vector<double> theirs_;  // its log batch medians since its last change
  std::vector<double> mine_;
  std::optional<report::AnytimeMean> estimate_;
  bool decided_ = false;
  bool no_clean_ = false;  // stopped: no batch of this run had a clean run
  int cap_, done_ = 0, own_ = 0;
};

}  // namespace driver
