#include "stats/drift.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace report {

namespace {

constexpr double kMadToDeviation = 1.482602218505602;  // 1 / Phi^-1(3/4): a normal law's deviation from its MAD

double median_in_place(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*std::max_element(values.begin(), middle) + *middle) / 2;
}

// The variance of the lag-k differences: their mean square about their
// median over those within kTrim deviations of it (the deviation from their
// MAD), so that the few differences across a step or an odd batch are left
// out while the rest keep most of the squares' precision.
double lag_variance(const std::vector<double>& logs, std::size_t lag) {
  constexpr double kTrim = 3;
  constexpr double kTrimmedSquare = 0.973337;  // E[z^2 | |z| < 3] for a standard normal z
  std::vector<double> differences;
  differences.reserve(logs.size() - lag);
  for (std::size_t i = lag; i < logs.size(); ++i) differences.push_back(logs[i] - logs[i - lag]);
  std::vector<double> deviations = differences;
  const double centre = median_in_place(deviations);
  for (double& d : deviations) d = std::fabs(d - centre);
  const double reach = kTrim * median_in_place(deviations) * kMadToDeviation;
  double squares = 0;
  if (reach > 0) {
    double kept = 0;
    for (const double d : differences) {
      if (std::fabs(d - centre) > reach) continue;
      squares += (d - centre) * (d - centre);
      ++kept;
    }
    return squares / kept / kTrimmedSquare;
  }
  // More than half equal: figures coarser than their noise (whole
  // seconds). The largest differences, as many as steps could make (one in
  // six batches), are left out; when the rest are all equal, the level
  // holds to within a fraction of the smallest step between figures.
  constexpr std::size_t kBatchesAStep = 6;
  std::vector<double> spreads;
  spreads.reserve(differences.size());
  for (const double d : differences) spreads.push_back(std::fabs(d - centre));
  std::sort(spreads.begin(), spreads.end());
  const std::size_t steps = lag * ((differences.size() + kBatchesAStep - 1) / kBatchesAStep);
  const std::size_t kept = differences.size() > steps ? differences.size() - steps : 0;
  for (std::size_t i = 0; i < kept; ++i) squares += spreads[i] * spreads[i];
  if (squares > 0) return squares / static_cast<double>(kept);
  const auto smallest = std::upper_bound(spreads.begin(), spreads.end(), 0.0);
  if (smallest == spreads.end()) return 0;
  constexpr double kHeldWithin = 0.05;  // of the smallest step between figures
  return (kHeldWithin * *smallest) * (kHeldWithin * *smallest);
}

}  // namespace

Noise estimate_noise(const std::vector<double>& logs) {
  if (logs.size() < 3) return Noise{0, 0, 0};
  // For AR(1) noise of variance sigma^2, the lag-k differences have
  // variance 2 sigma^2 (1 - phi^k).
  const double v1 = lag_variance(logs, 1), v2 = lag_variance(logs, 2);
  if (!(v1 > 0)) return Noise{0, 0, 0};
  const double phi = std::clamp(v2 / v1 - 1, 0.0, kMaxPhi);
  const double variance = v1 / (2 * (1 - phi));
  return Noise{std::sqrt(variance), phi, std::sqrt(variance * (1 + phi) / (1 - phi))};
}

double drift_bound(double phi, std::size_t n) {
  if (n == 0) return kMaxPhi;
  return std::min(kMaxPhi, phi + kDriftMargin / std::sqrt(static_cast<double>(n)));
}

Noise bounded(const Noise& noise, std::size_t n) {
  const double phi = drift_bound(noise.phi, n);
  return Noise{noise.sigma, noise.phi, noise.sigma * std::sqrt((1 + phi) / (1 - phi))};
}

}  // namespace report
