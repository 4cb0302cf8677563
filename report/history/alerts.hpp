#pragma once
// What a report tells that the same report over the batches started before
// a time did not: the changes (and lasting disturbances) it shows now and
// did not show then, so that a daily look alerts once for each.
#include <cstddef>
#include <vector>

#include "stats/history.hpp"

namespace report {

// Changes found then and now are one change when they go the same way and
// their places differ by at most this many batches: a later batch can move
// where a change is placed.
constexpr std::size_t kSameChangeBatches = 2 * kMinSegment;

// The reports before a time that are looked at: over its batches, and over
// one, two ... fewer, down to this many fewer.
constexpr std::size_t kLookedBack = 32;

struct Alerts {
  std::vector<std::size_t> changes;  // in History::changes, those not shown before `since`
  bool disturbance = false;          // the lasting disturbance was not shown before `since`
  bool undated = false;              // a change or disturbance that no batch's start dates
};

// The batches before `since` (seconds since 1970 in UTC): those started
// before it, a batch without a start taking the next that has one; the
// batches after the last with a start are new.
std::size_t batches_before(const History& history, double since);

Alerts alerts_since(const History& history, double since);

}  // namespace report
