#include "report/history/alerts.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace report {

namespace {

std::optional<double> effective_start(const std::vector<HistoryBatch>& batches, std::size_t b) {
  for (std::size_t i = b; i < batches.size(); ++i) {
    if (batches[i].start) return batches[i].start;
  }
  for (std::size_t i = b; i > 0; --i) {
    if (batches[i - 1].start) return batches[i - 1].start;
  }
  return std::nullopt;
}

}  // namespace

std::size_t batches_before(const History& history, double since) {
  const auto& batches = history.batches;
  // Batches are in time order: the first dated at or after `since` ends
  // them. One without a start takes the next that has one; after the last
  // that has one, nothing dates it (its start, when it had one, contradicted
  // the order of its file) and it is new.
  std::optional<double> next;
  std::size_t before = batches.size();
  for (std::size_t b = batches.size(); b > 0; --b) {
    if (batches[b - 1].start) next = batches[b - 1].start;
    if (!next || *next >= since) before = b - 1;
  }
  return before;
}

Alerts alerts_since(const History& history, double since) {
  Alerts alerts;
  const bool dated = effective_start(history.batches, 0).has_value();
  if (history.disturbance) {
    if (!history.disturbance->shown) {
      alerts.undated = true;
      alerts.disturbance = true;
    } else {
      alerts.disturbance = *history.disturbance->shown >= since;
    }
  }
  if (history.changes.empty()) return alerts;
  if (!dated) {
    alerts.undated = true;
    for (std::size_t c = 0; c < history.changes.size(); ++c) alerts.changes.push_back(c);
    return alerts;
  }
  const std::size_t before = batches_before(history, since);
  if (before == history.batches.size()) return alerts;
  std::vector<double> logs;
  logs.reserve(before);
  for (std::size_t b = 0; b < before; ++b) logs.push_back(std::log(history.batches[b].median));
  // A change near the threshold can be found one morning, missed the next
  // and found again: it was shown if any of the latest reports before
  // `since` (kLookedBack of them, over one batch fewer each) found it.
  // The earliest report that could have found one of them.
  const std::size_t first = history.changes.front().after;
  std::size_t earliest = (first > kSameChangeBatches ? first - kSameChangeBatches : 0) + kMinSegment;
  if (before > kLookedBack && before - kLookedBack > earliest) earliest = before - kLookedBack;
  std::vector<bool> shown(history.changes.size(), false);
  for (std::size_t length = before; length >= earliest && length >= kMinChangeBatches; --length) {
    logs.resize(length);
    for (const Change& then : find_changes(logs).changes) {
      for (std::size_t c = 0; c < history.changes.size(); ++c) {
        const RowChange& now = history.changes[c];
        const std::size_t d = now.after > then.after ? now.after - then.after : then.after - now.after;
        if ((now.ratio > 1) == (then.ratio > 1) && d <= kSameChangeBatches) shown[c] = true;
      }
    }
  }
  for (std::size_t c = 0; c < history.changes.size(); ++c) {
    if (!shown[c]) alerts.changes.push_back(c);
  }
  alerts.undated = alerts.undated || (!alerts.changes.empty() && !history.batches.back().start);
  return alerts;
}

}  // namespace report
