#pragma once
// The columns of a report's row after the machine, listed once for every
// format that has columns.
#include <charconv>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>

#include "report/verdict/summary.hpp"
#include "stats/numbers.hpp"

namespace report {

// A format leaves out a column whose cell it has no function for.
struct Column {
  const char* key;    // the CSV header's and the JSON object's name
  const char* title;  // the text and Markdown header's
  int width;          // text: right-aligned in this many columns
  std::string (*text)(const MachineRow&);
  std::string (*csv)(const MachineRow&);
  nlohmann::ordered_json (*json)(const MachineRow&);
  // The text table's, which shows only the columns that have one, in this
  // order, the last left-aligned; nullptr elsewhere.
  std::string (*narrow)(const MachineRow&) = nullptr;
};

std::span<const Column> columns();
const Column& verdict_column();  // the verdict's, one of columns()

}  // namespace report
