// OpenMetrics text for Prometheus: a family at a time, a sample a row,
// labelled by machine, digits and copies; gauges only, since every value is
// what the files say now and may go down when a log is trimmed. The
// Prometheus text format reads it as well: it takes `# UNIT` and `# EOF` for
// comments.
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

#include "report/formats/formats.hpp"
#include "report/history/alerts.hpp"
#include "report/verdict/events.hpp"
#include "report/verdict/fleet.hpp"
#include "stats/history.hpp"

namespace report {

namespace {

// A label's value as the exposition formats escape it.
std::string label_value(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out;
}

// The shortest digits that read back as the value.
std::string number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char text[32];
  return {text, std::to_chars(std::begin(text), std::end(text), value).ptr};
}

std::string labels(const MachineRow& m) {
  return "machine=\"" + label_value(m.machine) + "\",digits=\"" + (m.digits > 0 ? std::to_string(m.digits) : "") +
         "\",copies=\"" + std::to_string(m.copies) + "\",group=\"" + label_value(m.group()) + "\"";
}

// The current level: the batches since the row's last change.
Batches level_batches(const MachineRow& m) { return m.current_level(); }

std::optional<double> level(const MachineRow& m) {
  if (m.runs == 0) return std::nullopt;
  return batch_centre(level_batches(m));
}

std::optional<double> level_end(const MachineRow& m, double Interval::*end) {
  if (m.runs == 0) return std::nullopt;
  const std::optional<Interval> interval = centre_interval(level_batches(m));
  return interval ? std::optional<double>((*interval).*end) : std::nullopt;
}

std::optional<double> last_start(const MachineRow& m) {
  if (m.history) return m.history->batches.back().start;
  return std::isnan(m.first_start) ? std::nullopt : std::optional<double>(m.first_start);
}

// The number of changes; none for a row too short to be searched.
std::optional<double> changes(const MachineRow& m) {
  if (!m.history || m.history->batches.size() < kMinChangeBatches) return std::nullopt;
  return static_cast<double>(m.history->changes.size());
}

// When the newest change showed: the start of its first batch after it.
std::optional<double> newest_change_start(const MachineRow& m) {
  if (!m.history || m.history->changes.empty()) return std::nullopt;
  return m.history->batches[m.history->changes.back().after].start;
}

std::optional<double> newest_change_ratio(const MachineRow& m) {
  if (!m.history || m.history->changes.empty()) return std::nullopt;
  return m.history->changes.back().ratio;
}

// How far before its newest batch a row's batches are the latest night's:
// a nightly run's batches lie within it, the night before's outside it.
constexpr double kNight = 12 * 3600;

// The changes (and a lasting disturbance) the row shows that the report
// over its batches started kNight before its newest did not, as
// --fail-on-change tells them: above 0 in the report after the night that
// first shows one, 0 again after the next night's batches.
std::optional<double> new_changes(const MachineRow& m) {
  if (m.runs == 0) return std::nullopt;
  if (!m.history) return 0.0;
  const std::optional<double> newest = m.history->batches.back().start;
  if (!newest) return std::nullopt;
  const Alerts found = alerts_since(*m.history, *newest - kNight);
  return static_cast<double>(found.changes.size() + (found.disturbance ? 1 : 0));
}

struct Family {
  const char* name;
  const char* unit;  // nullptr for none
  std::string help;
  std::optional<double> (*value)(const MachineRow&);
};

// The verdict's interval: from as many batches a side as bound it.
const std::string kAtEveryLook =
    ", which holds at every look (from " + std::to_string(kLeastAnytimeValues) + " batches a side).";

const Family kFamilies[] = {
    {"pibench_level", nullptr,
     "Geometric mean of the batch medians since the row's last change, in the benchmark's figure (higher is faster).",
     level},
    {"pibench_level_low", nullptr, "Lower end of the level's 95 % interval (from 2 batches).",
     [](const MachineRow& m) { return level_end(m, &Interval::low); }},
    {"pibench_level_high", nullptr, "Upper end of the level's 95 % interval (from 2 batches).",
     [](const MachineRow& m) { return level_end(m, &Interval::high); }},
    {"pibench_batches", nullptr, "Batches of runs read for the row.",
     [](const MachineRow& m) { return std::optional<double>(static_cast<double>(m.batches.size())); }},
    {"pibench_level_batches", nullptr, "Batches since the row's last change.",
     [](const MachineRow& m) { return std::optional<double>(m.current_batches()); }},
    {"pibench_last_batch_start_timestamp_seconds", "seconds",
     "When the row's latest batch started, seconds since 1970 in UTC.", last_start},
    {"pibench_changes", nullptr, "Changes found in the row's level (rows of 6 batches or more).", changes},
    {"pibench_newest_change_timestamp_seconds", "seconds",
     "When the first batch after the row's newest change started, seconds since 1970 in UTC.", newest_change_start},
    {"pibench_newest_change_ratio", "ratio", "The level after the row's newest change over the level before it.",
     newest_change_ratio},
    {"pibench_new_changes", nullptr,
     "Changes (and a lasting disturbance) that the report over the row's batches started " +
         std::to_string(static_cast<int>(kNight / 3600)) +
         " hours before its newest did not show: above 0 once for each change, on the report after the night that "
         "first shows it.",
     new_changes},
    {"pibench_relative_ratio", "ratio", "The row's level over its reference's, at the same digits and copies.",
     [](const MachineRow& m) -> std::optional<double> { return m.relative; }},
    {"pibench_relative_low_ratio", "ratio", "Lower end of the relative level's 95 % interval" + kAtEveryLook,
     [](const MachineRow& m) { return m.ratio ? std::optional<double>(m.ratio->interval.low) : std::nullopt; }},
    {"pibench_relative_high_ratio", "ratio", "Upper end of the relative level's 95 % interval" + kAtEveryLook,
     [](const MachineRow& m) { return m.ratio ? std::optional<double>(m.ratio->interval.high) : std::nullopt; }},
};

void metadata(const Sink& out, const char* name, const char* unit, const char* help) {
  out(std::string("# TYPE ") + name + " gauge\n");
  if (unit != nullptr) out(std::string("# UNIT ") + name + " " + unit + "\n");
  out(std::string("# HELP ") + name + " " + help + "\n");
}

std::string group_labels(const std::string& group, int digits, int copies) {
  return "group=\"" + label_value(group) + "\",digits=\"" + (digits > 0 ? std::to_string(digits) : "") +
         "\",copies=\"" + std::to_string(copies) + "\"";
}

// Each group's newest event: the machines that changed together, their
// ratio, and when it was first seen.
void write_group_events(const Report& r, const Sink& out) {
  std::map<std::tuple<std::string, int, int>, FleetEvent> newest;
  for (FleetEvent& e : fleet_events(r)) newest.insert_or_assign({e.group, e.digits, e.copies}, std::move(e));
  const struct {
    const char* name;
    const char* unit;
    const char* help;
    double (*value)(const FleetEvent&);
  } families[] = {
      {"pibench_group_event_machines", nullptr, "The machines of the group's newest shared change.",
       [](const FleetEvent& e) { return static_cast<double>(e.machines); }},
      {"pibench_group_event_ratio", nullptr,
       "The newest shared change's ratio, after over before, of the group's machines that changed together.",
       [](const FleetEvent& e) { return e.ratio; }},
      {"pibench_group_event_timestamp_seconds", "seconds",
       "When the group's newest shared change was first seen: the first batch after its latest machine's change.",
       [](const FleetEvent& e) { return e.to; }},
  };
  for (const auto& f : families) {
    metadata(out, f.name, f.unit, f.help);
    for (const auto& [key, e] : newest)
      out(f.name + ("{" + group_labels(e.group, e.digits, e.copies) + "} ") + number(f.value(e)) + "\n");
  }
}

}  // namespace

