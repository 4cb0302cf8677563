/*
 * Builds the fleet's summary as plain sentences: a line for each group with its level, the
 * machines off their group, then changes shared by many machines of a group. `fleet_lines` writes
 * the group lines only when the rows are in several groups or make a large fleet; the off-group
 * and event lines follow either way. `large_fleet` and `fleet_alone` decide when a report is big
 * enough to be told by group rather than row by row.
 */
#include "report/formats/fleet_words.hpp"

#include <algorithm>

#include "report/formats/group_words.hpp"
#include "report/verdict/events.hpp"
#include "report/verdict/groups.hpp"
#include "stats/history.hpp"
#include "stats/numbers.hpp"

namespace report {

namespace {

// Digits are named only where rows differ in them and are positive, and copies only where there
// are more than one: "name at 1000000 digits, 4 copies".
std::string group_place(const Report& r, const std::string& group, int digits, int copies, bool digits_differ) {
  return group_name(r, group) + (digits_differ && digits > 0 ? " at " + std::to_string(digits) + " digits" : "") +
         (copies > 1 ? ", " + std::to_string(copies) + " copies" : "");
}

std::string interval_text(const Interval& i) { return short_fixed(i.low, 3) + "-" + short_fixed(i.high, 3); }

// An event: its group, how many of its machines, the ratio, the window
// and the facts that changed on them.
std::string event_line(const Report& r, const FleetEvent& e) {
  // A ratio below 1 reads as slower: 0.92 gives "slower together, 0.920 of before".
  std::string line = "  " + group_name(r, e.group) + ": " + std::to_string(e.machines) + " of " +
                     std::to_string(e.group_machines) + " machines " + (e.ratio < 1 ? "slower" : "faster") +
                     " together, " + short_fixed(e.ratio, 3) +
                     (e.interval ? " (" + interval_text(*e.interval) + ")" : "") + " of before, between " +
                     minute_text(e.from) + " and " + minute_text(e.to);
  // With no machine's facts changed, the line says so instead of listing facts.
  if (e.facts_machines == 0) return line + "; no fact changed";
  return line + "; " + std::to_string(e.facts_machines) + " of " + std::to_string(e.machines) + ": " + e.facts;
}

// The heading appears only when there is at least one event.
std::vector<std::string> event_lines(const Report& r) {
  const std::vector<FleetEvent> events = fleet_events(r);
  if (events.empty()) return {};
  std::vector<std::string> lines{"Changes shared by many machines of a group:"};
  for (const FleetEvent& e : events) lines.push_back(event_line(r, e));
  return lines;
}

// "Off their group (...):" and a line a machine named; with one group,
// nothing when none is named: its rows' verdicts say the rest.
void add_off_group(const Report& r, const Fleet& fleet, std::vector<std::string>& lines) {
  // Nothing is written when no machine was compared, nor when none is off in a single group that
  // is not a large fleet; otherwise an empty list still gets its "No machine" sentence.
  if (fleet.compared == 0 || (fleet.off.empty() && !several_groups(r) && !large_fleet(r))) return;
  const std::string rule = " (" + std::to_string(fleet.compared) + " compared with their group's middle, each at " +
                           formatted(fleet.alpha, std::chars_format::general, 2) +
                           ", so that a steady fleet has none named in 95 % of reports)";
  if (fleet.off.empty()) {
    lines.push_back("No machine is off its group" + rule + ".");
    return;
  }
  lines.push_back("Off their group" + rule + ":");
  for (const OffGroup& o : fleet.off) {
    // The index comes from the pointer's distance into the vector; after kListedOffGroup (12)
    // machines, the rest are counted: with 15 off, 12 lines then "and 3 more".
    if (&o - fleet.off.data() == static_cast<std::ptrdiff_t>(kListedOffGroup)) {
      lines.push_back("  and " + std::to_string(fleet.off.size() - kListedOffGroup) +
                      " more: --format json lists every one");
      break;
    }
    lines.push_back("  " + o.row->machine + " (" + group_name(r, o.row->group()) + "): " + short_fixed(o.ratio, 3) +
                    " (" + interval_text(o.interval) + ") of its group's middle");
  }
}

}  // namespace

bool large_fleet(const Report& r) {
  // Ungrouped reports and those of at most 40 rows are never large; 41 rows all in the unknown
  // group are not either.
  if (r.group_by.name == "none" || r.machines.size() <= kFleetTableRows) return false;
  // Rows that are all in the group of the unknown (record files, logs
  // without facts) are no fleet of like machines: their table stays.
  return several_groups(r) || r.machines.front().group() != kUnknownGroup;
}

// `every_row` keeps the rows shown below a large fleet's lines.
bool fleet_alone(const Report& r) { return !r.every_row && large_fleet(r); }

std::vector<std::string> fleet_lines(const Report& r, const Fleet& fleet) {
  std::vector<std::string> events = event_lines(r);
  std::vector<std::string> lines;
  // One group and no large fleet: no group lines, only the off-group lines when grouped, then the
  // events.
  if (!several_groups(r) && !large_fleet(r)) {
    if (r.group_by.name != "none") add_off_group(r, fleet, lines);
    lines.insert(lines.end(), events.begin(), events.end());
    return lines;
  }
  // Digits differ when any row's differ from the first row's.
  const bool digits_differ = std::any_of(r.machines.begin(), r.machines.end(),
                                         [&](const MachineRow& m) { return m.digits != r.machines.front().digits; });
  // Rows are counted from the group levels, not from `r.machines`.
  int machines = 0;
  for (const GroupLevel& g : fleet.groups) machines += g.machines;
  lines.push_back("Fleet by " + r.group_by.name + ": " + std::to_string(fleet.groups.size()) +
                  (fleet.groups.size() == 1 ? " group, " : " groups, ") + std::to_string(machines) + " rows.");
  for (const GroupLevel& g : fleet.groups) {
    std::string line =
        group_place(r, g.group, g.digits, g.copies, digits_differ) + ": " + std::to_string(g.machines) +
        (g.machines == 1 ? " machine" : " machines") + ", level " + figure_text(g.level) +
        (g.level_ci ? " (95 %: " + figure_text(g.level_ci->low) + "-" + figure_text(g.level_ci->high) + ")"
                    : " (an interval from " + std::to_string(kMinRunsForMedianInterval) + " machines)");
    if (g.spread) line += ", " + short_fixed(*g.spread * 100, 1) + " % apart beyond their noise";
    // A group below kLeastGroupForOff machines is marked, as no machine in it can be named off.
    if (g.machines < kLeastGroupForOff) line += "; too few to name one off the group";
    lines.push_back(line + ".");
  }
  add_off_group(r, fleet, lines);
  lines.insert(lines.end(), events.begin(), events.end());
  return lines;
}

}  // namespace report
