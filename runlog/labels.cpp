/*
 * Checks label keys and values and inserts KEY=VALUE words into a label list sorted by key.
 * key_problem and value_problem each return, as a message, the first rule broken. add_label
 * applies both, then places the label by binary search, so the list stays sorted with each key
 * once.
 */
#include "runlog/labels.hpp"

#include <algorithm>

namespace runlog {

namespace {

bool key_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// Whole UTF-8 sequences of characters from U+0020 on, none of U+007F to
// U+009F, the bidirectional controls (U+202A to U+202E, U+2066 to U+2069)
// or U+2028 and U+2029.
bool printable_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A sequence's length comes from its lead byte. A stray continuation byte, or a lead of 0xF8
    // or above, gives 0 and is refused, as is a sequence cut off by the end.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // 0x7F >> length keeps the lead's payload bits: for C3 A9 that is 0x03, then (0x03 << 6) |
    // 0x29 gives U+00E9.
    char32_t point = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // An overlong form falls below the least value for its length; for example, C0 80 decodes to
    // 0, below 0x80. Values past U+10FFFF and surrogates are refused too.
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F) || (point >= 0x202A && point <= 0x202E) ||
        (point >= 0x2066 && point <= 0x2069) || point == 0x2028 || point == 0x2029)
      return false;
    i += length;
  }
  return true;
}

}  // namespace

std::optional<std::string> key_problem(std::string_view key) {
  if (key.empty()) return "its key is empty";
  if (key.size() > kMaxLabelKey) return "its key is longer than " + std::to_string(kMaxLabelKey) + " bytes";
  if (!std::all_of(key.begin(), key.end(), key_character))
    return "its key may hold only letters, digits, '_', '.' and '-'";
  return std::nullopt;
}

std::optional<std::string> value_problem(std::string_view value) {
  if (value.size() > kMaxLabelValue) return "its value is longer than " + std::to_string(kMaxLabelValue) + " bytes";
  if (!printable_utf8(value)) return "its value holds a control character or bytes that are not UTF-8";
  return std::nullopt;
}

std::optional<std::string> add_label(Labels& labels, std::string_view word) {
  // The word splits at its first '=', so "rack=a=b" gives key "rack" and value "a=b". An empty
  // value passes both checks.
  const std::size_t equals = word.find('=');
  if (equals == std::string_view::npos) return "a label is KEY=VALUE";
  const std::string_view key = word.substr(0, equals), value = word.substr(equals + 1);
  if (auto problem = key_problem(key)) return problem;
  if (auto problem = value_problem(value)) return problem;
  const auto at = std::lower_bound(labels.begin(), labels.end(), key,
                                   [](const auto& label, std::string_view k) { return label.first < k; });
  // A repeated key is reported before the count limit, even when the list is full.
  if (at != labels.end() && at->first == key) return "the label '" + std::string(key) + "' is given twice";
  if (labels.size() == kMaxLabels) return "a run takes at most " + std::to_string(kMaxLabels) + " labels";
  labels.emplace(at, std::string(key), std::string(value));
  return std::nullopt;
}

}  // namespace runlog
