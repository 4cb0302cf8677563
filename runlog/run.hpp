#pragma once
// A run as the report reads it from a file, and a row's figures batch by
// batch: the data Runs gathers and Batching places.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runlog/batch_figures.hpp"
#include "runlog/labels.hpp"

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

// A batch's group: a record file's number, an inferred batch's (negative),
// 0 for a named batch. Four bytes: a study's history holds millions of
// batches, and an inferred batch takes a line at least.
using BatchGroup = std::int32_t;

// The figures of one batch of a row, in the order read. 40 bytes.
struct Batch {
  std::uint32_t number;  // the log's batch name, numbered from 1 in Runs; 0 when the batch was inferred
  std::uint32_t facts;   // of most of its logged runs (the later on a tie), counted from 1 in Runs::facts(); 0 for none
  BatchGroup group;
  std::uint32_t facts_runs;  // its logged runs with those facts
  BatchFigures figures;
  double start;  // when its first run started, seconds since 1970 in UTC; NaN when no line tells
};
static_assert(sizeof(Batch) <= 40);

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

}  // namespace report
