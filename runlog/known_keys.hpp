#pragma once
// A log line's JSON read for the keys the report uses, fast: the line is
// checked whole, but only the values of the keys asked for are built.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

namespace runlog {

// The line's object holding only the members named in `keys` (the last
// of a name, as a full parse keeps it), each value as nlohmann's parser
// builds it; nullopt when the line is not of the plain shape read here
// (an escape or a byte outside ASCII in a string, a number beyond a
// double, nesting deeper than 32, a syntax error...), which the full
// parser then reads, accepts or refuses.
std::optional<nlohmann::json> known_keys(std::string_view line, std::span<const std::string_view> keys);

}  // namespace runlog
