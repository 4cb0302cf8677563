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

#include "runlog/batch_figures.hpp"
#include "runlog/batch_names.hpp"
#include "runlog/labels.hpp"
#include "runlog/number_table.hpp"

namespace report {

// What a run log tells of the machine and the build that ran a run, and
// the labels the run was given.
struct MachineFacts {
  std::string cpu, logical_cpus, os, kernel, governor, build, version;
  runlog::Labels labels;
  bool operator==(const MachineFacts&) const = default;
};

// A logged run of `pibench --versus`: its session, pair and side.
struct VersusPlace {
  std::string session, design;
  int pair = 0;
  bool side_b = false;
};

// One measurement: a record line's figure, or a logged run's precise one.
struct Run {
  std::string machine;
  int digits = 0;        // known for logged runs only; 0 when not
  double figure = 0;     // finite and positive
  bool precise = false;  // from a run log, timed to the microsecond
  // What disturbed a logged run, each reason's kind ("cpu share",
  // "uneven"); empty for a clean run or one that could not tell.
  std::vector<std::string> disturbances = {};
  // A logged run's; the runs of a machine mostly share one.
  std::shared_ptr<const MachineFacts> facts = nullptr;
  int copies = 1;  // run at once; the figure is their throughput
  // The batch a logged run names; empty for a record line or an older
  // log's line, which are put in batches by where and when they ran.
  std::string batch = {};
  std::int64_t place = 0;            // a logged run's place in its named batch, from 1; 0 when unknown
  int source = 0;                    // the file, counted from 0
  std::optional<double> start = {};  // seconds since 1970 in UTC, when a log line tells
  bool local_start = false;          // `start` had no offset: the writer's clock, as if UTC
  double elapsed = 0;                // its interval, seconds
  std::optional<VersusPlace> versus = {};
};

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

// The figures of one batch of a row, in the order read.
struct Batch {
  std::uint32_t number;  // the log's batch name, numbered from 1 in Runs; 0 when the batch was inferred
  std::uint32_t facts;   // of most of its logged runs (the later on a tie), counted from 1 in Runs::facts(); 0 for none
  std::int64_t group;    // a record file's number, or an inferred batch's (negative)
  BatchFigures figures;
  double start;                  // when its first run started, seconds since 1970 in UTC; NaN when no line tells
  std::uint32_t facts_runs = 0;  // its logged runs with those facts
};

// The figures of one row, batch by batch.
struct Figures {
  std::vector<Batch> batches;
  int disturbed = 0;             // runs found disturbed, whether their figures count or not
  std::vector<double> left_out;  // the figures of the disturbed runs left out, in the order read
  // The same runs by batch (a batch here holds only its left-out runs),
  // and each such batch's reasons, one kind per reason of each run.
  std::vector<Batch> left_out_batches;
  std::vector<std::vector<std::string>> left_out_kinds;
  std::shared_ptr<const MachineFacts> facts;  // of the row's last logged run; none for record lines
  bool precise = true;                        // every figure from a run log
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
  static constexpr double kBatchGap = 60;  // seconds between an older log's batches
  const Rows& rows() const { return rows_; }
  // The distinct facts the logs held, each kept once.
  const std::vector<std::shared_ptr<const MachineFacts>>& facts() const { return facts_; }
  // The rows, handed over: the summary takes them apart one by one.
  Rows take_rows() &&;

 private:
  // Where the batch of a line of an older log ends: the row's last such
  // line, its file, when it ended (on which clock) and its batch's group.
  struct Unnamed {
    int source;
    double end;
    bool local;
    std::int64_t group;
  };
  std::int64_t inferred_group(std::size_t row, const Run& run);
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
  // A disturbed run kept apart, in its batch of left-out runs.
  static void leave_out(Figures& figures, const Run& run, std::int64_t group, std::uint32_t number);
  // A row's batch by its group and number: the last one tried first, then,
  // in a row of many, an index.
  Batch& batch_of(std::size_t row, std::int64_t group, std::uint32_t number);
  struct BatchKey {
    std::size_t row;
    std::int64_t group;
    std::uint32_t number;
    bool operator==(const BatchKey&) const = default;
  };
  struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const noexcept {
      return (k.row * 0x9E3779B97F4A7C15u) ^ (static_cast<std::size_t>(k.group) * 1000003u) ^ k.number;
    }
  };
  static constexpr std::size_t kIndexedFrom = 8;  // batches from which a row's are indexed
  // A logged run's identity: its row, its batch and its place.
  struct Place {
    std::size_t row;
    std::uint32_t number;
    std::int64_t place;
    bool operator==(const Place&) const = default;
  };
  struct PlaceHash {
    std::size_t operator()(const Place& p) const noexcept {
      return (p.row * 0x9E3779B97F4A7C15u) ^ (static_cast<std::size_t>(p.place) * 1000003u) ^ p.number;
    }
  };
  std::int64_t inferred_ = 0;
  std::unordered_map<std::size_t, Unnamed> unnamed_;  // by row, lines with a start
  std::unordered_map<std::size_t, Unnamed> undated_;  // by row, lines without one
  std::unordered_map<BatchKey, std::size_t, BatchKeyHash> batch_index_;
  // Where each batch name was first made a batch, by its number (from 1):
  // such a batch is found here, outside batch_index_, which a million
  // one-run batches would make heavy. Another row's batch of that name
  // goes to batch_index_. The first run read at place 1 of that name is
  // kept here too, its row and figure: a study's millions of one-run
  // batches need no entry in places_.
  static constexpr std::uint32_t kNoRow = UINT32_MAX;  // none yet
  struct NamedBatch {
    std::uint32_t row = kNoRow, batch = 0, place_row = kNoRow;
    double place_figure = 0;
  };
  // In blocks, never copied as it grows: a study's millions of names would
  // hold the old array and the new at once.
  std::deque<NamedBatch> named_batches_;
  NamedBatch& named_batch(std::uint32_t number);  // made when new
  bool first_of_name(std::size_t row, std::size_t b) const;
  // The figure first read at a run's place, or nullopt when it is new (kept).
  std::optional<double> first_read(std::size_t row, std::uint32_t number, std::int64_t place, double figure);
  std::unordered_map<Place, double, PlaceHash> places_;  // to the figure first read, where not in named_batches_
  // An older log's run, which names no batch, by its start, interval and figure.
  struct Stamp {
    std::size_t row;
    double start, elapsed, figure;
    bool local;
    bool operator==(const Stamp&) const = default;
  };
  struct StampHash {
    std::size_t operator()(const Stamp& s) const noexcept {
      return (s.row * 0x9E3779B97F4A7C15u) ^ std::hash<double>()(s.start) ^
             (std::hash<double>()(s.elapsed) * 1000003u) ^ std::hash<double>()(s.figure);
    }
  };
  std::unordered_set<Stamp, StampHash> stamps_;
  runlog::BatchNames batch_names_;  // a log's batches, each a number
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
