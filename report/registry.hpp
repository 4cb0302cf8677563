#pragma once
// The report's formats, one entry each: the name --format takes and the
// writer. --format, its error, --help's list of formats and the docs' check
// all read this list; a new format is a writer of its own and a line here.
#include <span>
#include <string>
#include <string_view>

#include "report/formats/formats.hpp"

namespace report {

struct FormatEntry {
  std::string_view name;  // as --format names it
  // The whole report to `out`; `columns` is the terminal's width, for the
  // formats that fit one.
  void (*write)(const Report& report, int columns, const Sink& out);
  bool listed;  // false for the wide text table, which --wide asks for
};

std::span<const FormatEntry> format_entries();

// The entry named so; nullptr for none.
const FormatEntry* format_named(std::string_view name);

// The names --format takes, joined by `between`, the last by `last`:
// ("|", "|") gives "text|markdown|...", (", ", " or ") a sentence's list.
std::string format_names(std::string_view between, std::string_view last);

// The whole output of the format named so as one string.
std::string render(const Report& report, std::string_view format);

}  // namespace report
