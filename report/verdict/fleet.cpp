#include "report/verdict/fleet.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "report/verdict/events.hpp"
#include "report/verdict/shared_steps.hpp"
#include "runtime/in_two.hpp"
#include "stats/sequential.hpp"

namespace report {

namespace {

constexpr std::size_t kClaimedPairs = 8;  // claimed at a time by each thread

// The logs of a row's current level's batch medians, in time order.
std::vector<double> level_logs(const MachineRow& m) {
  std::vector<double> logs;
  m.each_current_batch([&](const std::vector<double>& batch) { logs.push_back(std::log(median_of(batch))); });
  return logs;
}

double variance_of(const std::vector<double>& v) {
  double mean = 0, s = 0;
  for (const double x : v) mean += x / static_cast<double>(v.size());
  for (const double x : v) s += (x - mean) * (x - mean);
  return s / static_cast<double>(v.size() - 1);
}

// Between its machines' current log levels (since each one's last change,
// so that a step is not taken for noise), the deviation beyond what each
// level's own noise (the variance of its batches' log medians over their
// count) would give.
std::optional<double> spread_of(const std::vector<const MachineRow*>& rows) {
  std::vector<double> levels;
  double within = 0;
  for (const MachineRow* m : rows) {
    const std::vector<double> logs = level_logs(*m);
    if (logs.size() < 2) continue;
    double level = 0;
    for (const double l : logs) level += l / static_cast<double>(logs.size());
    levels.push_back(level);
    within += variance_of(logs) / static_cast<double>(logs.size());
  }
  if (levels.size() < static_cast<std::size_t>(kLeastGroupForOff)) return std::nullopt;
  within /= static_cast<double>(levels.size());
  return std::sqrt(std::max(0.0, variance_of(levels) - within));
}

}  // namespace

Fleet fleet_of(const Report& r) {
  Fleet fleet;
  std::map<std::tuple<std::string, int, int>, std::vector<const MachineRow*>> rows;
  std::vector<std::tuple<std::string, int, int>> order;
  for (const MachineRow& m : r.machines) {
    if (m.runs == 0) continue;
    auto& group = rows[group_key(m)];
    if (group.empty()) order.push_back(group_key(m));
    group.push_back(&m);
  }
  // The pairs compared: every row of a large enough group but its middle,
  // precise and of enough batches a side, over the batches since the later
  // of their own last changes (a step they took together does not count).
  const ChangeEvents events(fleet_events(r));
  struct Pair {
    const MachineRow *row, *middle;
    ComparedBatches batches;
  };
  std::vector<Pair> pairs;
  for (const auto& key : order) {
    const std::vector<const MachineRow*>& group = rows.at(key);
    const MachineRow* middle = group[(group.size() - 1) / 2];
    std::vector<double> centres;
    centres.reserve(group.size());
    for (const MachineRow* m : group) centres.push_back(m->centre);
    std::sort(centres.begin(), centres.end());
    fleet.groups.push_back(GroupLevel{std::get<0>(key), std::get<1>(key), std::get<2>(key),
                                      static_cast<int>(group.size()), median_of_sorted(centres),
                                      median_interval(centres), spread_of(group), middle});
    if (group.size() < static_cast<std::size_t>(kLeastGroupForOff) || !middle->precise) continue;
    for (const MachineRow* m : group) {
      if (m == middle || !m->precise) continue;
      ComparedBatches batches = compared_batches(*m, *middle, events);
      const bool enough = batches.row.empty()
                              ? std::min(m->current_batches(), middle->current_batches()) >= kLeastAnytimeValues
                              : stretch_batches(batches.row) >= static_cast<std::size_t>(kLeastAnytimeValues);
      if (enough) pairs.push_back(Pair{m, middle, std::move(batches)});
    }
  }
  fleet.compared = static_cast<int>(pairs.size());
  if (pairs.empty()) return fleet;
  fleet.alpha = kAnytimeAlpha / fleet.compared;
  // A middle's own current level is the same for every row of its group
  // compared with it: its mean is worked out once.
  std::map<const MachineRow*, std::optional<AnytimeMean>> middles;
  for (const Pair& p : pairs) {
    if (p.batches.row.empty()) middles.try_emplace(p.middle);
  }
  for (auto& [middle, mean] : middles) mean = anytime_mean(level_logs(*middle), Dependence::kDrifting, fleet.alpha);
  // Each pair's comparison is its own: the pairs are compared in two threads.
  std::vector<std::optional<OffGroup>> off(pairs.size());
  runtime::in_two(pairs.size(), kClaimedPairs, [&](std::size_t i) {
    const auto& [m, middle, batches] = pairs[i];
    std::optional<AnytimeMean> d;
    if (batches.row.empty()) {
      const std::optional<AnytimeMean> mean = anytime_mean(level_logs(*m), Dependence::kDrifting, fleet.alpha);
      if (const std::optional<AnytimeMean>& of_middle = middles.at(middle); mean && of_middle)
        d = anytime_difference(*mean, *of_middle);
    } else {
      d = anytime_difference(stretch_logs(*m, batches.row), stretch_logs(*middle, batches.middle),
                             Dependence::kDrifting, fleet.alpha);
    }
    if (!d || (d->interval.low <= 0 && d->interval.high >= 0)) return;
    off[i] =
        OffGroup{m, finite(std::exp(d->mean)), {finite(std::exp(d->interval.low)), finite(std::exp(d->interval.high))}};
  });
  for (std::optional<OffGroup>& o : off) {
    if (o) fleet.off.push_back(*o);
  }
  return fleet;
}

}  // namespace report
