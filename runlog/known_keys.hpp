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
//
// The members named in `raw_keys` are checked but not built: raw[i] is
// the text of the last value of the name raw_keys[i] (a string with its
// quotes), empty when the line has none. `raw` holds as many as raw_keys.
std::optional<nlohmann::json> known_keys(std::string_view line, std::span<const std::string_view> keys,
                                         std::span<const std::string_view> raw_keys = {},
                                         std::span<std::string_view> raw = {});

// The same check of the line's shape, with no value built: only the texts
// of `raw_keys`' values, as above; false where known_keys gives nullopt.
bool known_texts(std::string_view line, std::span<const std::string_view> raw_keys, std::span<std::string_view> raw);

}  // namespace runlog
