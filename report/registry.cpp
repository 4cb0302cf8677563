/*
 * Holds the fixed table of report formats and answers lookups on it: by name for --format, as a
 * joined list of the listed names for messages, and as a whole report rendered into one string.
 * Each entry's writer adapts one format's function to a shared signature that takes a column
 * count, which only the two text tables use.
 */
#include "report/registry.hpp"

#include <algorithm>

#include "report/page/page.hpp"

namespace report {

namespace {

constexpr FormatEntry kFormats[] = {
    {"text", [](const Report& r, int columns, const Sink& out) { write_text(r, columns, out); }, true},
    {"markdown", [](const Report& r, int, const Sink& out) { write_markdown(r, out); }, true},
    {"csv", [](const Report& r, int, const Sink& out) { write_csv(r, out); }, true},
    {"json", [](const Report& r, int, const Sink& out) { write_json(r, out); }, true},
    {"svg", [](const Report& r, int, const Sink& out) { write_svg(r, out); }, true},
    {"html", [](const Report& r, int, const Sink& out) { write_html(r, out); }, true},
    {"openmetrics", [](const Report& r, int, const Sink& out) { write_openmetrics(r, out); }, true},
    {"wide", [](const Report& r, int columns, const Sink& out) { write_wide_text(r, columns, out); }, false},
};

}  // namespace

std::span<const FormatEntry> format_entries() { return kFormats; }

const FormatEntry* format_named(std::string_view name) {
  const auto* const found =
      std::find_if(std::begin(kFormats), std::end(kFormats), [&](const FormatEntry& f) { return f.name == name; });
  return found == std::end(kFormats) ? nullptr : found;
}

// With (", ", " or ") the seven listed names give "text, markdown, csv, json, svg, html or
// openmetrics"; the unlisted wide entry is skipped, and a single name gets no separator.
std::string format_names(std::string_view between, std::string_view last) {
  std::vector<std::string_view> names;
  for (const FormatEntry& f : kFormats) {
    if (f.listed) names.push_back(f.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last : between;
    text += names[i];
  }
  return text;
}

std::string render(const Report& report, std::string_view format) {
  std::string all;
  // Passes kTextColumns rather than the terminal's width, so the string does not depend on where
  // it is made.
  format_named(format)->write(report, kTextColumns, [&](std::string_view piece) { all += piece; });
  return all;
}

}  // namespace report
