// The notes below the text tables: what the marks and figures mean, how
// the verdicts are made, what was left out or skipped.
#include <algorithm>

#include "report/formats/formats.hpp"
#include "report/formats/group_words.hpp"
#include "report/formats/paired_row.hpp"
#include "report/formats/text.hpp"
#include "stats/history.hpp"

namespace report {

namespace {

// True when the predicate holds for at least one machine row. With no rows it is false and never
// calls the predicate, so a lambda that reads r.machines.front() is safe to pass here.
template <typename Predicate>
bool any_row(const Report& r, Predicate predicate) {
  return std::any_of(r.machines.begin(), r.machines.end(), predicate);
}

}  // namespace

// This is empty for zero. text_notes appends it right after skipped_text's count, so the bracket
// appears only when some skipped line was too long.
std::string long_lines_text(std::int64_t lines) {
  if (lines == 0) return "";
  return " (" + std::to_string(lines) + " longer than 16 MiB)";
}

// The count picks singular or plural. The sentence on conflicting lines follows only when some
// repeated line disagrees with the one read first: 3 lines with 1 conflicting gives "3 repeated
// lines dropped: …" and then "1 of them gives …".
std::string repeated_text(std::int64_t lines, std::int64_t conflicting) {
  std::string text = std::to_string(lines) + (lines == 1 ? " repeated line" : " repeated lines") +
                     " dropped: a logged run read again (the same batch and place, or an older log's same start and "
                     "interval) counts once.\n";
  if (conflicting == 0) return text;
  return text + std::to_string(conflicting) + (conflicting == 1 ? " of them gives" : " of them give") +
         " its run another figure than the line read first, which counts: the logs disagree.\n";
}

// This is empty for zero, so text_notes can append it unconditionally as the last note.
std::string misdated_text(std::int64_t lines) {
  if (lines == 0) return "";
  return std::to_string(lines) + (lines == 1 ? " run's start contradicts" : " runs' starts contradict") +
         " the order of its log (before an earlier line's by more than a day, or more than a day after now: a clock "
         "that was set): not used to order the batches, which keep their place as read.\n";
}

// There is no full stop or newline here, because text_notes adds long_lines_text and ".\n" after
// it.
std::string skipped_text(std::int64_t lines) {
  return std::to_string(lines) + (lines == 1 ? " other line skipped" : " other lines skipped");
}

// The machine name gains only what tells it from other rows of the same name. Digits are added
// when some row of that name has another count and this row's is above 0. Copies are added when
// this row has more than one or some row of the name differs. Rows "x" at 32000 and 64000 digits,
// one copy each, give "x (32000 digits)", while a lone "x" stays "x".
std::string row_label(const Report& r, const MachineRow& m) {
  bool digits = false, copies = m.copies > 1;
  for (const MachineRow& other : r.machines) {
    if (other.machine != m.machine) continue;
    digits = digits || other.digits != m.digits;
    copies = copies || other.copies != m.copies;
  }
  std::string suffix;
  if (digits && m.digits > 0) suffix += ", " + std::to_string(m.digits) + " digits";
  if (copies) suffix += ", " + std::to_string(m.copies) + (m.copies == 1 ? " copy" : " copies");
  return suffix.empty() ? m.machine : m.machine + " (" + suffix.substr(2) + ")";
}

// Rows without history add nothing. Each other row adds its disturbance, with the bare machine
// name, and one line per change, with row_label. The heading is added only when some line was
// produced. The three rule sentences each appear once if any row met their case, even with no
// heading.
std::string changes_text(const Report& r) {
  std::string lines;
  bool short_rows = false, flat_rows = false, long_rows = false;
  for (const MachineRow& m : r.machines) {
    if (!m.history) continue;
    // A row with enough batches but not searched gets the equal-medians sentence. A row can be
    // both searched and long, and so gets the latest-batches sentence.
    const bool enough = m.history->batches.size() >= kMinChangeBatches;
    short_rows = short_rows || !enough;
    flat_rows = flat_rows || (enough && !m.history->searched);
    long_rows = long_rows || m.history->batches.size() > kMaxChangeBatches;
    if (m.history->disturbance) lines += "  " + m.machine + ", " + disturbance_words(*m.history->disturbance) + "\n";
    for (const RowChange& c : m.history->changes) {
      lines += "  " + row_label(r, m) + ", " + change_sentence(*m.history, c) + "\n";
    }
  }
  std::string text;
  if (!lines.empty()) {
    text = "Changes in a machine's level (1 % false alarms a row; since the last, its verdict):\n" + lines;
  }
  if (short_rows) {
    text += "Changes are looked for in rows of " + std::to_string(kMinChangeBatches) + " batches or more.\n";
  }
  if (flat_rows) text += "A row whose batch medians are all equal has no change to find.\n";
  if (long_rows) {
    text += "Changes are looked for in a row's latest " + std::to_string(kMaxChangeBatches) + " batches.\n";
  }
  return text;
}

// The notes follow a fixed order: the reference line, each group's reference, then the run-count
// and precision marks, copies and digit warnings. After these come batches, changes and paired
// sessions, and last what was left out, skipped, repeated or misdated. The leading newline parts
// them from the table. Both tables pass the result through wrapped.
std::string text_notes(const Report& r) {
  std::string notes = r.reference.empty()
                          ? "\nNo machine has a run left to compare.\n"
                          : "\nHigher is faster. Relative: to " + r.reference + ", over batches (below).\n";
  const bool groups = several_groups(r);
  // Each key gives the group, digits and copies a reference holds for. The group is named only
  // when there are several groups. Zero digits reads as record lines, and one copy is left unsaid.
  for (const auto& [key, name] : r.group_references) {
    const auto& [group, digits, copies] = key;
    notes += "Relative " + (groups ? "in " + group_name(r, group) + " " : std::string()) +
             (digits > 0 ? "at " + std::to_string(digits) + " digits" : std::string("for record lines")) +
             (copies > 1 ? ", " + std::to_string(copies) + " copies" : std::string()) + ": to " + name + ".\n";
  }
  notes += unknown_group_note(r);
  // Rows with no runs at all get no mark, only those with some runs but fewer than kFewRuns.
  if (any_row(r, [](const MachineRow& m) { return m.runs > 0 && m.runs < kFewRuns; })) {
    notes += "* fewer than 3 runs: run the benchmark again on that machine before trusting its median.\n";
  }
  // This note and the next can both appear, when rows mix record files and run logs.
  if (any_row(r, [](const MachineRow& m) { return !m.precise; })) {
    notes +=
        "Each figure of a record file comes from a whole-second timing, so single runs of one "
        "machine differ by up to a fifth at 5 s, and their 95 % intervals are wide: compare "
        "the medians, and log runs (--log) for precise figures.\n";
  }
  if (any_row(r, [](const MachineRow& m) { return m.precise; })) {
    notes += "Figures from run logs are precise: timed to the microsecond.\n";
  }
  if (any_row(r, [](const MachineRow& m) { return m.copies > 1; })) notes += copies_text();
  if (any_row(r, [&](const MachineRow& m) { return m.digits != r.machines.front().digits; })) {
    notes += "Warning: the rows differ in digit count; only figures of the same count compare.\n";
  }
  notes += batches_text();
  notes += changes_text(r);
  // The sessions are worked out again here, one line per session, using the same sides and
  // sentence the other formats print.
  for (const PairedRow& paired : paired_rows(r)) notes += "Paired: " + paired.sides + ": " + paired.sentence + ".\n";
  notes += left_out_text(r);
  if (r.skipped_lines > 0) notes += skipped_text(r.skipped_lines) + long_lines_text(r.long_lines) + ".\n";
  if (r.repeated_lines > 0) notes += repeated_text(r.repeated_lines, r.conflicting_lines);
  notes += misdated_text(r.misdated_lines);
  return notes;
}

}  // namespace report
