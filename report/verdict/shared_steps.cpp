#include "report/verdict/shared_steps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace report {

namespace {

constexpr std::size_t kNoEvent = std::numeric_limits<std::size_t>::max();

// The event of each of a row's changes, in their order; kNoEvent for one of none.
std::vector<std::size_t> events_of(const MachineRow& m, const ChangeEvents& events) {
  std::vector<std::size_t> of;
  if (!m.history) return of;
  for (const RowChange& c : m.history->changes) {
    const auto found = events.event.find(&c);
    of.push_back(found == events.event.end() ? kNoEvent : found->second);
  }
  return of;
}

// The changes at the end of a side's history that are shared: in an event
// the other side has one change in, and it one. A side with two changes in
// one event keeps them as its own.
std::set<std::size_t> shared_tail(const std::vector<std::size_t>& side, const std::vector<std::size_t>& other) {
  const auto once = [](const std::vector<std::size_t>& v, std::size_t e) {
    return e != kNoEvent && std::count(v.begin(), v.end(), e) == 1;
  };
  std::set<std::size_t> tail;
  for (auto e = side.rbegin(); e != side.rend() && once(side, *e) && once(other, *e); ++e) tail.insert(*e);
  return tail;
}

// The places of the trailing changes of a side whose events are in `with`.
std::vector<std::size_t> trailing_in(const std::vector<std::size_t>& side, const std::set<std::size_t>& with) {
  std::size_t first = side.size();
  while (first > 0 && with.contains(side[first - 1])) --first;
  std::vector<std::size_t> places;
  for (std::size_t c = first; c < side.size(); ++c) places.push_back(c);
  return places;
}

// The bounds of a side's segments: where it starts (after its last change
// not shared), each shared step, its end.
std::vector<std::size_t> bounds_of(const MachineRow& m, const std::vector<std::size_t>& shared) {
  const std::vector<RowChange>& changes = m.history->changes;
  std::vector<std::size_t> bounds{shared.front() == 0 ? 0 : changes[shared.front() - 1].after};
  for (const std::size_t c : shared) bounds.push_back(changes[c].after);
  bounds.push_back(m.history->batches.size());
  return bounds;
}

}  // namespace

ChangeEvents::ChangeEvents(const std::vector<FleetEvent>& events) {
  for (const FleetEvent& e : events) {
    for (const RowChange* c : e.changes) event.emplace(c, log_ratio.size());
    log_ratio.push_back(std::log(e.ratio));
  }
}

// A shared step moves both sides' means alike only where each side's mean
// gives it the same weight. Timing the two sides over the same span of
// time would not see to that: machines run their batches at times of their
// own, and one with most of its batches after the step would be moved more
// than one with most before it. So the two are compared segment by
// segment, the segments between their shared steps: in each, both sides
// keep as many batches as the shorter has, and the step then weighs the
// same in both means and drops out of their difference, whatever its size.
// Within a segment neither side changed (its own changes bound the first),
// so which of its batches a side keeps does not move its mean: the first
// segment keeps its latest, so that the two start at the later of their own
// last changes, and each later one its earliest, so that a look after more
// batches only adds to them. A step placed a batch early or late on one
// side moves that side's mean by the step over its batches (3 % over 20,
// 0.15 %), small beside the interval.
//
// The batches before each shared step are lifted by the event's ratio, the
// same figure on both sides, which leaves the difference as it is: only
// the spread of each side's logs and their drift, which the step would
// inflate, are measured on a level series.
ComparedBatches compared_batches(const MachineRow& row, const MachineRow& middle, const ChangeEvents& events) {
  const std::vector<std::size_t> a = events_of(row, events), b = events_of(middle, events);
  const std::vector<std::size_t> shared_a = trailing_in(a, shared_tail(b, a)),
                                 shared_b = trailing_in(b, shared_tail(a, b));
  if (shared_a.empty() || shared_b.empty()) return {};
  const auto events_at = [](const std::vector<std::size_t>& side, const std::vector<std::size_t>& places) {
    std::vector<std::size_t> of;
    of.reserve(places.size());
    for (const std::size_t c : places) of.push_back(side[c]);
    return of;
  };
  const std::vector<std::size_t> steps = events_at(a, shared_a);
  // The same steps in the same order on both, else each keeps its current level.
  if (steps != events_at(b, shared_b)) return {};
  const std::vector<std::size_t> bounds_a = bounds_of(row, shared_a), bounds_b = bounds_of(middle, shared_b);
  ComparedBatches compared;
  for (std::size_t s = 0; s + 1 < bounds_a.size(); ++s) {
    double lift = 0;
    for (std::size_t e = s; e < steps.size(); ++e) lift += events.log_ratio[steps[e]];
    const std::size_t keep = std::min(bounds_a[s + 1] - bounds_a[s], bounds_b[s + 1] - bounds_b[s]);
    if (s == 0) {
      compared.row.push_back(Stretch{bounds_a[1] - keep, bounds_a[1], lift});
      compared.middle.push_back(Stretch{bounds_b[1] - keep, bounds_b[1], lift});
    } else {
      compared.row.push_back(Stretch{bounds_a[s], bounds_a[s] + keep, lift});
      compared.middle.push_back(Stretch{bounds_b[s], bounds_b[s] + keep, lift});
    }
  }
  return compared;
}

std::vector<double> stretch_logs(const MachineRow& m, const std::vector<Stretch>& stretches) {
  std::vector<double> logs;
  for (const Stretch& s : stretches) {
    for (std::size_t b = s.from; b < s.to; ++b) {
      logs.push_back(std::log(median_of(m.batches[m.history->batches[b].read])) + s.lift);
    }
  }
  return logs;
}

std::size_t stretch_batches(const std::vector<Stretch>& stretches) {
  std::size_t n = 0;
  for (const Stretch& s : stretches) n += s.to - s.from;
  return n;
}

}  // namespace report
