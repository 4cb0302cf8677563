/*
 * Places each run in a batch of its row and records which runs were read before. Each batch name,
 * numbered from 1, has one slot in named_batches_ with a matching figure in place_figures_. The
 * slot holds the row that first made that batch, the batch's index and the first place-1 reading.
 * Other rows' batches, inferred negative groups and later places go to hashed maps keyed by row.
 * inferred_group and stamped_before keep per-row state for logs that name no batch.
 */
#include "runlog/batching.hpp"

#include <limits>

#include "runlog/run.hpp"

namespace report {

Batching::NamedBatch& Batching::named_batch(std::uint32_t number) {
  // The two deques grow together so they stay index for index; number 5 needs size 5 and uses
  // index 4.
  if (number > named_batches_.size()) {
    named_batches_.resize(number);
    place_figures_.resize(number);
  }
  return named_batches_[number - 1];
}

std::optional<double> Batching::first_read(std::size_t row, std::uint32_t number, std::int64_t place, double figure) {
  // Row 3 reading 2.0 at place 1 of number 5 stores it and gets nullopt, and row 3 again gets 2.0.
  // Row 4 finds the slot taken and falls through to places_.
  if (place == 1 && row < kNoRow) {
    NamedBatch& first = named_batch(number);
    double& first_figure = place_figures_[number - 1];
    if (first.place_row == row) return first_figure;
    if (first.place_row == kNoRow) {
      first.place_row = static_cast<std::uint32_t>(row);
      first_figure = figure;
      return std::nullopt;
    }
  }
  const auto [first, fresh] = places_.try_emplace(Place{row, number, place}, figure);
  return fresh ? std::nullopt : std::optional<double>(first->second);
}

void Batching::leave_out(Figures& figures, const Run& run, BatchGroup group, std::uint32_t number) {
  std::vector<Batch>& batches = figures.left_out_batches;
  // Lines of a batch mostly follow each other: the last few are tried.
  std::size_t b = batches.size();
  // At most kIndexedFrom batches from the end are tried, so b can stay above zero without a match;
  // the next test checks again.
  for (std::size_t tried = 0; b > 0 && tried < kIndexedFrom; --b, ++tried) {
    if (batches[b - 1].group == group && batches[b - 1].number == number) break;
  }
  if (b == 0 || batches[b - 1].group != group || batches[b - 1].number != number) {
    batches.push_back(Batch{number, 0, group, 0, {}, std::numeric_limits<double>::quiet_NaN()});
    figures.left_out_kinds.emplace_back();
    b = batches.size();
  }
  Batch& batch = batches[b - 1];
  batch.figures.push_back(run.figure);
  // The start is NaN until the first dated run, and the negated comparison holds for NaN, so the
  // first start replaces it and later ones only lower it.
  if (run.start && !(batch.start <= *run.start)) batch.start = *run.start;
  std::vector<std::string>& kinds = figures.left_out_kinds[b - 1];
  kinds.insert(kinds.end(), run.disturbances.begin(), run.disturbances.end());
}

BatchGroup Batching::inferred_group(std::size_t row, const Run& run) {
  auto [last, fresh] = (run.start ? unnamed_ : undated_).try_emplace(row, Unnamed{run.source, 0, run.local_start, 0});
  Unnamed& u = last->second;
  bool next = fresh || u.source != run.source;
  if (run.start) {
    const double gap = *run.start - u.end;
    // If the row's last run ended at 1000, a start at 1030 keeps the group (gap 30), while 1100
    // begins another (gap 100). A NaN gap also begins one.
    next = next || u.local != run.local_start || !(gap < kBatchGap && gap > -kBatchGap);
    u.end = *run.start + run.elapsed;
  }
  if (next && inferred_ < std::numeric_limits<BatchGroup>::max()) ++inferred_;
  // Inferred groups are negative, so they never equal the group 0 of named batches.
  if (next) u.group = -inferred_;
  u.source = run.source;
  u.local = run.local_start;
  return u.group;
}

Batch& Batching::batch_of(std::vector<Batch>& batches, std::size_t row, BatchGroup group, std::uint32_t number) {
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
  batches.push_back(Batch{number, 0, group, 0, {}, std::numeric_limits<double>::quiet_NaN()});
  const std::size_t made = batches.size() - 1;
  // The first row to make a named batch claims the name's slot, and first_of_name then keeps that
  // batch out of batch_index_.
  if (named && row < kNoRow && made < kNoRow && named_batch(number).row == kNoRow) {
    named_batch(number).row = static_cast<std::uint32_t>(row);
    named_batch(number).batch = static_cast<std::uint32_t>(made);
  }
  // On reaching kIndexedFrom, the batches found so far by the linear scan are indexed at once;
  // after that, only each new one is.
  if (batches.size() == kIndexedFrom) {
    for (std::size_t b = 0; b < batches.size(); ++b) {
      if (!first_of_name(batches, row, b)) batch_index_.emplace(BatchKey{row, batches[b].group, batches[b].number}, b);
    }
  } else if (batches.size() > kIndexedFrom && !first_of_name(batches, row, made)) {
    batch_index_.emplace(BatchKey{row, group, number}, made);
  }
  return batches.back();
}

bool Batching::first_of_name(const std::vector<Batch>& batches, std::size_t row, std::size_t b) const {
  const Batch& batch = batches[b];
  if (row >= kNoRow || batch.number == 0 || batch.group != 0 || batch.number > named_batches_.size()) return false;
  const NamedBatch& first = named_batches_[batch.number - 1];
  return first.row == row && first.batch == b;
}

bool Batching::stamped_before(std::size_t row, const Run& run) {
  // run.start must be set. The result is true when the same row, start, interval, figure and clock
  // were inserted already.
  return !stamps_.insert(Stamp{row, *run.start, run.elapsed, run.figure, run.local_start}).second;
}

}  // namespace report
