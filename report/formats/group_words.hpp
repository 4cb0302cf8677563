#pragma once
// How the formats name a row's group: the heading over a group's rows, and
// the note on the rows whose group is unknown.
#include <string>

#include "report/verdict/summary.hpp"

namespace report {

// "cpu Cortex-A72 x4", "label:site lab"; "(no group)" for "" (by none).
std::string group_name(const Report& r, const std::string& group);
std::string group_heading(const Report& r, const std::string& group);  // the name and ":"

// Said where rows that have facts miss the one they are grouped by (a
// record file's rows have none, and are all in one group): how many, and
// that they make the group "unknown"; "" otherwise.
std::string unknown_group_note(const Report& r);

}  // namespace report
