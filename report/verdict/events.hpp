#pragma once
// Events shared by many machines: changes in the levels of several
// machines of one group that go the same way at about the same time, such
// as a kernel rolled out to them all, told as one.
#include <optional>
#include <string>
#include <vector>

#include "report/verdict/summary.hpp"

namespace report {

constexpr int kEventMachines = 3;            // machines of a group that make an event,
constexpr int kEventShareOfGroup = 5;        // or a fifth of a smaller group (2 at least)
constexpr double kEventNearSeconds = 86400;  // changes a day apart or nearer are together

struct FleetEvent {
  std::string group;
  int digits, copies;
  int machines, group_machines;      // changed together, of the group's rows
  double ratio;                      // the geometric mean of their changes' ratios (after / before)
  std::optional<Interval> interval;  // 95 %, Student's t over the machines' log ratios
  double from, to;                   // seconds: the first batch before the earliest, the first after the latest
  std::string facts;                 // the fact change most of them share, "" when none: "kernel 6.1.0 -> 6.6.0"
  int facts_machines = 0;            // how many share it
  // The machines' changes it is made of.
  std::vector<const RowChange*> changes = {};
};

// The events of the report's rows in each group (by --group-by, digits and
// copies), in time order. Changes go together where they go the same way
// and their windows (the batch before each to the batch after) overlap or
// their first batches after start within kEventNearSeconds of each other.
std::vector<FleetEvent> fleet_events(const Report& r);

}  // namespace report
