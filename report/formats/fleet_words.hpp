#pragma once
// The fleet's summary in sentences every format takes: a line a group, then
// the machines off their group.
#include <string>
#include <vector>

#include "report/verdict/fleet.hpp"

namespace report {

// The text report of more rows than this, grouped, shows the fleet's lines
// alone unless --machines; and lists so many machines off
// their group, the JSON every one.
constexpr std::size_t kFleetTableRows = 40;
constexpr std::size_t kListedOffGroup = 12;

// Whether a report shows its fleet alone, its groups and no row of their
// own: more than kFleetTableRows rows, grouped (one group of like machines
// as well as several, but not rows whose group is all unknown), without
// --machines. The page then draws a chart a
// group, not one a row.
bool fleet_alone(const Report& r);
// The same fleet, with --machines or not: its lines are the same either
// way, --machines lists the rows below them.
bool large_fleet(const Report& r);

// The groups and the machines off them where the rows are in several
// groups or make a large fleet, then the changes shared by many machines
// of a group (events.hpp);
// empty where there are neither, and such a report reads as before.
std::vector<std::string> fleet_lines(const Report& r, const Fleet& fleet);

}  // namespace report
