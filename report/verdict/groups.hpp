#pragma once
// What groups the rows of a report: a machine's fact (its processor, its
// kernel, ...), one of its labels, or nothing but digits and copies. Each
// row is compared with its own group's reference.
#include <optional>
#include <string>

#include "runlog/runs.hpp"

namespace report {

inline constexpr const char* kDefaultGroupBy = "cpu";
// The group of a row whose facts, or whose label, are missing.
inline constexpr const char* kUnknownGroup = "unknown";
// The words --group-by takes besides label:KEY, as its help lists them.
inline constexpr const char* kGroupByFacts[] = {"cpu", "kernel", "os", "build", "governor", "none"};
inline constexpr const char* kLabelGroupPrefix = "label:";

// A --group-by value: a fact's name, "label:KEY" or "none".
struct GroupBy {
  std::string name = kDefaultGroupBy;
};

// The values --group-by takes, as a sentence: "cpu, kernel, ... or none".
std::string group_by_words();

// The value taken apart; nullopt when it names no fact and no label.
std::optional<GroupBy> group_by_named(const std::string& value);

// A row's group by `by`: "" for "none", kUnknownGroup where its facts (a
// record file's row has none) or its label are missing. "cpu" is the
// processor with its count of logical processors.
std::string group_of(const MachineFacts* facts, const GroupBy& by);

}  // namespace report
