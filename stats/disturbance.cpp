/*
 * Finds a lasting disturbance, the run of disturbed batches at the end of the series in start
 * order, and words for it. Batches are ordered by start, and the trailing disturbed ones are
 * counted. The undisturbed batches before them give logs, and find_changes picks their latest
 * level. The result holds the ratio of geometric means and the kinds ranked by how often they
 * occur. The words functions build phrases from that result.
 */
#include "stats/disturbance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "stats/changes.hpp"
#include "stats/numbers.hpp"

namespace report {

std::optional<LastingDisturbance> lasting_disturbance(std::vector<MarkedBatch> batches) {
  // By start, a batch without one after the batch before it.
  std::vector<std::pair<double, std::size_t>> order;
  // A batch with no start takes the last start seen before it, and any batch before the first
  // start sorts first; the stable sort keeps input order among equal keys.
  double key = -HUGE_VAL;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    if (batches[i].start) key = *batches[i].start;
    order.emplace_back(key, i);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t tail = 0;
  while (tail < order.size() && batches[order[order.size() - 1 - tail].second].disturbed) ++tail;
  const std::size_t first = order.size() - tail;
  std::vector<double> clean;
  for (std::size_t i = 0; i < first; ++i) {
    if (!batches[order[i].second].disturbed) clean.push_back(std::log(batches[order[i].second].median));
  }
  // At least kMinSegment (3) batches are needed on each side: disturbed ones at the end and clean
  // ones before them.
  if (tail < kMinSegment || clean.size() < kMinSegment) return std::nullopt;
  // The clean level just before it: since the last change among the clean batches.
  const ChangeSearch search = find_changes(clean);
  // Only the clean batches since their last found change count as the level before, so an older
  // level does not blur the ratio.
  const std::size_t from = search.changes.empty() ? 0 : search.changes.back().after;
  double before = 0, after = 0;
  for (std::size_t i = from; i < clean.size(); ++i) before += clean[i];
  before /= static_cast<double>(clean.size() - from);
  std::map<std::string, int> counts;
  for (std::size_t i = first; i < order.size(); ++i) {
    const MarkedBatch& b = batches[order[i].second];
    after += std::log(b.median);
    for (const std::string& kind : b.kinds) ++counts[kind];
  }
  after /= static_cast<double>(tail);
  std::vector<std::pair<std::string, int>> ranked(counts.begin(), counts.end());
  // Kinds are ranked by count, most first; ties keep the map's alphabetical order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // Holds the start of the tail's first batch and of its kMinSegment-th batch, and exp of the
  // difference of mean logs: the ratio of geometric means.
  LastingDisturbance d{tail,
                       batches[order[first].second].start,
                       batches[order[first + kMinSegment - 1].second].start,
                       std::exp(after - before),
                       {}};
  for (auto& [kind, count] : ranked) d.kinds.push_back(kind);
  return d;
}

std::string disturbance_ratio_words(const LastingDisturbance& d) {
  char ratio[64];
  // A ratio of 0.955 gives "slower by 4.5 %"; a ratio of exactly 1 reads as faster.
  std::snprintf(ratio, sizeof ratio, "%s by %.1f %%", d.ratio < 1 ? "slower" : "faster", std::fabs(d.ratio - 1) * 100);
  return ratio;
}

std::string disturbance_kinds_words(const LastingDisturbance& d) {
  std::string kinds;
  for (const std::string& kind : d.kinds) kinds += (kinds.empty() ? "" : ", ") + kind;
  return kinds.empty() ? "disturbed" : kinds;
}

std::string disturbance_when_words(const LastingDisturbance& d) {
  return (d.start ? "since " + minute_text(*d.start) + ", " : std::string()) + "the latest " +
         std::to_string(d.batches) + " batches";
}

std::string lasting_disturbance_words(const LastingDisturbance& d) {
  return "lasting disturbance, " + disturbance_when_words(d) + ": " + disturbance_ratio_words(d) +
         ", those runs left out";
}

std::string disturbance_words(const LastingDisturbance& d) {
  return "disturbed" + (d.start ? " since " + minute_text(*d.start) : std::string()) + " (the latest " +
         std::to_string(d.batches) + " batches, " + disturbance_kinds_words(d) + "): " + disturbance_ratio_words(d) +
         ", those runs left out";
}

}  // namespace report
