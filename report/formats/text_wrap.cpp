// Lines of the text report folded at blanks to a terminal's width.
#include <algorithm>
#include <string_view>

#include "report/formats/text.hpp"

namespace report {

namespace {

// The longest start of `word` of whole characters in `width` columns.
std::string_view head(std::string_view word, std::size_t width) {
  std::size_t end = 0;
  for (std::size_t next = 1; next <= word.size(); ++next) {
    if (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) continue;
    if (runtime::display_width(word.substr(0, next)) > width) break;
    end = next;
  }
  return word.substr(0, end);
}

// One line folded: its blanks in front kept, the lines it continues on two
// blanks further in where it is indented, as a change's line is.
void fold(std::string_view line, std::size_t width, std::string& out) {
  if (runtime::display_width(line) <= width) {
    out.append(line).append("\n");
    return;
  }
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
  const std::string first(indent, ' ');
  const std::string next(indent > 0 && indent + 2 < width / 2 ? indent + 2 : indent, ' ');
  std::string current = first;
  std::size_t used = indent;
  bool empty = true;
  std::size_t at = indent;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    std::string_view word = line.substr(at, end - at);
    at = line.find_first_not_of(' ', end);
    if (at == std::string_view::npos) at = line.size();
    if (word.empty()) continue;
    std::size_t w = runtime::display_width(word);
    if (!empty && used + 1 + w > width) {
      out.append(current).append("\n");
      current = next;
      used = next.size();
      empty = true;
    }
    // A word longer than a whole line is cut where the line ends.
    while (used + (empty ? 0 : 1) + w > width && used < width) {
      const std::string_view piece = head(word, width - used - (empty ? 0 : 1));
      if (piece.empty()) break;
      out.append(current).append(empty ? "" : " ").append(piece).append("\n");
      word.remove_prefix(piece.size());
      w = runtime::display_width(word);
      current = next;
      used = next.size();
      empty = true;
    }
    if (!empty) current += ' ';
    current.append(word);
    used += (empty ? 0 : 1) + w;
    empty = false;
  }
  out.append(current).append("\n");
}

}  // namespace

std::string wrapped(std::string_view text, std::size_t width) {
  width = std::max(width, kNarrowestText);
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    fold(text.substr(0, end), width, out);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

}  // namespace report
