#include "stats/changes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace report {

namespace {

constexpr double kOddDeviations = 3;
// The MAD's efficiency at the normal law (Rousseeuw and Croux, JASA 1993):
// a variance from it is worth about 37 % of as many squares.
constexpr double kMadEfficiency = 0.37;
constexpr double kAlpha = 0.05;

// The thresholds by series length, for no drift between batches and for
// the most modelled: a series takes the one of its estimated drift, in
// proportion between the two. A length in between takes the larger of its
// neighbours'.
struct Calibrated {
  std::size_t n;
  double steady, drifting;
};
// Written by bench/changes_calibration.cpp.
constexpr std::array kThresholds = {
#include "stats/changes_thresholds.inc"
};

}  // namespace

std::vector<double> damped(const std::vector<double>& logs, double sigma) {
  std::vector<double> out(logs.size());
  const double reach = kOddDeviations * sigma;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::size_t lo = i < 2 ? 0 : i - 2, hi = std::min(logs.size(), i + 3);
    // At most five values, sorted by insertion.
    std::array<double, 5> window{};
    std::size_t size = 0;
    for (std::size_t j = lo; j < hi; ++j, ++size) {
      std::size_t k = size;
      for (; k > 0 && window[k - 1] > logs[j]; --k) window[k] = window[k - 1];
      window[k] = logs[j];
    }
    const double centre = size % 2 == 1 ? window[size / 2] : (window[size / 2 - 1] + window[size / 2]) / 2;
    out[i] = std::clamp(logs[i], centre - reach, centre + reach);
  }
  return out;
}

Split largest_split(const std::vector<double>& prefix_sums, std::size_t lo, std::size_t hi, double long_run) {
  Split best{0, lo};
  if (!(long_run > 0) || hi - lo < kMinChangeBatches) return best;
  const double total = prefix_sums[hi] - prefix_sums[lo];
  for (std::size_t k = lo + kMinSegment; k + kMinSegment <= hi; ++k) {
    const auto a = static_cast<double>(k - lo), b = static_cast<double>(hi - k);
    const double before = (prefix_sums[k] - prefix_sums[lo]) / a,
                 after = (total - (prefix_sums[k] - prefix_sums[lo])) / b;
    const double statistic = std::fabs(after - before) / (long_run * std::sqrt(1 / a + 1 / b));
    if (statistic > best.statistic) best = Split{statistic, k};
  }
  return best;
}

double change_threshold(std::size_t n, double phi) {
  const auto at = [phi](const Calibrated& c) { return c.steady + (c.drifting - c.steady) * phi / kMaxPhi; };
  const auto above = std::lower_bound(kThresholds.begin(), kThresholds.end(), n,
                                      [](const Calibrated& c, std::size_t m) { return c.n < m; });
  if (above == kThresholds.end()) return at(kThresholds.back());
  if (above->n == n || above == kThresholds.begin()) return at(*above);
  return std::max(at(*above), at(*std::prev(above)));
}

namespace {

struct Prepared {
  std::vector<double> prefix_sums;
  Noise noise;
};

Prepared prepare(const std::vector<double>& logs) {
  Noise noise = bounded(estimate_noise(logs), logs.size());
  const std::vector<double> values = damped(logs, noise.sigma);
  // About the first value, so that long series keep their precision.
  std::vector<double> sums(values.size() + 1, 0.0);
  for (std::size_t i = 0; i < values.size(); ++i) sums[i + 1] = sums[i] + (values[i] - values[0]);
  const Split split = largest_split(sums, 0, values.size(), noise.long_run);
  if (split.statistic > 0) {
    const std::size_t n = values.size(), k = split.at;
    const double before = sums[k] / static_cast<double>(k), after = (sums[n] - sums[k]) / static_cast<double>(n - k);
    double squares = 0, lagged = 0, previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = values[i] - values[0] - (i < k ? before : after);
      squares += r * r;
      if (i > 0) lagged += r * previous;
      previous = r;
    }
    const Noise fitted = bounded(
        Noise{std::sqrt(squares / static_cast<double>(n - 2)), std::clamp(lagged / squares, 0.0, kMaxPhi), 0}, n);
    if (fitted.long_run > 0 && fitted.long_run < noise.long_run) noise = fitted;
  }
  return Prepared{std::move(sums), noise};
}

// Whether a split at the first or last place of [lo, hi) that kMinSegment
// allows would be larger still with fewer batches on that side: the change
// then lies among the batches at that end, and placing it here would mix
// old-level batches into the new level.
bool nearer_the_end(const std::vector<double>& prefix_sums, std::size_t lo, std::size_t hi, const Split& split,
                    double long_run, bool newest) {
  const auto statistic = [&](std::size_t k) {
    const auto a = static_cast<double>(k - lo), b = static_cast<double>(hi - k);
    const double before = prefix_sums[k] - prefix_sums[lo], after = prefix_sums[hi] - prefix_sums[k];
    return std::fabs(after / b - before / a) / (long_run * std::sqrt(1 / a + 1 / b));
  };
  const std::size_t first = newest ? split.at + 1 : lo + 1, last = newest ? hi : split.at;
  if (split.at != (newest ? hi - kMinSegment : lo + kMinSegment)) return false;
  for (std::size_t k = first; k < last; ++k)
    if (statistic(k) > split.statistic) return true;
  return false;
}

