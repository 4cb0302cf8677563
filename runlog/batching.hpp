#pragma once
// Where Runs puts each run: its batch in its row, and whether it was read
// before.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runlog/run.hpp"

namespace report {

class Batching {
 public:
  static constexpr double kBatchGap = 60;  // seconds between an older log's batches

  // The group of a run of an older log, which names no batch: a new one
  // where its start is a batch gap or more from the row's last such run
  // in the file, or in another file.
  BatchGroup inferred_group(std::size_t row, const Run& run);
  // A row's batch by its group and number, made when new: the last one
  // tried first, then, in a row of many, an index.
  Batch& batch_of(std::vector<Batch>& batches, std::size_t row, BatchGroup group, std::uint32_t number);
  // A disturbed run kept apart, in its batch of left-out runs.
  static void leave_out(Figures& figures, const Run& run, BatchGroup group, std::uint32_t number);
  // The figure first read at a logged run's place, or nullopt when it is
  // new (kept).
  std::optional<double> first_read(std::size_t row, std::uint32_t number, std::int64_t place, double figure);
  // Whether an older log's run was read before: its row, start, interval
  // and figure seen (kept when new).
  bool stamped_before(std::size_t row, const Run& run);

 private:
  // Where the batch of a line of an older log ends: the row's last such
  // line, its file, when it ended (on which clock) and its batch's group.
  struct Unnamed {
    int source;
    double end;
    bool local;
    BatchGroup group;
  };
  struct BatchKey {
    std::size_t row;
    BatchGroup group;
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
  BatchGroup inferred_ = 0;                           // up to the largest group; then the last is taken again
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
  };
  // In blocks, never copied as they grow: a study's millions of names would
  // hold the old array and the new at once. The figures apart, so that a
  // name takes 20 bytes, not 24 with a double's alignment.
  std::deque<NamedBatch> named_batches_;
  std::deque<double> place_figures_;              // by the name's number - 1, beside named_batches_
  NamedBatch& named_batch(std::uint32_t number);  // made when new
  bool first_of_name(const std::vector<Batch>& batches, std::size_t row, std::size_t b) const;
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
};

}  // namespace report
