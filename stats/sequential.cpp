#include "stats/sequential.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "stats/drift.hpp"

namespace report {

namespace {

constexpr int kMostValues = 100000000;

double mean_of(std::span<const double> v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double deviation_of(std::span<const double> v, double mean) {
  double s = 0;
  for (const double x : v) s += (x - mean) * (x - mean);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}

}  // namespace

double anytime_width(int count, double alpha) {
  // The mixture at mean mu is sqrt(rho / (n + rho)) (1 - S^2 / ((n + rho) Q))^(-n/2),
  // S = n (mean - mu), Q the sum of squares about mu; it stays below 1 / alpha
  // while S^2 < c (n + rho) Q, c = 1 - (alpha^2 rho / (n + rho))^(1/n).
  const double n = count, rho = kMixture;
  if (count < 2) return std::numeric_limits<double>::infinity();
  const double c = -std::expm1(std::log(alpha * alpha * rho / (n + rho)) / n);
  const double room = n - c * (n + rho);
  if (!(room > 0)) return std::numeric_limits<double>::infinity();
  return std::sqrt(c * (n + rho) * (n - 1) / (n * room));
}

double drift_factor(std::span<const double> logs) {
  double phi = kMaxPhi;
  if (logs.size() >= 3) {
    phi = drift_bound(estimate_noise(std::vector<double>(logs.begin(), logs.end())).phi, logs.size());
  }
  return std::sqrt((1 + phi) / (1 - phi));
}

std::optional<AnytimeMean> anytime_mean(std::span<const double> values, Dependence dependence, double alpha) {
  if (values.size() < static_cast<std::size_t>(kLeastAnytimeValues)) return std::nullopt;
  const double m = mean_of(values);
  double deviation = deviation_of(values, m);
  if (!(deviation > 0)) return std::nullopt;
  if (dependence == Dependence::kDrifting) deviation *= drift_factor(values);
  const int n = static_cast<int>(values.size());
  const double half = anytime_width(n, alpha) * deviation;
  return AnytimeMean{m, {m - half, m + half}, n, deviation};
}

std::optional<AnytimeMean> anytime_difference(std::span<const double> a, std::span<const double> b,
                                              Dependence dependence, double alpha) {
  const auto ea = anytime_mean(a, dependence, alpha), eb = anytime_mean(b, dependence, alpha);
  if (!ea || !eb) return std::nullopt;
  return anytime_difference(*ea, *eb);
}

AnytimeMean anytime_difference(const AnytimeMean& a, const AnytimeMean& b) {
  const double d = a.mean - b.mean;
  const double half = std::hypot(a.interval.high - a.mean, b.interval.high - b.mean);
  return AnytimeMean{d, {d - half, d + half}, std::min(a.count, b.count), std::hypot(a.deviation, b.deviation)};
}

int values_to_reach(const AnytimeMean& e, double half_width) {
  // The half-width at n values a side, the deviation as now; it narrows
  // as n grows from kLeastAnytimeValues, so the first n that reaches it is
  // found by doubling and halving.
  const auto half_at = [&](int n) { return anytime_width(n) * e.deviation; };
  if (half_at(e.count) <= half_width) return e.count;
  int low = e.count, high = e.count;
  while (half_at(high) > half_width) {
    if (high >= kMostValues) return kMostValues;
    low = high;
    high = std::min(kMostValues, high * 2);
  }
  while (high - low > 1) {
    const int mid = low + (high - low) / 2;
    (half_at(mid) > half_width ? low : high) = mid;
  }
  return high;
}

}  // namespace report
