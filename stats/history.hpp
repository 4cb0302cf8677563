#pragma once
// A row followed through time: its batches in the order they started, the
// changes in its level found over their medians, and what else changed
// with each (the machine's facts as its runs logged them).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runlog/runs.hpp"
#include "stats/changes.hpp"
#include "stats/disturbance.hpp"
#include "stats/numbers.hpp"

namespace report {

// One batch of a row: when its first run started (nullopt when no line of
// it tells), its runs, its place as read, its median and the facts of its
// last logged run. 48 bytes: a study's history holds millions.
struct HistoryBatch {
  std::optional<double> start;  // seconds since 1970 in UTC
  int runs;
  std::uint32_t read;  // its place among the row's batches as read
  double median;
  std::shared_ptr<const MachineFacts> facts;
};
static_assert(sizeof(HistoryBatch) <= 48);

// One fact that differs across a change: its name and its two values.
struct FactChange {
  const char* name;
  std::string before, after;
};

struct RowChange {
  std::size_t after;              // the first batch after it, counted from 0 in History::batches
  double ratio;                   // the level after it to the level before it
  Interval interval;              // 95 %
  std::vector<FactChange> facts;  // across the places it may lie at (facts_across); empty when none differ
};

struct History {
  std::vector<HistoryBatch> batches;              // in time order; one without a start after the one read before it
  bool searched = false;                          // false below kMinChangeBatches batches
  std::vector<RowChange> changes;                 // in time order
  std::optional<LastingDisturbance> disturbance;  // its runs disturbed from some batch on, and still
  // The first batch of the current level: after the last change, else 0.
  std::size_t current() const { return changes.empty() ? 0 : changes.back().after; }
};

// The batches of a row as read, put in time order, and searched.
History make_history(std::vector<HistoryBatch> batches);

// The facts that differ between two sets of facts, in a fixed order.
std::vector<FactChange> facts_that_differ(const MachineFacts* before, const MachineFacts* after);

// The facts that differ across a change that may lie at any of the places
// first to last (the indices of the batches after it): each fact's most
// frequent value over the kMinSegment batches before the first place
// against that over the kMinSegment batches from the last on, neither
// reaching past [lo, hi) (the neighbouring changes); a tie goes to the
// value nearer the change.
std::vector<FactChange> facts_across(const std::vector<HistoryBatch>& batches, std::size_t lo, std::size_t first,
                                     std::size_t last, std::size_t hi);

// "slower by 10.2 % (8.1 to 12.0 %)" or "faster by ...".
std::string change_words(const RowChange& change);
// "build GNU 12.2.0, x86_64 Linux, Debug -> ..., ...; ..." or "no fact changed".
std::string facts_words(const RowChange& change);
// When it happened: "between 2026-12-09 13:40 and 14:02" as far as the
// two batches tell.
std::string when_words(const History& history, const RowChange& change);
// The change in one sentence, as every format that says it in one says it:
// "<when>: <change>; <facts>".
std::string change_sentence(const History& history, const RowChange& change);

}  // namespace report
