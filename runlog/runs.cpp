/*
 * Gathers runs into rows keyed by the machine's displayable name, digit count and copy count, each
 * row holding its figures batch by batch. add() first checks a run's start against the reader's
 * clock and against the row's earlier starts in the same file, then add_in_order() drops runs read
 * before, records versus pairs, numbers the machine facts, and either leaves a disturbed run out
 * or puts its figure into a batch found by Batching. count_facts() keeps each batch's majority
 * facts. take_rows() frees the lookup tables and hands the rows over.
 */
#include "runlog/runs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/clock.hpp"
#include "runtime/text.hpp"

namespace report {

double Runs::clock_now() { return static_cast<double>(runtime::read_clocks().calendar); }

// Example with now_ = 1000000: a start of 1100000 is past now_ + 86400, so misdated. In the row's
// latest file, with latest_start 500000, a start of 400000 is below 413600, so misdated, while
// 450000 passes but leaves latest_start at 500000. A run from another file replaces latest_start
// whatever its value.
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
  // A misdated run is kept, only without its start, so it still counts and still takes its place
  // as read.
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
  // index_ holds row numbers from 1, so 0 means not found; both lambdas read the key from rows_
  // because the table keeps no copy of it.
  const std::uint32_t known = index_.find(
      RowKeyHash()(key), [&](std::uint32_t n) { return rows_[n - 1].key == key; },
      [&](std::uint32_t n) { return RowKeyHash()(rows_[n - 1].key); });
  if (known != 0) return known - 1;
  // rows_ is a deque, so push_back leaves references to earlier rows valid.
  rows_.push_back(Row{std::move(key), Figures{}});
  index_.add(static_cast<std::uint32_t>(rows_.size()));
  return rows_.size() - 1;
}

void Runs::add_in_order(std::size_t row_index, const Run& run) {
  std::uint32_t number = 0;
  if (!run.batch.empty()) {
    number = batch_names_.number(run.batch);
    if (run.place > 0) {
      // A named run is identified by its row, batch number and place; first_read gives the figure
      // kept from an earlier read of that identity, and the earlier figure wins.
      if (const std::optional<double> first = batching_.first_read(row_index, number, run.place, run.figure)) {
        ++repeated_lines;
        if (*first != run.figure) ++conflicting_lines;  // the first read counts
        return;
      }
    }
  } else if (run.precise && run.start && run.elapsed > 0 && batching_.stamped_before(row_index, run)) {
    ++repeated_lines;
    return;
  }
  if (run.versus) {
    PairedSession& session = sessions[run.versus->session];
    if (session.design.empty()) session.design = run.versus->design;
    RowKey& side = run.versus->side_b ? session.b : session.a;
    // A side not seen yet has no digits (a logged run has 4 at least): a
    // machine may be named "".
    if (side.digits == 0) side = rows_[row_index].key;
    PairedSides& pair = session.pairs[run.versus->pair];
    (run.versus->side_b ? pair.b : pair.a).push_back(PairedLine{run.figure, rows_[row_index].key, run.disturbances});
  }
  Figures& figures = rows_[row_index].figures;
  // Stays true only while every run of the row is precise.
  figures.precise = figures.precise && run.precise;
  std::uint32_t facts = 0;
  const std::uint32_t last = rows_[row_index].last_facts;
  // Fast path: the same pointer, or equal facts, as the row's last run skips building the joined
  // key.
  if (run.facts && last != 0 && (facts_[last - 1] == run.facts || *facts_[last - 1] == *run.facts)) {
    facts = last;
  } else if (run.facts) {
    const MachineFacts& f = *run.facts;
    std::string joined;
    // Each field ends in '\0', so fields cannot run together: "a" then "bc" joins differently from
    // "ab" then "c".
    for (const std::string* fact : {&f.cpu, &f.logical_cpus, &f.os, &f.kernel, &f.governor, &f.build, &f.version}) {
      joined += *fact;
      joined += '\0';
    }
    for (const auto& [key, value] : f.labels) joined.append(key).append(1, '=').append(value).append(1, '\0');
    // Facts are numbered from 1 in first-read order; try_emplace leaves an existing number in
    // place.
    const auto [known, fresh] =
        facts_index_.try_emplace(std::move(joined), static_cast<std::uint32_t>(facts_.size() + 1));
    if (fresh) facts_.push_back(run.facts);
    facts = known->second;
    rows_[row_index].last_facts = facts;
  }
  if (facts != 0) figures.facts = facts_[facts - 1];
  // The batch is found before a disturbed run is left out, so that the
  // time between the runs around it stays what it was.
  BatchGroup group = 0;
  // A named batch uses group 0, a record line its file's number, and a precise unnamed run a group
  // Batching infers from its timing.
  if (run.batch.empty()) group = run.precise ? batching_.inferred_group(row_index, run) : run.source;
  if (!run.disturbances.empty()) {
    ++figures.disturbed;
    if (!all_runs_) {
      ++left_out_runs;
      for (const std::string& kind : run.disturbances) ++left_out[kind];
      figures.left_out.push_back(run.figure);
      Batching::leave_out(figures, run, group, number);
      return;
    }
  }
  Batch& batch = batching_.batch_of(figures.batches, row_index, group, number);
  batch.figures.push_back(run.figure);
  if (facts != 0) count_facts(row_index, batch, facts);
  // The negated test is also true while batch.start is NaN, so the first start read is taken, and
  // any earlier start later replaces it.
  if (run.start && !(batch.start <= *run.start)) batch.start = *run.start;
}

// Example: a batch with facts 2 over 3 runs meets a run with facts 5, giving the tally {2: 3, 5:
// 1}; facts 5 takes the batch only when its count reaches 3, because >= hands ties to the later
// facts.
void Runs::count_facts(std::size_t row, Batch& batch, std::uint32_t facts) {
  const std::pair<std::size_t, std::size_t> key{row,
                                                static_cast<std::size_t>(&batch - rows_[row].figures.batches.data())};
  // The tally stays empty while every batch's runs agree, so the lookup is skipped then.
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

// Callable only on an rvalue; the lookup tables are replaced by empty ones so their memory is
// freed before the rows leave.
Runs::Rows Runs::take_rows() && {
  index_ = decltype(index_)();
  batching_ = Batching();
  facts_tally_ = decltype(facts_tally_)();
  batch_names_ = decltype(batch_names_)();
  facts_index_ = decltype(facts_index_)();
  return std::move(rows_);
}

}  // namespace report
