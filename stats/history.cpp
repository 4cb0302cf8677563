/*
 * Orders a row's batches by start, searches the logs of their medians for changes in level with
 * find_changes, and for each change asks facts_across which machine facts differ on its two sides,
 * by majority over nearby batches. The word functions turn one RowChange into text; when_words
 * reads starts from History::batches, so it needs the history make_history built.
 */
#include "stats/history.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace report {

History make_history(std::vector<HistoryBatch> batches) {
  History history;
  // By start; a batch that does not tell when it started keeps its place
  // after the batch read before it (before the first that tells, when none
  // before it does), so that one such batch does not leave the rest as read.
  const auto timed = std::find_if(batches.begin(), batches.end(), [](const HistoryBatch& b) { return b.start; });
  if (timed != batches.end()) {
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(batches.size());
    double key = *timed->start;
    // Each batch's key is the latest start at or before it as read, seeded with the first start of
    // all. Starts {none, 10, none, 5} give keys 10, 10, 10, 5, so the fourth batch comes first,
    // then the other three as read.
    for (std::size_t i = 0; i < batches.size(); ++i) {
      if (batches[i].start) key = *batches[i].start;
      order.emplace_back(key, i);
    }
    // Stable, so batches with equal keys keep their read order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HistoryBatch> sorted;
    sorted.reserve(batches.size());
    for (const auto& [start, i] : order) sorted.push_back(std::move(batches[i]));
    batches = std::move(sorted);
  }
  std::vector<double> logs;
  logs.reserve(batches.size());
  for (const HistoryBatch& b : batches) logs.push_back(std::log(b.median));
  const ChangeSearch search = find_changes(logs);
  history.searched = search.searched;
  for (std::size_t i = 0; i < search.changes.size(); ++i) {
    const Change& c = search.changes[i];
    // Facts are sought only between the neighbouring changes: from the previous change's first
    // batch, or 0, up to the next change's first batch, or the end.
    const std::size_t lo = i == 0 ? 0 : search.changes[i - 1].after;
    const std::size_t hi = i + 1 == search.changes.size() ? batches.size() : search.changes[i + 1].after;
    history.changes.push_back(RowChange{c.after, c.ratio, c.interval, facts_across(batches, lo, c.first, c.last, hi)});
  }
  history.batches = std::move(batches);
  return history;
}

std::vector<FactChange> facts_that_differ(const MachineFacts* before, const MachineFacts* after) {
  static const MachineFacts kNone;
  const MachineFacts& a = before != nullptr ? *before : kNone;
  const MachineFacts& b = after != nullptr ? *after : kNone;
  std::vector<FactChange> differ;
  const auto compare = [&](const char* name, const std::string MachineFacts::*fact) {
    if (a.*fact != b.*fact) differ.push_back(FactChange{name, a.*fact, b.*fact});
  };
  // The names shown differ from the members for cpu (processor) and version (pibench).
  compare("processor", &MachineFacts::cpu);
  compare("logical_cpus", &MachineFacts::logical_cpus);
  compare("os", &MachineFacts::os);
  compare("kernel", &MachineFacts::kernel);
  compare("governor", &MachineFacts::governor);
  compare("build", &MachineFacts::build);
  compare("pibench", &MachineFacts::version);
  return differ;
}

namespace {

// Each fact's most frequent value over batches [from, to), counted from the
// end `nearest` is at, so that a tie goes to the value seen first.
MachineFacts majority(const std::vector<HistoryBatch>& batches, std::size_t from, std::size_t to, bool nearest_last) {
  static const MachineFacts kNone;
  MachineFacts out;
  for (const auto field : {&MachineFacts::cpu, &MachineFacts::logical_cpus, &MachineFacts::os, &MachineFacts::kernel,
                           &MachineFacts::governor, &MachineFacts::build, &MachineFacts::version}) {
    std::vector<std::pair<std::string, std::size_t>> counts;  // in the order first seen
    // Walks from the end named by nearest_last, so counts holds values in the order met from
    // there; a batch without facts counts the default value.
    for (std::size_t n = 0; n < to - from; ++n) {
      const HistoryBatch& b = batches[nearest_last ? to - 1 - n : from + n];
      const std::string& value = (b.facts ? *b.facts : kNone).*field;
      const auto seen = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == value; });
      if (seen == counts.end()) {
        counts.emplace_back(value, 1);
      } else {
        ++seen->second;
      }
    }
    // max_element keeps the first of equal counts, so a tie goes to the value nearest the change;
    // an empty range leaves the field at its default.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != counts.end()) out.*field = most->first;
  }
  return out;
}

}  // namespace

std::vector<FactChange> facts_across(const std::vector<HistoryBatch>& batches, std::size_t lo, std::size_t first,
                                     std::size_t last, std::size_t hi) {
  // first is checked before subtracting so the unsigned value cannot wrap: with first below
  // kMinSegment the window before the change starts at lo.
  const std::size_t from = std::max(lo, first >= kMinSegment ? first - kMinSegment : 0);
  const std::size_t to = std::min(hi, last + kMinSegment);
  const MachineFacts before = majority(batches, from, first, true), after = majority(batches, last, to, false);
  return facts_that_differ(&before, &after);
}

namespace {

std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value * 100);
  return text;
}

}  // namespace

std::string change_words(const RowChange& change) {
  // Below 1 the change is a slowdown and the bounds swap: ratio 0.898 with interval [0.88, 0.919]
  // gives "slower by 10.2 % (8.1 to 12.0 %)". A ratio of exactly 1 reads as faster by 0.0 %.
  if (change.ratio < 1) {
    return "slower by " + percent(1 - change.ratio) + " % (" + percent(1 - change.interval.high) + " to " +
           percent(1 - change.interval.low) + " %)";
  }
  return "faster by " + percent(change.ratio - 1) + " % (" + percent(change.interval.low - 1) + " to " +
         percent(change.interval.high - 1) + " %)";
}

std::string facts_words(const RowChange& change) {
  if (change.facts.empty()) return "no fact changed";
  std::string words;
  for (const FactChange& f : change.facts) {
    if (!words.empty()) words += "; ";
    words += std::string(f.name) + " " + (f.before.empty() ? "(none)" : f.before) + " -> " +
             (f.after.empty() ? "(none)" : f.after);
  }
  return words;
}

std::string change_sentence(const History& history, const RowChange& change) {
  return when_words(history, change) + ": " + change_words(change) + "; " + facts_words(change);
}

std::string when_words(const History& history, const RowChange& change) {
  // change.after must be at least 1 for the batch before the change to exist.
  const std::optional<double>& before = history.batches[change.after - 1].start;
  const std::optional<double>& after = history.batches[change.after].start;
  // The 0-based index of the first batch after the change is also the number of batches before it.
  std::string batches = "after batch " + std::to_string(change.after) + " of " + std::to_string(history.batches.size());
  if (!after) return batches;
  // minute_text puts the day in the first 10 characters and the time from character 11, so the
  // later time can drop its day; without the earlier start, only ", by" and the later time are
  // written.
  const std::string first = before ? minute_text(*before) : "", last = minute_text(*after);
  // The day once when both fall on it.
  if (before && first.compare(0, 10, last, 0, 10) == 0)
    return batches + ", between " + first + " and " + last.substr(11);
  return batches + (before ? ", between " + first + " and " : ", by ") + last;
}

}  // namespace report
