/*
 * Finds changes that several machines of one group made in the same direction close together in
 * time, and merges each such run into one FleetEvent. fleet_events collects each row's dated
 * changes per group, splits them by direction, sorts them by time and chains them. Each chain is
 * passed to event_of only when it spans enough distinct machines for its group's size.
 */
#include "report/verdict/events.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace report {

namespace {

// One row's change, with the start times of the batches just before and just after it.
struct Dated {
  const MachineRow* row;
  const RowChange* change;
  double before, after;  // the starts of the batches either side of it
};

// A fifth of the group, rounded up, capped at kEventMachines and never below 2: 6 rows need 2, 12
// need 3, 30 still need 3.
int least_machines(int group_machines) {
  return std::max(2, std::min(kEventMachines, (group_machines + kEventShareOfGroup - 1) / kEventShareOfGroup));
}

// from and to start at the front change's window and widen to cover every change. Each fact change
// is keyed by its text and counts distinct machines, and an empty value is shown as "(none)".
FleetEvent event_of(const std::vector<Dated>& together, int group_machines) {
  const MachineRow& first = *together.front().row;
  FleetEvent e{first.group(),           first.digits,           first.copies, 0, group_machines, 0, std::nullopt,
               together.front().before, together.front().after, "",           0};
  std::set<const MachineRow*> machines;
  std::vector<double> logs;
  std::map<std::string, std::set<const MachineRow*>> facts;
  for (const Dated& d : together) {
    machines.insert(d.row);
    e.changes.push_back(d.change);
    logs.push_back(std::log(d.change->ratio));
    e.from = std::min(e.from, d.before);
    e.to = std::max(e.to, d.after);
    for (const FactChange& f : d.change->facts) {
      facts[std::string(f.name) + " " + (f.before.empty() ? "(none)" : f.before) + " -> " +
            (f.after.empty() ? "(none)" : f.after)]
          .insert(d.row);
    }
  }
  e.machines = static_cast<int>(machines.size());
  double mean = 0, s = 0;
  // The mean of the log ratios, so exp(mean) is their geometric mean. There is one log per change,
  // so a machine with two changes in the run counts twice.
  for (const double l : logs) mean += l / static_cast<double>(logs.size());
  for (const double l : logs) s += (l - mean) * (l - mean);
  e.ratio = std::exp(mean);
  // The interval needs at least two changes; with one it stays nullopt.
  if (logs.size() >= 2) {
    const double half = student_t_quantile(0.975, static_cast<double>(logs.size() - 1)) *
                        std::sqrt(s / static_cast<double>(logs.size() - 1) / static_cast<double>(logs.size()));
    e.interval = Interval{std::exp(mean - half), std::exp(mean + half)};
  }
  for (const auto& [words, rows] : facts) {
    // A strictly greater count is needed, so on a tie the fact text first in map order is kept.
    if (static_cast<int>(rows.size()) > e.facts_machines) {
      e.facts = words;
      e.facts_machines = static_cast<int>(rows.size());
    }
  }
  return e;
}

}  // namespace

// count holds every row that has runs, including rows without history. Only changes whose batches
// on both sides have a start time can be dated.
std::vector<FleetEvent> fleet_events(const Report& r) {
  std::map<std::tuple<std::string, int, int>, std::pair<int, std::vector<Dated>>> groups;
  for (const MachineRow& m : r.machines) {
    if (m.runs == 0) continue;
    auto& [count, changes] = groups[group_key(m)];
    ++count;
    if (!m.history) continue;
    for (const RowChange& c : m.history->changes) {
      const std::optional<double>& before = m.history->batches[c.after - 1].start;
      const std::optional<double>& after = m.history->batches[c.after].start;
      if (before && after) changes.push_back(Dated{&m, &c, *before, *after});
    }
  }
  std::vector<FleetEvent> events;
  for (auto& [key, group] : groups) {
    // Named apart: a lambda below takes the count, which a structured binding cannot give it.
    const int count = group.first;
    auto& changes = group.second;
    // Two passes, one over changes with a ratio below 1 and one over the rest, so changes in
    // opposite directions never merge.
    for (const bool slower : {true, false}) {
      std::vector<Dated> way;
      for (const Dated& d : changes) {
        if ((d.change->ratio < 1) == slower) way.push_back(d);
      }
      std::sort(way.begin(), way.end(), [](const Dated& a, const Dated& b) { return a.after < b.after; });
      // Chained: each change joins the run before it where its window
      // overlaps the run's or it comes within a day of the run's latest.
      std::vector<Dated> together;
      // reach is the latest after in the current chain.
      double reach = 0;
      const auto close = [&] {
        std::set<const MachineRow*> machines;
        for (const Dated& d : together) machines.insert(d.row);
        // Emitted only with enough distinct machines; either way the chain is cleared.
        if (static_cast<int>(machines.size()) >= least_machines(count)) events.push_back(event_of(together, count));
        together.clear();
      };
      for (const Dated& d : way) {
        // A new chain starts only when both tests fail. With reach at 1000, a change whose before
        // is 1200 and whose after is 100000 more than the last after closes the chain.
        if (!together.empty() && d.before > reach && d.after - together.back().after > kEventNearSeconds) close();
        if (together.empty()) reach = d.after;
        together.push_back(d);
        reach = std::max(reach, d.after);
      }
      if (!together.empty()) close();
    }
  }
  // Events of every group and direction are ordered by their first window's start.
  std::sort(events.begin(), events.end(), [](const FleetEvent& a, const FleetEvent& b) { return a.from < b.from; });
  return events;
}

}  // namespace report
