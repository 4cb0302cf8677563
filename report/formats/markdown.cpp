// A Markdown table, ready to paste.
#include "report/formats/columns.hpp"
#include "report/formats/fleet_words.hpp"
#include "report/formats/formats.hpp"
#include "report/formats/paired_row.hpp"
#include "stats/history.hpp"

namespace report {

namespace {

// Every ASCII character that Markdown may read as syntax, escaped.
std::string markdown_cell(const std::string& text, std::string_view syntax) {
  std::string out;
  for (const char c : text) {
    // Puts a backslash before each character found in syntax: with "*|", "a*b|c" becomes
    // "a\*b\|c". Names and free text get a wide set; figures get only "*|" so that their dots,
    // signs and brackets stay readable.
    if (syntax.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The leading newline sets this table apart from the machine table above it.
constexpr const char* kChangesHeader =
    "\n| machine | change | when | level after to before | what changed |\n|---|---:|---|---|---|\n";

}  // namespace

void write_markdown(const Report& r, const Sink& out) {
  // A group column where the rows are in several groups.
  const bool groups = several_groups(r);
  // The header and the alignment rule grow together, one cell for each --wide column, so each row
  // below has as many cells; "---:" right-aligns the figures.
  std::string header = groups ? "| machine | group |" : "| machine |", rule = groups ? "|---|---|" : "|---|";
  for (const Column& c : columns()) {
    if (!c.in(kWide)) continue;
    std::string title = c.title;
    // Drops the text table's padding; an all-space title becomes empty, since npos + 1 wraps to 0.
    title.erase(title.find_last_not_of(' ') + 1);
    header.append(" ").append(title).append(" |");
    rule += "---:|";
  }
  // The fleet first, a list item a line, where there are several groups.
  std::string fleet;
  for (const std::string& line : fleet_lines(r, fleet_of(r))) {
    // Lines indented by two spaces become nested list items, and the rest top-level ones.
    fleet += (line.starts_with("  ") ? "  - " + markdown_cell(line.substr(2), "\\`*_{}[]<>#|")
                                     : "- " + markdown_cell(line, "\\`*_{}[]<>#|")) +
             "\n";
  }
  // With no fleet lines, the report starts straight at the table.
  if (!fleet.empty()) out(fleet + "\n");
  out(header + "\n" + rule + "\n");
  for (const MachineRow& m : r.machines) {
    std::string row = "| " + markdown_cell(m.machine, "\\`*_{}[]<>()#+-.!|&~") + " |";
    if (groups) row += " " + markdown_cell(m.group(), "\\`*_{}[]<>()#+-.!|&~") + " |";
    for (const Column& c : columns()) {
      if (!c.in(kWide)) continue;
      std::string cell = text_cell(c.value(m));
      // Trims the padding the same way as the titles, so cells line up with their headers.
      cell.erase(cell.find_last_not_of(' ') + 1);
      row.append(" ").append(markdown_cell(cell, "*|")).append(" |");
    }
    out(row + "\n");
  }
  // The changes in the rows' levels, a row each.
  bool first = true;
  for (const MachineRow& m : r.machines) {
    if (!m.history) continue;
    // count is the total shown in each row's "i of count" cell: the second of three changes reads
    // "2 of 3".
    const std::size_t count = m.history->changes.size();
    // A lasting disturbance: its runs left out, a change all the same.
    if (const std::optional<LastingDisturbance>& d = m.history->disturbance) {
      // first puts the changes header out once, before whichever row comes first, and not at all
      // when no row has a change or a lasting disturbance.
      if (first) out(kChangesHeader);
      first = false;
      out("| " + markdown_cell(row_label(r, m), "\\`*_{}[]<>()#+-.!|&~") + " | lasting disturbance | " +
          markdown_cell(disturbance_when_words(*d), "*|") + " | " +
          markdown_cell(disturbance_ratio_words(*d) + ", those runs left out", "*|") + " | " +
          markdown_cell("disturbed: " + disturbance_kinds_words(*d), "\\`*_{}[]<>()#+-.!|&~") + " |\n");
    }
    // The changes come after the disturbance row, numbered from 1.
    for (std::size_t i = 0; i < count; ++i) {
      const RowChange& c = m.history->changes[i];
      if (first) out(kChangesHeader);
      first = false;
      out("| " + markdown_cell(row_label(r, m), "\\`*_{}[]<>()#+-.!|&~") + " | " + std::to_string(i + 1) + " of " +
          std::to_string(count) + " | " + markdown_cell(when_words(*m.history, c), "*|") + " | " +
          markdown_cell(change_words(c), "*|") + " | " + markdown_cell(facts_words(c), "\\`*_{}[]<>()#+-.!|&~") +
          " |\n");
    }
  }
  // paired_rows makes one row for each entry of r.paired, so this header appears exactly when
  // paired rows follow it.
  if (!r.paired.empty()) out("\n| B | against A | digits | paired verdict |\n|---|---|---:|---|\n");
  for (const PairedRow& p : paired_rows(r)) {
    const char* special = "\\`*_{}[]<>()#+-.!|&~";
    out("| " + markdown_cell(p.b, special) + " | " + markdown_cell(p.a, special) + " | " + std::to_string(p.digits) +
        " | " + markdown_cell(p.sentence, "*|_") + " |\n");
  }
  // A blank line comes before the note, and the note is escaped as prose.
  if (const std::string left_out = left_out_text(r); !left_out.empty()) {
    out("\n");
    out(markdown_cell(left_out, "*|_"));
  }
}

}  // namespace report
