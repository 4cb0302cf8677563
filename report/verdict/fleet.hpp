#pragma once
// A fleet as its operator reads it: each group of like machines, its level
// and how far its machines differ beyond their own noise, and the machines
// off their group's middle.
#include <optional>
#include <string>
#include <vector>

#include "report/verdict/summary.hpp"

namespace report {

// A group of fewer machines has no middle to be off: its machines are
// given no off-group verdict.
constexpr int kLeastGroupForOff = 3;

struct GroupLevel {
  std::string group;
  int digits, copies;
  int machines;                      // its rows with figures
  double level;                      // the middle of its machines' levels
  std::optional<Interval> level_ci;  // by order statistics, from 6 machines
  // The deviation between its machines' current log levels with the noise
  // of each machine's own level taken out, about the fraction they differ by; nullopt
  // below 3 machines of 2 batches or more.
  std::optional<double> spread;
  const MachineRow* middle;  // the middle row, which the others are compared with
};

struct OffGroup {
  const MachineRow* row;
  double ratio;       // its current level over its group's middle's
  Interval interval;  // at kAnytimeAlpha over the fleet: alpha / compared for each row
};

struct Fleet {
  std::vector<GroupLevel> groups;  // in the order of their fastest rows
  std::vector<OffGroup> off;       // the machines named, in the order of the rows
  int compared = 0;                // rows given an off-group verdict
  double alpha = 0;                // each one's
};

// Each group's level and the machines off it. A machine is compared with
// its group's middle row by the verdict's rule (each side's current level,
// reaching back across the steps the two shared in an event of their group
// (shared_steps.hpp), its batches' log medians, the interval holding at every look and allowing
// for drift, from kLeastAnytimeValues batches a side), each at
// kAnytimeAlpha / the rows compared, so that a steady fleet has no machine
// named in 95 % of reports however often they are made (Bonferroni).
Fleet fleet_of(const Report& r);

}  // namespace report
