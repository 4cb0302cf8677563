#include "runlog/runs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/clock.hpp"
#include "runtime/text.hpp"

namespace report {

double Runs::clock_now() { return static_cast<double>(runtime::read_clocks().calendar); }

bool Runs::misdated(Row& row, const Run& run) const {
  const double start = *run.start;
  if (start > now_ + kClockSlack) return true;
  if (row.latest_source == run.source && start < row.latest_start - kClockSlack) return true;
  if (row.latest_source != run.source || start > row.latest_start) row.latest_start = start;
  row.latest_source = run.source;
  return false;
}

void Runs::add(const Run& run) {
  const std::size_t row_index = row_of(run);
  if (run.start && misdated(rows_[row_index], run)) {
    ++misdated_lines;
    Run undated = run;
    undated.start.reset();
    add_in_order(row_index, undated);
    return;
  }
  add_in_order(row_index, run);
}

std::size_t Runs::row_of(const Run& run) {
  RowKey key{runtime::displayable(run.machine), run.digits, run.copies};
  const std::uint32_t known = index_.find(
      RowKeyHash()(key), [&](std::uint32_t n) { return rows_[n - 1].key == key; },
      [&](std::uint32_t n) { return RowKeyHash()(rows_[n - 1].key); });
  if (known != 0) return known - 1;
  rows_.push_back(Row{std::move(key), Figures{}});
  index_.add(static_cast<std::uint32_t>(rows_.size()));
  return rows_.size() - 1;
}

void Runs::add_in_order(std::size_t row_index, const Run& run) {
  std::uint32_t number = 0;
  if (!run.batch.empty()) {
    number = batch_names_.number(run.batch);
    if (run.place > 0) {
      if (const std::optional<double> first = first_read(row_index, number, run.place, run.figure)) {
        ++repeated_lines;
        if (*first != run.figure) ++conflicting_lines;  // the first read counts
        return;
      }
    }
  } else if (run.precise && run.start && run.elapsed > 0 &&
             !stamps_.insert(Stamp{row_index, *run.start, run.elapsed, run.figure, run.local_start}).second) {
    ++repeated_lines;
    return;
  }
  if (run.versus) {
    PairedSession& session = sessions[run.versus->session];
    if (session.design.empty()) session.design = run.versus->design;
    RowKey& side = run.versus->side_b ? session.b : session.a;
    if (side.machine.empty()) side = rows_[row_index].key;
    PairedSides& pair = session.pairs[run.versus->pair];
    (run.versus->side_b ? pair.b : pair.a).push_back(PairedLine{run.figure, rows_[row_index].key, run.disturbances});
  }
  Figures& figures = rows_[row_index].figures;
  figures.precise = figures.precise && run.precise;
  std::uint32_t facts = 0;
  const std::uint32_t last = rows_[row_index].last_facts;
  if (run.facts && last != 0 && (facts_[last - 1] == run.facts || *facts_[last - 1] == *run.facts)) {
    facts = last;
  } else if (run.facts) {
    const MachineFacts& f = *run.facts;
    std::string joined;
    for (const std::string* fact : {&f.cpu, &f.logical_cpus, &f.os, &f.kernel, &f.governor, &f.build, &f.version}) {
      joined += *fact;
      joined += '\0';
    }
    for (const auto& [key, value] : f.labels) joined.append(key).append(1, '=').append(value).append(1, '\0');
    const auto [known, fresh] =
        facts_index_.try_emplace(std::move(joined), static_cast<std::uint32_t>(facts_.size() + 1));
    if (fresh) facts_.push_back(run.facts);
    facts = known->second;
    rows_[row_index].last_facts = facts;
  }
  if (facts != 0) figures.facts = facts_[facts - 1];
  // The batch is found before a disturbed run is left out, so that the
  // time between the runs around it stays what it was.
  std::int64_t group = 0;
  if (run.batch.empty()) group = run.precise ? inferred_group(row_index, run) : run.source;
  if (!run.disturbances.empty()) {
    ++figures.disturbed;
    if (!all_runs_) {
      ++left_out_runs;
      for (const std::string& kind : run.disturbances) ++left_out[kind];
      figures.left_out.push_back(run.figure);
      leave_out(figures, run, group, number);
      return;
    }
  }
  Batch& batch = batch_of(row_index, group, number);
  batch.figures.push_back(run.figure);
  if (facts != 0) count_facts(row_index, batch, facts);
  if (run.start && !(batch.start <= *run.start)) batch.start = *run.start;
}

Runs::NamedBatch& Runs::named_batch(std::uint32_t number) {
  if (number > named_batches_.size()) named_batches_.resize(number);
  return named_batches_[number - 1];
}

std::optional<double> Runs::first_read(std::size_t row, std::uint32_t number, std::int64_t place, double figure) {
  if (place == 1 && row < kNoRow) {
    NamedBatch& first = named_batch(number);
    if (first.place_row == row) return first.place_figure;
    if (first.place_row == kNoRow) {
      first.place_row = static_cast<std::uint32_t>(row);
      first.place_figure = figure;
      return std::nullopt;
    }
  }
  const auto [first, fresh] = places_.try_emplace(Place{row, number, place}, figure);
  return fresh ? std::nullopt : std::optional<double>(first->second);
}

void Runs::count_facts(std::size_t row, Batch& batch, std::uint32_t facts) {
  const std::pair<std::size_t, std::size_t> key{row,
                                                static_cast<std::size_t>(&batch - rows_[row].figures.batches.data())};
  auto tally = facts_tally_.empty() ? facts_tally_.end() : facts_tally_.find(key);
  if (tally == facts_tally_.end()) {
    if (batch.facts == 0 || batch.facts == facts) {
      batch.facts = facts;
      ++batch.facts_runs;
      return;
    }
    tally = facts_tally_.emplace(key, std::map<std::uint32_t, std::uint32_t>{{batch.facts, batch.facts_runs}}).first;
  }
  const std::uint32_t runs = ++tally->second[facts];
  if (facts == batch.facts || runs >= batch.facts_runs) {
    batch.facts = facts;
    batch.facts_runs = runs;
  }
}

void Runs::leave_out(Figures& figures, const Run& run, std::int64_t group, std::uint32_t number) {
  std::vector<Batch>& batches = figures.left_out_batches;
  // Lines of a batch mostly follow each other: the last few are tried.
  std::size_t b = batches.size();
  for (std::size_t tried = 0; b > 0 && tried < kIndexedFrom; --b, ++tried) {
    if (batches[b - 1].group == group && batches[b - 1].number == number) break;
  }
  if (b == 0 || batches[b - 1].group != group || batches[b - 1].number != number) {
    batches.push_back(Batch{number, 0, group, {}, std::numeric_limits<double>::quiet_NaN()});
    figures.left_out_kinds.emplace_back();
    b = batches.size();
  }
  Batch& batch = batches[b - 1];
  batch.figures.push_back(run.figure);
  if (run.start && !(batch.start <= *run.start)) batch.start = *run.start;
  std::vector<std::string>& kinds = figures.left_out_kinds[b - 1];
  kinds.insert(kinds.end(), run.disturbances.begin(), run.disturbances.end());
}

std::int64_t Runs::inferred_group(std::size_t row, const Run& run) {
  auto [last, fresh] = (run.start ? unnamed_ : undated_).try_emplace(row, Unnamed{run.source, 0, run.local_start, 0});
  Unnamed& u = last->second;
  bool next = fresh || u.source != run.source;
  if (run.start) {
    const double gap = *run.start - u.end;
    next = next || u.local != run.local_start || !(gap < kBatchGap && gap > -kBatchGap);
    u.end = *run.start + run.elapsed;
  }
  if (next) u.group = -++inferred_;
  u.source = run.source;
  u.local = run.local_start;
  return u.group;
}

Batch& Runs::batch_of(std::size_t row, std::int64_t group, std::uint32_t number) {
  std::vector<Batch>& batches = rows_[row].figures.batches;
  // Lines of a batch mostly follow each other: the last batch is tried first.
  if (!batches.empty() && batches.back().group == group && batches.back().number == number) return batches.back();
  const bool named = number != 0 && group == 0;
  if (named && row < kNoRow && number <= named_batches_.size() && named_batches_[number - 1].row == row) {
    return batches[named_batches_[number - 1].batch];
  }
  if (batches.size() < kIndexedFrom) {
    for (Batch& batch : batches) {
      if (batch.group == group && batch.number == number) return batch;
    }
  } else if (const auto found = batch_index_.find(BatchKey{row, group, number}); found != batch_index_.end()) {
    return batches[found->second];
  }
  batches.push_back(Batch{number, 0, group, {}, std::numeric_limits<double>::quiet_NaN()});
  const std::size_t made = batches.size() - 1;
  if (named && row < kNoRow && made < kNoRow && named_batch(number).row == kNoRow) {
    named_batch(number).row = static_cast<std::uint32_t>(row);
    named_batch(number).batch = static_cast<std::uint32_t>(made);
  }
  if (batches.size() == kIndexedFrom) {
    for (std::size_t b = 0; b < batches.size(); ++b) {
      if (!first_of_name(row, b)) batch_index_.emplace(BatchKey{row, batches[b].group, batches[b].number}, b);
    }
  } else if (batches.size() > kIndexedFrom && !first_of_name(row, made)) {
    batch_index_.emplace(BatchKey{row, group, number}, made);
  }
  return batches.back();
}

bool Runs::first_of_name(std::size_t row, std::size_t b) const {
  const Batch& batch = rows_[row].figures.batches[b];
  if (row >= kNoRow || batch.number == 0 || batch.group != 0 || batch.number > named_batches_.size()) return false;
  const NamedBatch& first = named_batches_[batch.number - 1];
  return first.row == row && first.batch == b;
}

Runs::Rows Runs::take_rows() && {
  index_ = decltype(index_)();
  unnamed_ = decltype(unnamed_)();
  undated_ = decltype(undated_)();
  batch_index_ = decltype(batch_index_)();
  named_batches_ = decltype(named_batches_)();
  places_ = decltype(places_)();
  facts_tally_ = decltype(facts_tally_)();
  stamps_ = decltype(stamps_)();
  batch_names_ = decltype(batch_names_)();
  facts_index_ = decltype(facts_index_)();
  return std::move(rows_);
}

}  // namespace report