// The places around `at` within [lo, hi), one batch a side at least, whose
// split of [lo, hi) is within a likelihood ratio of kPlaceLikelihood of
// at's: for a step in noise of known deviation the log-likelihood of a
// place is half its squared standardised CUSUM.
std::pair<std::size_t, std::size_t> place_window(const std::vector<double>& prefix_sums, std::size_t lo, std::size_t at,
                                                 std::size_t hi, double long_run) {
  const auto squared = [&](std::size_t k) {
    const auto a = static_cast<double>(k - lo), b = static_cast<double>(hi - k);
    const double before = prefix_sums[k] - prefix_sums[lo], after = prefix_sums[hi] - prefix_sums[k];
    const double z = (after / b - before / a) / (long_run * std::sqrt(1 / a + 1 / b));
    return z * z;
  };
  const double least = squared(at) - 2 * std::log(kPlaceLikelihood);
  std::size_t first = at, last = at;
  while (first > lo + 1 && squared(first - 1) >= least) --first;
  while (last + 2 < hi && squared(last + 1) >= least) ++last;
  return {first, last};
}

}  // namespace

double series_statistic(const std::vector<double>& logs) {
  const Prepared p = prepare(logs);
  return largest_split(p.prefix_sums, 0, logs.size(), p.noise.long_run).statistic;
}

ChangeSearch find_changes(const std::vector<double>& logs) {
  ChangeSearch search;
  if (logs.size() < kMinChangeBatches) return search;
  search.from = logs.size() > kMaxChangeBatches ? logs.size() - kMaxChangeBatches : 0;
  const std::vector<double> latest(logs.begin() + static_cast<std::ptrdiff_t>(search.from), logs.end());
  const Prepared p = prepare(latest);
  search.noise = p.noise;
  if (!(p.noise.long_run > 0)) return search;
  search.searched = true;
  const double threshold = change_threshold(latest.size(), p.noise.phi);
  // Binary segmentation: each segment split where its CUSUM is largest,
  // while that exceeds the series' threshold.
  std::vector<std::size_t> places;
  std::vector<std::pair<std::size_t, std::size_t>> pending = {{0, latest.size()}};
  while (!pending.empty()) {
    const auto [lo, hi] = pending.back();
    pending.pop_back();
    const Split split = largest_split(p.prefix_sums, lo, hi, p.noise.long_run);
    if (!(split.statistic > threshold)) continue;
    // A change the batches at an end place nearer it than the search can
    // (kMinSegment) waits for them; the batches before it (after it, at
    // the oldest end) are searched meanwhile.
    if (hi == latest.size() && nearer_the_end(p.prefix_sums, lo, hi, split, p.noise.long_run, true)) {
      pending.emplace_back(lo, split.at);
      continue;
    }
    if (lo == 0 && nearer_the_end(p.prefix_sums, lo, hi, split, p.noise.long_run, false)) {
      pending.emplace_back(split.at, hi);
      continue;
    }
    places.push_back(split.at);
    pending.emplace_back(lo, split.at);
    pending.emplace_back(split.at, hi);
  }
  std::sort(places.begin(), places.end());
  // Each change's ratio between the means of its neighbouring segments,
  // with a t interval from the long-run deviation.
  const double degrees = std::max(1.0, kMadEfficiency * static_cast<double>(latest.size() - 2));
  const double t = student_t_quantile(1 - kAlpha / 2, degrees);
  const auto mean = [&](std::size_t lo, std::size_t hi) {
    return (p.prefix_sums[hi] - p.prefix_sums[lo]) / static_cast<double>(hi - lo);
  };
  for (std::size_t c = 0; c < places.size(); ++c) {
    const std::size_t lo = c == 0 ? 0 : places[c - 1], at = places[c];
    const std::size_t hi = c + 1 == places.size() ? latest.size() : places[c + 1];
    const double difference = mean(at, hi) - mean(lo, at);
    const double half =
        t * p.noise.long_run * std::sqrt(1 / static_cast<double>(at - lo) + 1 / static_cast<double>(hi - at));
    const auto [first, last] = place_window(p.prefix_sums, lo, at, hi, p.noise.long_run);
    search.changes.push_back(Change{search.from + at, std::exp(difference),
                                    Interval{std::exp(difference - half), std::exp(difference + half)},
                                    search.from + first, search.from + last});
  }
  return search;
}

}  // namespace report
