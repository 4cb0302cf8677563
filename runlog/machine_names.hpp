#pragma once
// The machines a file holds, as an error that names a missing one lists
// them: a long fleet's list cut short so that the line stays readable.
#include <cstddef>
#include <set>
#include <string>

namespace report {

constexpr std::size_t kListedMachineNames = 10;

// "'a', 'b', 'c'", or "'a', ..., 'j' and 990 more" past kListedMachineNames.
std::string machine_names_list(const std::set<std::string>& names);

}  // namespace report
