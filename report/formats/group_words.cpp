/*
 * Builds the words the formats use for groups: a group's name from the --group-by name and the
 * group, the same name with a colon as a heading, and a count of the rows whose facts lack the
 * grouped-by fact.
 */
#include "report/formats/group_words.hpp"

#include <algorithm>

namespace report {

std::string group_name(const Report& r, const std::string& group) {
  return r.group_by.name + " " + (group.empty() ? std::string("(no group)") : group);
}

std::string group_heading(const Report& r, const std::string& group) { return group_name(r, group) + ":"; }

std::string unknown_group_note(const Report& r) {
  const auto unknown = std::count_if(r.machines.begin(), r.machines.end(), [](const MachineRow& m) {
    // Rows without facts are never counted, so they add nothing to the note.
    return m.facts != nullptr && m.group() == kUnknownGroup;
  });
  if (unknown == 0) return "";
  return std::to_string(unknown) + (unknown == 1 ? " row has" : " rows have") + " no " + r.group_by.name +
         " in its run log: grouped as " + kUnknownGroup + ".\n";
}

}  // namespace report
