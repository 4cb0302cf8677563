#pragma once
// The batches a machine and its group's middle are compared over. Each
// side's current level starts at its last change; where that change is a
// step the two took together, in an event of their group, it is no reason
// to stop: a kernel update that slowed the whole group alike leaves the
// two as far apart as before, and the comparison reaches back across it
// to the later of their own last changes.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "report/verdict/events.hpp"
#include "report/verdict/summary.hpp"

namespace report {

// Which event each change of the report's rows belongs to, and each
// event's log ratio (after over before).
struct ChangeEvents {
  explicit ChangeEvents(const std::vector<FleetEvent>& events);
  std::unordered_map<const RowChange*, std::size_t> event;
  std::vector<double> log_ratio;
};

// A run of one side's batches, [from, to) in its History::batches, and the
// log added to their medians' logs to bring them to the level after the
// shared steps that follow them.
struct Stretch {
  std::size_t from, to;
  double lift;
};

// Each side's stretches, the row's and the middle's, in time order; both
// empty where the two share no step since their own last changes, and
// each side's current level is compared as it stands.
struct ComparedBatches {
  std::vector<Stretch> row, middle;
};

ComparedBatches compared_batches(const MachineRow& row, const MachineRow& middle, const ChangeEvents& events);

// The logs of the medians of a side's stretches, lifted, in time order.
std::vector<double> stretch_logs(const MachineRow& m, const std::vector<Stretch>& stretches);

// How many batches the stretches hold.
std::size_t stretch_batches(const std::vector<Stretch>& stretches);

}  // namespace report
