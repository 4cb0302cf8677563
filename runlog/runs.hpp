#pragma once
// The figures of every machine, as the report gathers them from files.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runlog/batch_names.hpp"
#include "runlog/batching.hpp"
#include "runlog/number_table.hpp"
#include "runlog/run.hpp"

namespace report {

// A row of the report: one machine (as runtime::displayable shows its
// name, so that a name reads the same from every file) at one digit count
// and one number of copies.
struct RowKey {
  std::string machine;
  int digits = 0;
  int copies = 1;
  auto operator<=>(const RowKey&) const = default;
};
// The pairs of one `pibench --versus` session: each pair's lines of A
// and of B, disturbed or not, as many as were read (one, where nothing
// was merged); its sides are the rows of the first lines read.
struct PairedLine {
  double figure;
  RowKey row;
  std::vector<std::string> disturbances;  // the kind of each reason
};
struct PairedSides {
  std::vector<PairedLine> a, b;
};
struct PairedSession {
  std::string design;
  RowKey a, b;
  std::map<int, PairedSides> pairs;
};
struct RowKeyHash {
  std::size_t operator()(const RowKey& key) const noexcept {
    const auto mixed = static_cast<std::size_t>(key.digits) * 1031 + static_cast<std::size_t>(key.copies);
    return std::hash<std::string>()(key.machine) ^ mixed * 0x9E3779B97F4A7C15u;
  }
};

// A row: its key and its figures.
struct Row {
  RowKey key;
  Figures figures;
  // The latest start read of the row in file `latest_source` (-1: none
  // yet): the order a machine's runs were written in is checked within
  // the machine, so that logs of several machines put together are not
  // misdated.
  double latest_start = 0;
  int latest_source = -1;
  // The number of its last logged run's facts in Runs::facts() (0: none
  // yet): a machine's runs mostly share them, found again without a lookup.
  std::uint32_t last_facts = 0;
};

// What the files held: the figures of each row, and the lines that were
// not runs. Memory grows with the rows and their figures only.
//
// A run's batch: the one its log line names; for record lines, each file's
// lines of a machine; for log lines without one (written before batches
// were logged), the runs of a row in one file that each started less than
// a minute after the previous one ended, a start without an offset
// measured only against another such; the lines of a row in one file with
// no start that can be read are one batch.
//
// A logged run is its batch and place: read again (a second copy of its
// log), it is counted once. Record lines have no such identity.
class Runs {
 public:
  // Disturbed runs are counted; their figures count only with `all_runs`.
  // A start more than a day after `now` (seconds since 1970, the reader's
  // clock) is one the clock could not have read.
  explicit Runs(bool all_runs = false, double now = clock_now()) : all_runs_(all_runs), now_(now) {}
  void add(const Run& run);
  // A run to be added soon: what add() will look up for it is begun.
  void expect(const Run& run) const {
    if (!run.batch.empty()) batch_names_.expect(run.batch);
  }
  bool all_runs() const { return all_runs_; }
  std::int64_t skipped_lines = 0;
  std::int64_t long_lines = 0;         // of the skipped, those too long to read
  std::int64_t repeated_lines = 0;     // runs read before, dropped
  std::int64_t conflicting_lines = 0;  // of the repeated, those whose figure differs from the first read
  bool log_lines = false;              // any line was a run log's
  bool endless = false;                // a file was read no further: see kMaxUnread
  // Logged runs whose start contradicts the order their file was written
  // in: before an earlier line's of that file by more than a day, or more
  // than a day after now. Their start is not used: each keeps its place as
  // read, as a line that tells none.
  std::int64_t misdated_lines = 0;
  static constexpr double kClockSlack = 86400;  // seconds: a day
  static double clock_now();
  // The disturbed runs left out, by the kind of each reason.
  std::map<std::string, int> left_out;
  int left_out_runs = 0;
  // The --versus sessions, by name, in the order of their names (their start).
  std::map<std::string, PairedSession> sessions;

  // In the order the files first had them: a row's place is its order
  // among equal medians.
  using Rows = std::deque<Row>;
  const Rows& rows() const { return rows_; }
  // The distinct facts the logs held, each kept once.
  const std::vector<std::shared_ptr<const MachineFacts>>& facts() const { return facts_; }
  // The rows, handed over: the summary takes them apart one by one.
  Rows take_rows() &&;

 private:
  // A batch's facts, those of most of its runs: a batch whose runs differ
  // keeps a count of each in facts_tally_, by its row and place.
  void count_facts(std::size_t row, Batch& batch, std::uint32_t facts);
  std::map<std::pair<std::size_t, std::size_t>, std::map<std::uint32_t, std::uint32_t>> facts_tally_;
  // Whether a run's start contradicts the order its row was read in within
  // its file; a start that does not is the row's latest when later.
  bool misdated(Row& row, const Run& run) const;
  // The row of a run's machine, digits and copies, made when it is new.
  std::size_t row_of(const Run& run);
  void add_in_order(std::size_t row_index, const Run& run);
  runlog::BatchNames batch_names_;  // a log's batches, each a number
  Batching batching_;               // each run's batch, and the runs read before
  std::vector<std::shared_ptr<const MachineFacts>> facts_;
  std::unordered_map<std::string, std::uint32_t> facts_index_;  // the facts joined, to their number
  bool all_runs_;
  double now_;
  Rows rows_;
  // Each row's number (its place in rows_, from 1) by its key, which the
  // table does not copy.
  runlog::NumberTable index_;
};

}  // namespace report
