#pragma once
// A run's labels: KEY=VALUE words the user gives with --label (a rack, a
// pool, a datacenter), kept in the log line's "labels" object so that the
// report can group machines by them. One rule for what a label may hold,
// used by the option that takes them and by the reader of old lines.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runlog {

constexpr std::size_t kMaxLabels = 32;       // a run's
constexpr std::size_t kMaxLabelKey = 64;     // bytes: letters, digits, '_', '.', '-'
constexpr std::size_t kMaxLabelValue = 256;  // bytes of UTF-8, no control character

using Labels = std::vector<std::pair<std::string, std::string>>;  // sorted by key, each key once

// What is wrong with a key or a value; nullopt when it may be logged.
std::optional<std::string> key_problem(std::string_view key);
std::optional<std::string> value_problem(std::string_view value);

// "KEY=VALUE" taken apart and added to `labels` in its place; what is wrong
// with it (no '=', a bad key or value, a key given twice, too many labels)
// when it cannot be.
std::optional<std::string> add_label(Labels& labels, std::string_view word);

}  // namespace runlog