void write_openmetrics(const Report& r, const Sink& out) {
  for (const Family& f : kFamilies) {
    metadata(out, f.name, f.unit, f.help.c_str());
    for (const MachineRow& m : r.machines) {
      if (const std::optional<double> value = f.value(m))
        out(f.name + ("{" + labels(m) + "} ") + number(*value) + "\n");
    }
  }
  // The fleet: each group's level, and the ratio of each machine off its group.
  const Fleet fleet = fleet_of(r);
  metadata(out, "pibench_group_level", nullptr, "The middle of the group's machines' levels (by --group-by).");
  for (const GroupLevel& g : fleet.groups)
    out("pibench_group_level{" + group_labels(g.group, g.digits, g.copies) + "} " + number(g.level) + "\n");
  write_group_events(r, out);
  metadata(out, "pibench_off_group_ratio", nullptr,
           "A machine's level over its group's middle, where it is off its group at 95 % over the fleet.");
  for (const OffGroup& o : fleet.off) out("pibench_off_group_ratio{" + labels(*o.row) + "} " + number(o.ratio) + "\n");
  // A state set: 1 for the row's verdict, 0 for the others, so that a rule
  // can match any verdict without waiting for its series to appear.
  metadata(out, "pibench_verdict", nullptr,
           "The row's verdict against its reference: 1 for its verdict, 0 for the others.");
  constexpr auto kLast = static_cast<int>(kLastVerdict);
  for (const MachineRow& m : r.machines) {
    const std::string* reference = reference_of(r, m);
    const std::string common =
        labels(m) + ",reference=\"" + (reference != nullptr ? label_value(*reference) : "") + "\",verdict=\"";
    for (int v = 0; v <= kLast; ++v) {
      const auto verdict = static_cast<Verdict>(v);
      out("pibench_verdict{" + common + verdict_key(verdict) + "\"} " + (verdict == m.verdict ? "1\n" : "0\n"));
    }
  }
  out("# EOF\n");
}

}  // namespace report
