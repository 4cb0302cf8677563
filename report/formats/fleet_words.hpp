#pragma once
// The fleet's summary in sentences every format takes: a line a group, then
// the machines off their group.
#include <string>
#include <vector>

#include "report/verdict/fleet.hpp"

namespace report {

// Empty where the rows are all in one group: such a report reads as before.
std::vector<std::string> fleet_lines(const Report& r, const Fleet& fleet);

}  // namespace report
