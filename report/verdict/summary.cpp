#include "report/verdict/summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "runtime/in_two.hpp"
#include "runtime/text.hpp"

namespace report {

double MachineRow::batch_median(std::size_t b) const {
  // A row of one batch has the batch's median: its figures need not be read.
  return batches.size() == 1 ? median : median_of(batches[b]);
}

Batches MachineRow::current_level() const {
  Batches current;
  each_current_batch([&](const std::vector<double>& batch) { current.push_back(batch); });
  return current;
}

int MachineRow::current_batches() const {
  if (!history) return static_cast<int>(batches.size());
  return static_cast<int>(history->batches.size() - history->current());
}

std::optional<double> MachineRow::current_since() const {
  if (!history || history->changes.empty()) return std::nullopt;
  return history->batches[history->current()].start;
}

double finite_ratio(double a, double b) { return finite(a / b); }
double finite(double ratio) { return std::min(ratio, std::numeric_limits<double>::max()); }

namespace {

// The summaries, in the order they were first seen, by their medians, the
// fastest first: their places sorted, then each moved once to its own.
void fastest_first(std::deque<MachineRow>& machines) {
  std::vector<std::pair<double, std::size_t>> places;
  places.reserve(machines.size());
  for (const MachineRow& m : machines) places.emplace_back(-m.median, places.size());
  std::sort(places.begin(), places.end());
  // Each cycle of the permutation in turn; a place is marked done as its
  // summary arrives.
  constexpr std::size_t kDone = std::numeric_limits<std::size_t>::max();
  for (std::size_t start = 0; start < places.size(); ++start) {
    if (places[start].second == kDone) continue;
    MachineRow held = std::move(machines[start]);
    std::size_t to = start;
    for (std::size_t from = places[to].second; from != start; from = places[to].second) {
      machines[to] = std::move(machines[from]);
      places[to].second = kDone;
      to = from;
    }
    machines[to] = std::move(held);
    places[to].second = kDone;
  }
}

// A row's batches, clean and disturbed: a batch disturbed when more of its
// runs were left out than counted.
std::vector<MarkedBatch> marked_batches(const Figures& figures) {
  std::vector<MarkedBatch> marked;
  std::map<std::pair<BatchGroup, std::uint32_t>, std::size_t> left_out;
  for (std::size_t b = 0; b < figures.left_out_batches.size(); ++b) {
    const Batch& batch = figures.left_out_batches[b];
    left_out.emplace(std::pair(batch.group, batch.number), b);
  }
  const auto optional_start = [](double start) { return std::isnan(start) ? std::nullopt : std::optional(start); };
  for (const Batch& batch : figures.batches) {
    const auto found = left_out.find(std::pair(batch.group, batch.number));
    if (found == left_out.end() || figures.left_out_batches[found->second].figures.size() <= batch.figures.size()) {
      marked.push_back(MarkedBatch{optional_start(batch.start), false, median_of(batch.figures), {}});
      if (found != left_out.end()) left_out.erase(found);
    }
  }
  for (const auto& [key, b] : left_out) {
    const Batch& batch = figures.left_out_batches[b];
    marked.push_back(
        MarkedBatch{optional_start(batch.start), true, median_of(batch.figures), figures.left_out_kinds[b]});
  }
  return marked;
}

// Each group's middle row with figures (by group, digits and copies), in the
// fastest-first order: of an even count, the faster of the middle two.
std::map<std::tuple<std::string, int, int>, const MachineRow*> middle_rows(const std::deque<MachineRow>& machines) {
  std::map<std::tuple<std::string, int, int>, std::vector<const MachineRow*>> groups;
  for (const MachineRow& m : machines) {
    if (m.runs > 0) groups[group_key(m)].push_back(&m);
  }
  std::map<std::tuple<std::string, int, int>, const MachineRow*> middles;
  for (const auto& [group, rows] : groups) middles.emplace(group, rows[(rows.size() - 1) / 2]);
  return middles;
}

}  // namespace

const std::string MachineRow::kNoGroup;

void MachineRow::set_group(std::string group) {
  // The names of groups, each once, for the life of the program: they are
  // as few as the kinds of machine (or the values of a label).
  static std::set<std::string> names;
  group_name = &*names.insert(std::move(group)).first;
}

std::tuple<std::string, int, int> group_key(const MachineRow& row) { return {row.group(), row.digits, row.copies}; }

bool several_groups(const Report& report) {
  return std::any_of(report.machines.begin(), report.machines.end(),
                     [&](const MachineRow& m) { return m.group() != report.machines.front().group(); });
}

namespace {

// A row's summary, its figures taken from `row`.
MachineRow summary_of(Row& row, int first_seen, const std::vector<std::shared_ptr<const MachineFacts>>& facts,
                      bool all_runs, const GroupBy& group_by) {
  std::vector<Batch>& batches = row.figures.batches;
  std::vector<double> figures;
  Batches by_batch;
  by_batch.reserve(batches.size());
  std::vector<HistoryBatch> history;
  if (batches.size() > 1) {
    history.reserve(batches.size());
    for (const Batch& batch : batches) {
      history.push_back(HistoryBatch{std::isnan(batch.start) ? std::nullopt : std::optional<double>(batch.start),
                                     static_cast<int>(batch.figures.size()), static_cast<std::uint32_t>(history.size()),
                                     median_of(batch.figures), batch.facts == 0 ? nullptr : facts[batch.facts - 1]});
    }
  }
  std::vector<MarkedBatch> marked;
  if (!all_runs && !history.empty() && !row.figures.left_out_batches.empty()) marked = marked_batches(row.figures);
  for (Batch& batch : batches) {
    figures.insert(figures.end(), batch.figures.begin(), batch.figures.end());
    by_batch.push_back(batch.figures.to_vector());
    batch.figures = {};
  }
  std::sort(figures.begin(), figures.end());
  MachineRow m;
  m.machine = std::move(row.key.machine);
  m.digits = row.key.digits;
  m.copies = row.key.copies;
  m.runs = static_cast<int>(figures.size());
  if (!figures.empty()) {
    m.median = median_of_sorted(figures);
    m.best = figures.back();
    m.worst = figures.front();
    m.spread = finite_ratio(figures.back() - figures.front(), m.median);
    m.centre = batch_centre(by_batch);
  } else {
    m.median = m.best = m.worst = m.spread = m.centre = 0;
    m.verdict = Verdict::kAllDisturbed;
  }
  m.precise = row.figures.precise;
  m.first_seen = first_seen;
  m.disturbed = row.figures.disturbed;
  m.left_out = all_runs ? 0 : m.disturbed;
  m.left_out_figures = std::move(row.figures.left_out);
  m.median_ci = median_interval(figures, m.precise ? Timing::kPrecise : Timing::kWholeSeconds);
  m.batches = std::move(by_batch);
  m.facts = std::move(row.figures.facts);
  m.set_group(group_of(m.facts.get(), group_by));
  if (!history.empty()) {
    History made = make_history(std::move(history));
    if (!marked.empty()) made.disturbance = lasting_disturbance(std::move(marked));
    m.history = std::make_unique<const History>(std::move(made));
  }
  if (batches.size() == 1) m.first_start = batches.front().start;
  return m;
}

Timing timing_of(const MachineRow& row) { return row.precise ? Timing::kPrecise : Timing::kWholeSeconds; }

// Row `m` against its group's reference row `ref`, whose level is `centre`:
// its ratio, and its verdict as every comparison decides.
void compare(MachineRow& m, const MachineRow& ref, double centre) {
  m.relative = m.relative_history = finite_ratio(m.centre, centre);
  m.reference_batches = ref.current_batches();
  if (&m == &ref) {
    m.verdict = Verdict::kReference;
    return;
  }
  // One batch cannot show how the host's pace drifts between batches,
  // and runs within a batch share it: no verdict rests on them alone.
  // Each side's current level is compared: the batches since its last change.
  const bool changed = m.current_batches() != static_cast<int>(m.batches.size()) ||
                       ref.current_batches() != static_cast<int>(ref.batches.size());
  const Batches row_level = changed ? m.current_level() : Batches(),
                ref_level = changed ? ref.current_level() : Batches();
  const Batches& row_side = changed ? row_level : m.batches;
  const Batches& ref_side = changed ? ref_level : ref.batches;
  // The figure beside the verdict's interval is the one it is about: the
  // current levels' ratio; the whole history's keeps its own.
  if (changed) m.relative = finite_ratio(batch_centre(row_side), batch_centre(ref_side));
  for (const std::optional<double>& since : {m.current_since(), ref.current_since()}) {
    if (since && !(*since <= m.since)) m.since = *since;
  }
  // Nor do batches whose medians are all equal.
  constexpr auto kLeast = static_cast<std::size_t>(kLeastAnytimeValues);
  if (row_side.size() < kLeast || ref_side.size() < kLeast) return;
  if (without_variation(row_side) || without_variation(ref_side)) {
    m.verdict = Verdict::kNoVariation;
    return;
  }
  const BatchRatio ratio = *batch_ratio(row_side, ref_side, timing_of(m), timing_of(ref));
  m.ratio = std::make_unique<const BatchRatio>(
      BatchRatio{finite(ratio.ratio), {finite(ratio.interval.low), finite(ratio.interval.high)}, ratio.degrees});
  // Faster or slower as every comparison decides; short of that, what
  // would resolve a difference of kResolvable.
  const Call call = decide({std::log(m.ratio->interval.low), std::log(m.ratio->interval.high)}, kResolvable);
  if (call == Call::kFaster) {
    m.verdict = Verdict::kFaster;
  } else if (call == Call::kSlower) {
    m.verdict = Verdict::kSlower;
  } else if (const std::optional<Plan> plan =
                 plan_to_resolve(kResolvable, row_side, ref_side, timing_of(m), timing_of(ref))) {
    m.verdict = Verdict::kNoDifference;
    m.plan = std::make_unique<const Plan>(*plan);
  } else {
    m.verdict = Verdict::kTooCoarse;
  }
}

constexpr std::size_t kClaimedRows = 8;  // claimed at a time by each thread

// Each row against its group's reference row, and with copies its scaling
// against the same machine's row at one copy.
void compare_rows(Report& report, const std::optional<std::string>& reference,
                  const std::map<std::tuple<std::string, int, int>, const MachineRow*>& middles) {
  // The reference's row at each digit count and number of copies, since
  // only figures of the same kind compare, and each machine's at one copy
  // by digits.
  // The medians at one copy only where a row of several copies needs them.
  const bool copies =
      std::any_of(report.machines.begin(), report.machines.end(), [](const MachineRow& m) { return m.copies > 1; });
  std::map<std::tuple<std::string, int, int>, const MachineRow*> bases;
  std::map<std::pair<std::string, int>, double> single;
  for (const MachineRow& m : report.machines) {
    if (m.runs == 0) continue;
    const bool base = reference ? m.machine == report.reference : middles.at(group_key(m)) == &m;
    if (base) bases.try_emplace(group_key(m), &m);
    if (copies && m.copies == 1) single.try_emplace({m.machine, m.digits}, m.median);
  }
  // A group where the reference machine has no row has its middle row; so
  // has every group unnamed, and a row names it where it is another machine.
  for (const auto& [group, middle] : middles) {
    if (bases.try_emplace(group, middle).second || (!reference && middle->machine != report.reference)) {
      report.group_references.try_emplace(group, middle->machine);
    }
  }
  // Each row's comparison is its own: the rows are compared in two threads.
  runtime::in_two(report.machines.size(), kClaimedRows, [&](std::size_t row) {
    MachineRow& m = report.machines[row];
    if (m.runs == 0) return;
    if (m.copies > 1) {
      const auto one = single.find({m.machine, m.digits});
      if (one != single.end()) m.scaling = finite_ratio(m.median, one->second * m.copies);
    }
    const MachineRow& ref = *bases.at(group_key(m));
    compare(m, ref, ref.centre);
  });
}

// Side B of a session against its reference takes the paired verdict,
// measured pair by pair, rather than one of its own from the batches.
void take_paired_verdicts(Report& report) {
  for (const PairedRows& p : report.paired) {
    for (MachineRow& m : report.machines) {
      if (m.machine != p.b.machine || m.digits != p.b.digits || m.copies != p.b.copies) continue;
      const std::string* compared_with = reference_of(report, m);
      if (compared_with != nullptr && *compared_with == p.a.machine && m.verdict != Verdict::kReference)
        m.verdict = Verdict::kPaired;
    }
  }
}

}  // namespace

std::optional<Report> summarise(Runs runs, const std::optional<std::string>& reference, const GroupBy& group_by) {
  Report report{"", runs.skipped_lines, runs.left_out,       runs.left_out_runs,     {}, group_by,
                {}, runs.long_lines,    runs.repeated_lines, runs.conflicting_lines, {}};
  const std::vector<std::shared_ptr<const MachineFacts>> facts = runs.facts();
  const bool all_runs = runs.all_runs();
  report.paired = paired_rows(runs.sessions, runs.all_runs());
  Runs::Rows rows = std::move(runs).take_rows();
  // Each row is given back as its summary is made, so that the two never
  // both take the memory of a million rows.
  for (int first_seen = 0; !rows.empty(); ++first_seen, rows.pop_front())
    report.machines.push_back(summary_of(rows.front(), first_seen, facts, all_runs, group_by));
  fastest_first(report.machines);
  // Unnamed, each group's reference is its middle row: the fastest, chosen
  // after the figures are seen, would make noise pick it and every other
  // row look slower.
  const std::map<std::tuple<std::string, int, int>, const MachineRow*> middles = middle_rows(report.machines);
  const std::string wanted = reference ? runtime::displayable(*reference) : "";
  const auto named = std::find_if(report.machines.begin(), report.machines.end(), [&](const MachineRow& m) {
    return m.runs > 0 && (!reference || m.machine == wanted);
  });
  if (named == report.machines.end()) {
    if (reference) return std::nullopt;
    return report;
  }
  report.reference = reference ? named->machine : middles.at(group_key(*named))->machine;
  compare_rows(report, reference, middles);
  take_paired_verdicts(report);
  return report;
}

const std::string* reference_of(const Report& report, const MachineRow& row) {
  if (!row.relative) return nullptr;
  const auto group = report.group_references.find(group_key(row));
  return group == report.group_references.end() ? &report.reference : &group->second;
}

}  // namespace report
