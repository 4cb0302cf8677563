/*
 * Lists once, in order, every column of a report row: a key, a title, a width, the formats it
 * shows in and a function from a MachineRow to a Cell, which cells.cpp renders per format. The
 * helpers above the table give a missing value its reason, such as "needs 6 runs", write the basis
 * text and build the JSON of a row's history, changes and lasting disturbance. Formats walk
 * `columns()` in array order, so a column's place is its index.
 */
#include "report/formats/columns.hpp"

#include <cmath>

#include "report/formats/verdict_words.hpp"
#include "stats/history.hpp"
#include "stats/numbers.hpp"

namespace report {

namespace {

// The text of the "rule" column, written only for rows with a relative interval.
constexpr const char* kRule = "anytime-95";

using Json = nlohmann::ordered_json;

// A row's figure, or nothing for a row without runs.
Cell figure(const MachineRow& m, double value) { return m.runs > 0 ? Cell(Figure{value}) : Nothing{}; }
// A missing ratio becomes an empty cell with no reason.
Cell ratio(const std::optional<double>& value, int decimals) {
  return value ? Cell(Ratio{*value, decimals}) : Nothing{};
}

// "needs 6 runs" is shown only for a row that has runs but no interval; a row with no runs shows
// nothing.
Cell median_ci(const MachineRow& m) {
  if (m.median_ci) return FigureInterval{m.median_ci->low, m.median_ci->high};
  return Nothing{m.runs > 0 ? "needs 6 runs" : ""};
}

// The reason is given only for a kOneBatch verdict; other rows without a ratio show nothing.
Cell relative_ci(const MachineRow& m) {
  if (m.ratio) return RatioInterval{m.ratio->ratio, m.ratio->interval};
  return Nothing{m.verdict == Verdict::kOneBatch ? "needs 4+4 batches" : ""};
}

// The narrow table's: the reference's 1, and the ratio of a row that has
// no interval for it.
Cell relative_ci_narrow(const MachineRow& m) {
  // The reference shows "1"; a row with an interval shows it as the wide table does; otherwise the
  // bare ratio at 3 decimals, or nothing.
  if (m.verdict == Verdict::kReference) return Text{"1"};
  if (m.ratio) return relative_ci(m);
  return ratio(m.relative, 3);
}

// The batches a verdict rests on: the row's against the reference's,
// each since its last change.
std::string basis_text(const MachineRow& m) {
  // With 5 current batches against a reference's 1, this reads "5 vs 1 batch since " and the
  // minute; a NaN `since` drops that tail.
  if (m.verdict == Verdict::kReference || !m.relative) return "";
  return std::to_string(m.current_batches()) + " vs " + std::to_string(m.reference_batches) +
         (m.reference_batches == 1 ? " batch" : " batches") +
         (std::isnan(m.since) ? "" : " since " + minute_text(m.since));
}

// {"batch", "start", "runs", "median"} for each batch in time order.
Json history_json(const MachineRow& m) {
  // Without a history, a row with runs gets one batch from its overall runs and median, its start
  // null where `first_start` is NaN; a row without runs gets an empty array. Batch numbers start
  // at 1.
  Json batches = Json::array();
  const auto start = [](const std::optional<double>& s) { return s ? Json(iso_text(*s)) : Json(nullptr); };
  if (!m.history) {
    if (m.runs == 0) return batches;
    const std::optional<double> s = std::isnan(m.first_start) ? std::nullopt : std::optional<double>(m.first_start);
    return Json::array({Json{{"batch", 1}, {"start", start(s)}, {"runs", m.runs}, {"median", m.median}}});
  }
  for (std::size_t b = 0; b < m.history->batches.size(); ++b) {
    const HistoryBatch& h = m.history->batches[b];
    batches.push_back(Json{{"batch", b + 1}, {"start", start(h.start)}, {"runs", h.runs}, {"median", h.median}});
  }
  return batches;
}

// A row too short to search has no list of changes, not an empty one.
bool searchable(const MachineRow& m) { return m.history && m.history->batches.size() >= kMinChangeBatches; }

// Needs `m.history`, which `searchable` checks first. `after_batch` is the same index used to look
// up the batch's start, not the 1-based number `history_json` writes; facts map each name to
// [before, after].
Json changes_json(const MachineRow& m) {
  Json changes = Json::array();
  for (const RowChange& c : m.history->changes) {
    Json facts = Json::object();
    for (const FactChange& f : c.facts) facts[f.name] = Json::array({f.before, f.after});
    const std::optional<double>& s = m.history->batches[c.after].start;
    changes.push_back(
        Json{{"after_batch", c.after},
             {"start", s ? Json(iso_text(*s)) : Json(nullptr)},
             {"ratio", json_cell(Ratio{c.ratio, 4})},
             {"ratio_ci", Json::array({json_cell(Ratio{c.interval.low, 4}), json_cell(Ratio{c.interval.high, 4})})},
             {"facts", facts}});
  }
  return changes;
}

// {"start", "batches", "ratio", "kinds"} of a lasting disturbance; null for none.
Cell disturbance(const MachineRow& m) {
  // An empty cell, so null in JSON, where there is no history or no lasting disturbance.
  if (!m.history || !m.history->disturbance) return Nothing{};
  const LastingDisturbance& d = *m.history->disturbance;
  return Items{Json{{"start", d.start ? Json(iso_text(*d.start)) : Json(nullptr)},
                    {"batches", d.batches},
                    {"ratio", json_cell(Ratio{d.ratio, 4})},
                    {"kinds", d.kinds}}};
}

// The newest change: when, by how much and what changed with it.
std::string newest_change(const MachineRow& m) {
  // Only the newest change is described.
  if (!m.history || m.history->changes.empty()) return "";
  const RowChange& c = m.history->changes.back();
  return change_sentence(*m.history, c);
}

Json batch_medians(const MachineRow& m) {
  Json medians = Json::array();
  for (std::size_t b = 0; b < m.batches.size(); ++b) medians.push_back(m.batch_median(b));
  return medians;
}

Cell count(std::int64_t n) { return Count{n}; }

// Each column adds kNarrow itself where the narrow table shows it.
constexpr unsigned kAll = kWide | kCsv | kJson, kData = kCsv | kJson;

// Entries give key, title, width, formats, value, then, where needed, the narrow value and `ends`.
// Data-only columns have a null title and width 0.
constexpr Column kColumns[] = {
    {"digits", "digits", 8, kAll, [](const MachineRow& m) { return m.digits > 0 ? count(m.digits) : Nothing{}; }},
    {"runs", "runs ", 9, kAll | kNarrow,
     [](const MachineRow& m) {
       // Marked few only for 0 < runs < kFewRuns; a row without runs is never marked.
       return Cell(RunCount{m.runs, m.runs > 0 && m.runs < kFewRuns});
     }},
    {"batches", "batches", 9, kAll | kNarrow,
     [](const MachineRow& m) { return count(static_cast<std::int64_t>(m.batches.size())); }},
    {"median", "median", 12, kAll | kNarrow, [](const MachineRow& m) { return figure(m, m.median); }},
    {"best", "best", 13, kAll, [](const MachineRow& m) { return figure(m, m.best); }},
    {"worst", "worst", 13, kAll, [](const MachineRow& m) { return figure(m, m.worst); }},
    {"spread", "spread", 8, kAll,
     [](const MachineRow& m) { return m.runs > 0 ? Cell(Fraction{m.spread}) : Nothing{}; }},
    {"relative", "relative", 10, kAll, [](const MachineRow& m) { return ratio(m.relative, 3); }},
    {"median_ci", "median 95 %", 13, kAll | kNarrow, median_ci, nullptr, true},
    {"relative_ci", "relative 95 %", 14, kAll | kNarrow, relative_ci, relative_ci_narrow, true},
    {"verdict", "verdict", 9, kAll | kNarrow, [](const MachineRow& m) { return Cell(VerdictOf{&m}); }},
    {"basis", "basis", 8, kAll, [](const MachineRow& m) { return Cell(Text{basis_text(m)}); }},
    {"batch_medians", nullptr, 0, kJson, [](const MachineRow& m) { return Cell(Items{batch_medians(m)}); }},
    {"disturbed", "disturbed", 11, kAll, [](const MachineRow& m) { return count(m.disturbed); }},
    {"copies", "copies", 8, kAll, [](const MachineRow& m) { return count(m.copies); }},
    {"scaling", "scaling", 9, kAll, [](const MachineRow& m) { return ratio(m.scaling, 2); }},
    // Last, so that the columns before keep their places.
    {"left_out", nullptr, 0, kData, [](const MachineRow& m) { return count(m.left_out); }},
    {"relative_history", nullptr, 0, kData, [](const MachineRow& m) { return ratio(m.relative_history, 4); }},
    {"history", nullptr, 0, kJson, [](const MachineRow& m) { return Cell(Items{history_json(m)}); }},
    {"changes", nullptr, 0, kData,
     [](const MachineRow& m) { return searchable(m) ? Cell(Items{changes_json(m)}) : Nothing{}; }},
    {"newest_change", nullptr, 0, kCsv, [](const MachineRow& m) { return Cell(Text{newest_change(m)}); }},
    {"disturbance", nullptr, 0, kJson, disturbance},
    // The rule of the relative interval: 95 % at every look.
    {"rule", nullptr, 0, kData, [](const MachineRow& m) { return m.ratio ? Cell(Text{kRule}) : Nothing{}; }},
};

}  // namespace

// A span over the fixed table, in the order every format writes its columns.
std::span<const Column> columns() { return kColumns; }

// "relative_ci" gives "relative_low,relative_high"; a key without "_ci" keeps its whole name as
// the stem, since substr takes everything when rfind finds nothing.
std::string Column::csv_header() const {
  if (!ends) return key;
  const std::string stem = std::string(key).substr(0, std::string(key).rfind("_ci"));
  return stem + "_low," + stem + "_high";
}

}  // namespace report
