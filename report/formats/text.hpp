#pragma once
// What the two text tables share: their cells padded to a width, and the
// notes below them.
#include <string>
#include <string_view>

#include "report/verdict/summary.hpp"
#include "runtime/text.hpp"

namespace report {

// `text` filled with blanks to `width` columns, on the left if `right`.
inline std::string padded(const std::string& text, std::size_t width, bool right = false) {
  const std::size_t shown = runtime::display_width(text);
  const std::string fill(width > shown ? width - shown : 0, ' ');
  return right ? fill + text : text + fill;
}

// The narrowest width text is folded to.
constexpr std::size_t kNarrowestText = 20;

// Each line of `text` longer than `width` columns folded at blanks, a word
// longer than a line cut; the lines an indented line continues on two blanks
// further in.
std::string wrapped(std::string_view text, std::size_t width);

// The notes below either table.
std::string text_notes(const Report& report);

}  // namespace report
