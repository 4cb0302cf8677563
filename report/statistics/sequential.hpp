#pragma once
// Intervals that hold at every look: a series of values in time order (the
// logarithms of a machine's batch medians, or the log-ratios of pairs) may
// be summarised again after each new value, any number of times, and the
// 95 % still holds over all the looks together.
#include <optional>
#include <span>

#include "report/statistics/uncertainty.hpp"

namespace report {

// How the values lean on each other: a host's pace drifts from batch to
// batch (kDrifting); the log-ratios of two sides measured together do not
// (kIndependent).
enum class Dependence : unsigned char { kDrifting, kIndependent };

// The mean of the values and its interval, on the scale of the values.
struct AnytimeMean {
  double mean;
  Interval interval;
  int count;
  double deviation;  // the long-run deviation of one value that the interval used
};

// nullopt below 2 values or with no variation.
std::optional<AnytimeMean> anytime_mean(std::span<const double> values, Dependence dependence);

// The difference of two sides' means, a minus b, each side's values in time
// order.
std::optional<AnytimeMean> anytime_difference(std::span<const double> a, std::span<const double> b,
                                              Dependence dependence);

// About how many values in all (a side, for a difference) would bring the
// interval's half-width to `half_width` if the deviation stays as it is.
int values_to_reach(const AnytimeMean& estimate, double half_width);

}  // namespace report
