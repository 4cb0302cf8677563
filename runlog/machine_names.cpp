/*
 * Joins the set's names in sorted order, each quoted, and after kListedMachineNames counts the
 * rest as " and N more"; an empty set gives "".
 */
#include "runlog/machine_names.hpp"

namespace report {

std::string machine_names_list(const std::set<std::string>& names) {
  std::string list;
  std::size_t listed = 0;
  for (const std::string& name : names) {
    // With 12 names, the eleventh name ends the loop: ten quoted names, then " and 2 more".
    if (listed == kListedMachineNames) return list + " and " + std::to_string(names.size() - listed) + " more";
    list += (list.empty() ? "'" : ", '") + name + "'";
    ++listed;
  }
  return list;
}

}  // namespace report
