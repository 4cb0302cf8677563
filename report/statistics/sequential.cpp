/*
 * Computes the mean of a series with a 95 % Student's t interval, the difference of two such
 * means, and how many values would narrow an interval to a given half-width. anytime_difference
 * builds on anytime_mean for each side, so a side that yields nullopt makes the difference nullopt
 * too.
 */
#include "report/statistics/sequential.hpp"

#include <cmath>
#include <numeric>

namespace report {

// A first, fixed-sample stand-in for the time-uniform rule: a t interval of
// the mean. To be replaced by the rule that holds over every look.

namespace {

double mean_of(std::span<const double> v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }

double variance_of(std::span<const double> v, double mean) {
  double s = 0;
  for (double x : v) s += (x - mean) * (x - mean);
  // Sample variance over n - 1; anytime_mean only calls it with 2 or more values.
  return s / (v.size() - 1);
}

}  // namespace

std::optional<AnytimeMean> anytime_mean(std::span<const double> values, Dependence) {
  if (values.size() < 2) return std::nullopt;
  const double m = mean_of(values), sd = std::sqrt(variance_of(values, m));
  // Written as !(sd > 0) so that a NaN deviation is rejected as well as zero.
  if (!(sd > 0)) return std::nullopt;
  const double half = student_t_quantile(0.975, values.size() - 1.0) * sd / std::sqrt(double(values.size()));
  return AnytimeMean{m, {m - half, m + half}, static_cast<int>(values.size()), sd};
}

std::optional<AnytimeMean> anytime_difference(std::span<const double> a, std::span<const double> b,
                                              Dependence dependence) {
  const auto ea = anytime_mean(a, dependence), eb = anytime_mean(b, dependence);
  if (!ea || !eb) return std::nullopt;
  const double d = ea->mean - eb->mean;
  // The two half-widths add in quadrature: halves of 0.03 and 0.04 give 0.05.
  const double half = std::hypot(ea->interval.high - ea->mean, eb->interval.high - eb->mean);
  // The count is the smaller side's.
  return AnytimeMean{d, {d - half, d + half}, std::min(ea->count, eb->count), std::hypot(ea->deviation, eb->deviation)};
}

int values_to_reach(const AnytimeMean& e, double half_width) {
  const double now = (e.interval.high - e.interval.low) / 2;
  if (now <= half_width) return e.count;
  // A half-width shrinks as 1 / sqrt(count), so the count grows by the square of the ratio: 10
  // values at a half-width of 0.02 need 10 * 2 * 2 = 40 to reach 0.01.
  return static_cast<int>(std::ceil(e.count * (now / half_width) * (now / half_width)));
}

}  // namespace report
