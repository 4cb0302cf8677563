/*
 * Turns a --group-by value into a GroupBy and names a row's group from its facts. group_by_named
 * accepts a label key or one of kGroupByFacts, and group_of then reads the matching fact or label.
 */
#include "report/verdict/groups.hpp"

#include <algorithm>
#include <iterator>

#include "runlog/labels.hpp"

namespace report {

// "none" is left out of the list and appended last: "cpu, kernel, os, build, governor, label:KEY
// or none".
std::string group_by_words() {
  std::string words;
  for (const char* fact : kGroupByFacts) {
    if (std::string(fact) == "none") continue;
    words += std::string(fact) + ", ";
  }
  return words + kLabelGroupPrefix + "KEY or none";
}

std::optional<GroupBy> group_by_named(const std::string& value) {
  // A label's key as --label takes it: another could never match.
  if (value.starts_with(kLabelGroupPrefix)) {
    // A key that runlog::key_problem objects to gives nullopt.
    return runlog::key_problem(std::string_view(value).substr(std::string_view(kLabelGroupPrefix).size()))
               ? std::nullopt
               : std::optional<GroupBy>(GroupBy{value});
  }
  // Includes "none", which is in kGroupByFacts.
  if (std::find(std::begin(kGroupByFacts), std::end(kGroupByFacts), value) != std::end(kGroupByFacts))
    return GroupBy{value};
  return std::nullopt;
}

std::string group_of(const MachineFacts* facts, const GroupBy& by) {
  const std::string& name = by.name;
  // Checked before the facts, so rows with no facts still share the "" group under "none".
  if (name == "none") return "";
  if (facts == nullptr) return kUnknownGroup;
  const auto known = [](const std::string& value) { return value.empty() ? std::string(kUnknownGroup) : value; };
  if (name.starts_with(kLabelGroupPrefix)) {
    const std::string key = name.substr(std::string(kLabelGroupPrefix).size());
    const auto label = std::find_if(facts->labels.begin(), facts->labels.end(),
                                    [&](const std::pair<std::string, std::string>& l) { return l.first == key; });
    // The first label with the key wins, and an empty value counts as unknown.
    return label == facts->labels.end() ? kUnknownGroup : known(label->second);
  }
  if (name == "cpu") {
    if (facts->cpu.empty()) return kUnknownGroup;
    // The logical count is appended after " x" where known, e.g. a cpu name followed by " x8".
    return facts->logical_cpus.empty() ? facts->cpu : facts->cpu + " x" + facts->logical_cpus;
  }
  if (name == "kernel") return known(facts->kernel);
  if (name == "os") return known(facts->os);
  if (name == "governor") return known(facts->governor);
  // After the names above, the only fact left in kGroupByFacts is build; any other name also falls
  // through to here.
  return known(facts->build);
}

}  // namespace report
