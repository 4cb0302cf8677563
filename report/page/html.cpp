// HTML: one self-contained page to mail or attach: the table with its
// verdicts, the chart, and what the logs tell of each machine. No script
// and nothing from elsewhere.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "report/formats/columns.hpp"
#include "report/formats/fleet_words.hpp"
#include "report/formats/formats.hpp"
#include "report/formats/group_words.hpp"
#include "report/formats/verdict_words.hpp"
#include "report/page/charts.hpp"
#include "report/page/page.hpp"
#include "report/page/svg_parts.hpp"
#include "stats/history.hpp"

namespace report {

namespace {

// The table in a smaller type, its cells on one line each but the names',
// fits a laptop's screen; on a phone it scrolls in its own box.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin:1em 0;font-size:.8125em}"
    "th,td{border:1px solid #bbb;padding:.3em;text-align:right;white-space:nowrap}th{white-space:normal}"
    "th:first-child,td:first-child{text-align:left;white-space:normal;min-width:8em;max-width:18em;"
    "overflow-wrap:anywhere}"
    "td.basis{white-space:normal;min-width:7em}"
    "tr.reference{background:#eef3fa}"
    "dl{display:grid;grid-template-columns:max-content auto;gap:.2em 1em}dt{font-weight:bold}"
    "p.note,details{color:#555;font-size:.9em}details.group{color:inherit;font-size:1em}"
    "div.table{overflow-x:auto}"
    "figure.timeline{margin:1em 0}svg.timeline{width:100%;max-width:720px;height:auto}"
    "p,li{overflow-wrap:anywhere}"
    "section.group h2{font-size:1.1em;margin:1.5em 0 .3em}figure.group{margin:0}svg.group{max-width:640px;height:auto}";

// Each verdict's colour, for the kinds the report holds.
std::string verdict_colours(const Report& r) {
  std::set<std::string> rules;
  for (const MachineRow& m : r.machines) {
    const char* kind = verdict_key(m.verdict);
    rules.insert(std::string("td.") + kind + ",span." + kind + "{color:" + verdict_colour(m.verdict) + "}");
  }
  std::string all;
  for (const std::string& rule : rules) all += rule;
  return all;
}

std::string cell(const std::string& text, const char* tag = "td") {
  return std::string("<") + tag + ">" + xml_text(text) + "</" + tag + ">";
}

// The verdict in a few words, the whole of it on hover and below the table.
std::string verdict_cell(const MachineRow& m) {
  return std::string("<td class=\"") + verdict_key(m.verdict) + "\" title=\"" + xml_text(verdict_text(m)) + "\">" +
         xml_text(short_verdict(m)) + "</td>";
}

// The verdicts whose whole words say more than the table's: what would
// resolve 1 %, or what the row lacks.
std::string verdicts_in_full(const Report& r) {
  std::string items;
  for (const MachineRow& m : r.machines) {
    if (m.verdict == Verdict::kReference || m.verdict == Verdict::kFaster || m.verdict == Verdict::kSlower) continue;
    items += "<li>" + xml_text(row_name(m)) + ": " + xml_text(verdict_text(m)) + "</li>\n";
  }
  if (items.empty()) return "";
  return "<details><summary>The verdicts in full</summary>\n<ul>\n" + items + "</ul>\n</details>\n";
}

std::string facts_of(const MachineRow& m) {
  const MachineFacts& f = *m.facts;
  std::string out = "<h3>" + xml_text(m.machine) + (m.digits > 0 ? ", " + std::to_string(m.digits) + " digits" : "") +
                    (m.copies > 1 ? ", " + std::to_string(m.copies) + " copies" : "") + "</h3>\n<dl>";
  const std::pair<const char*, const std::string*> rows[] = {
      {"processor", &f.cpu},  {"logical CPUs", &f.logical_cpus}, {"operating system", &f.os},
      {"kernel", &f.kernel},  {"governor", &f.governor},         {"build", &f.build},
      {"pibench", &f.version}};
  for (const auto& [name, value] : rows) {
    out += "<dt>" + std::string(name) + "</dt><dd>" + (value->empty() ? "unknown" : xml_text(*value)) + "</dd>";
  }
  return out + "<dt>disturbed runs</dt><dd>" + std::to_string(m.disturbed) + "</dd></dl>\n";
}

}  // namespace

namespace {

// The fleet's lines on top, where there are several groups: the machines
// off their group as a list.
std::string fleet_html(const Report& r, const Fleet& fleet) {
  const std::vector<std::string> lines = fleet_lines(r, fleet);
  if (lines.empty()) return "";
  std::string html = "<section class=\"fleet\">\n", list;
  // Each list under its own heading: the machines off their group, then the
  // changes shared by many.
  const auto close_list = [&] {
    if (!list.empty()) html += "<ul>\n" + list + "</ul>\n";
    list.clear();
  };
  for (const std::string& line : lines) {
    if (line.starts_with("  ")) {
      list += "<li>" + xml_text(line.substr(2)) + "</li>\n";
    } else {
      close_list();
      html += "<p>" + xml_text(line) + "</p>\n";
    }
  }
  close_list();
  return html + "</section>\n";
}

}  // namespace

void write_html(const Report& r, const Sink& out) {
  const Fleet fleet = fleet_of(r);
  // A large fleet's page draws a chart a group, not one a row, so that it
  // stays a page to open at thousands of machines.
  const bool alone = fleet_alone(r);
  out(std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n") +
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
      "<title>pibench: machines compared</title>\n<style>" + kStyle + chart_style() + verdict_colours(r) +
      "</style>\n</head>\n<body>\n" + "<h1>pibench: machines compared</h1>\n<p>" +
      (r.reference.empty() ? std::string("No machine has a run left to compare.")
                           : "Higher is faster. The reference is <b>" + xml_text(r.reference) + "</b>.") +
      "</p>\n" + fleet_html(r, fleet));
  std::string header;
  for (const Column& c : columns()) {
    if (c.in(kWide)) header += cell(c.title, "th");
  }
  // Where the rows are in several groups, each group's table is folded
  // under its name, so that a fleet's page opens on its summary.
  const bool groups = alone || several_groups(r);
  std::vector<std::string> names;
  for (const MachineRow& m : r.machines) {
    if (std::find(names.begin(), names.end(), m.group()) == names.end()) names.push_back(m.group());
  }
  for (const std::string& name : names) {
    if (groups) {
      const auto rows =
          std::count_if(r.machines.begin(), r.machines.end(), [&](const MachineRow& m) { return m.group() == name; });
      if (alone) {
        out("<section class=\"group\">\n<h2>" + xml_text(group_name(r, name)) + "</h2>\n");
        const auto charts = std::count_if(fleet.groups.begin(), fleet.groups.end(),
                                          [&](const GroupLevel& g) { return g.group == name; });
        for (const GroupLevel& g : fleet.groups) {
          if (g.group == name) write_group_chart(r, g, fleet, charts > 1, out);
        }
      }
      out("<details class=\"group\"><summary>" + xml_text(alone ? "its" : group_name(r, name) + ":") + " " +
          std::to_string(rows) + (rows == 1 ? " row" : " rows") + "</summary>\n");
    }
    out(std::string("<div class=\"table\">\n<table") + (groups ? "" : " id=\"machines\"") +
        ">\n<thead><tr><th>machine</th>" + header + "</tr></thead>\n<tbody>\n");
    for (const MachineRow& m : r.machines) {
      if (m.group() != name) continue;
      std::string row = m.verdict == Verdict::kReference ? "<tr class=\"reference\">" : "<tr>";
      row += cell(m.machine);
      for (const Column& c : columns()) {
        if (!c.in(kWide)) continue;
        // The basis, "12 vs 24 batches since ...", may take two lines, so that
        // the table keeps to a laptop's screen beside long names.
        const std::string_view key = c.key;
        row += key == "verdict" ? verdict_cell(m)
               : key == "basis" ? "<td class=\"basis\">" + xml_text(text_cell(c.value(m))) + "</td>"
                                : cell(text_cell(c.value(m)));
      }
      out(row + "</tr>\n");
    }
    out(std::string("</tbody>\n</table>\n</div>\n") + (groups ? "</details>\n" : "") + (alone ? "</section>\n" : ""));
  }
  out(verdicts_in_full(r));
  if (const std::string unknown = unknown_group_note(r); !unknown.empty()) {
    out("<p class=\"note\">" + xml_text(unknown) + "</p>\n");
  }
  if (const std::string left_out = left_out_text(r); !left_out.empty()) {
    out("<p class=\"left-out\">" + xml_text(left_out) + "</p>\n");
  }
  if (!alone) {
    write_comparison_chart(r, out);
    write_medians_chart(r, out);
    write_batches_chart(r, out);
  }
  write_pairs_chart(r, out);
  std::string note = "<p class=\"note\">" + xml_text(batches_text()) +
                     " Figures from record files are timed in whole seconds; figures from run logs to the microsecond.";
  if (std::any_of(r.machines.begin(), r.machines.end(), [](const MachineRow& m) { return m.copies > 1; })) {
    note.append(" ").append(xml_text(copies_text()));
  }
  if (alone) {
    note += " Each machine through time, and what its run logs tell: --machines, or the JSON report.";
  }
  out(note + "</p>\n");
  if (alone) {
    out("</body>\n</html>\n");
    return;
  }
  // Each machine of more than 2 batches through time, with its changes.
  bool first = true;
  for (const MachineRow& m : r.machines) {
    if (!m.history || m.history->batches.size() <= 2) continue;
    if (first) out("<h2>Each machine through time</h2>\n");
    first = false;
    out("<h3>" + xml_text(row_name(m)) + (m.digits > 0 ? ", " + std::to_string(m.digits) + " digits" : "") +
        "</h3>\n<figure class=\"timeline\">\n");
    write_timeline_svg(m, out);
    // The latest changes, so many: a long history stays a page.
    constexpr std::size_t kListed = 20;
    const std::vector<RowChange>& all = m.history->changes;
    const std::size_t unlisted = all.size() > kListed ? all.size() - kListed : 0;
    std::string changes =
        unlisted > 0 ? "<li>" + std::to_string(unlisted) + " earlier changes not listed; the JSON report has each.</li>"
                     : "";
    for (std::size_t i = unlisted; i < all.size(); ++i) {
      const RowChange& c = all[i];
      changes += "<li>" + xml_text(std::to_string(i + 1) + ": " + change_sentence(*m.history, c)) + "</li>";
    }
    if (const std::optional<LastingDisturbance>& d = m.history->disturbance) {
      changes += "<li class=\"disturbance\">" +
                 xml_text(lasting_disturbance_words(*d) + "; disturbed: " + disturbance_kinds_words(*d)) + "</li>";
    }
    out("</figure>\n" + (changes.empty() ? "<p class=\"note\">" +
                                               xml_text(m.history->searched ? "No change found."
                                                        : m.history->batches.size() >= kMinChangeBatches
                                                            ? "Its batch medians are all equal: no change to find."
                                                            : "Too few batches to look for a change.") +
                                               "</p>\n"
                                         : "<ul class=\"changes\">" + changes + "</ul>\n"));
  }
  std::string facts;
  for (const MachineRow& m : r.machines) {
    if (m.facts) facts += facts_of(m);
  }
  if (!facts.empty()) out("<h2>The machines, as their run logs tell</h2>\n" + facts);
  out("</body>\n</html>\n");
}

}  // namespace report
