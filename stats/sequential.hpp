#pragma once
// Intervals that hold at every look: a series of values in time order (the
// logarithms of a machine's batch medians, or the log-ratios of pairs) may
// be summarised again after each new value, any number of times, and the
// 95 % still holds over all the looks together.
//
// The rule is the confidence sequence of a normal mean of unknown variance
// from Lai's scale-invariant mixture (Lai, "On confidence sequences", Annals
// of Statistics 1976; Wang and Ramdas, "Anytime-valid t-tests and confidence
// sequences for Gaussian means with unknown variance", 2023): the mixture
// over effects of N(0, 1 / kMixture) deviations is a test martingale, and
// by Ville's inequality it reaches 1 / 0.05 at any look with at most 5 %.
// A host's drift between batches is allowed for by the long-run deviation
// of an AR(1) process (drift.hpp) in place of the deviation of one value.
#include <optional>
#include <span>

#include "stats/drift.hpp"
#include "stats/interval.hpp"

namespace report {

constexpr double kMixture = 0.5;  // the spread of effects mixed over: tightest near 10 values
// How a series leans on itself: a host's pace drifts from batch to batch
// (kDrifting); the log-ratios of two sides measured together do not
// (kIndependent).
enum class Dependence : unsigned char { kDrifting, kIndependent };

// The mean of the values and its interval, on the scale of the values.
struct AnytimeMean {
  double mean;
  Interval interval;
  int count;
  double deviation;  // the long-run deviation of one value that the interval used
};

// The rate at which an interval fails to hold over all its looks.
constexpr double kAnytimeAlpha = 0.05;

// The half-width of the interval of the mean of `count` values whose
// deviation (estimated from them) is 1, failing at `alpha` over all looks;
// infinity below kLeastAnytimeValues.
double anytime_width(int count, double alpha = kAnytimeAlpha);

// The factor by which drift widens the deviation of the mean of values in
// time order: sqrt((1 + phi) / (1 - phi)), phi the estimate from them
// (estimate_noise) taken to its drift_bound.
double drift_factor(std::span<const double> logs);

// nullopt below kLeastAnytimeValues values or with no variation.
std::optional<AnytimeMean> anytime_mean(std::span<const double> values, Dependence dependence,
                                        double alpha = kAnytimeAlpha);

// The difference of two sides' means, a minus b, each side's values in time
// order: the half-widths of the two means, each at 1 - alpha, added in
// quadrature.
std::optional<AnytimeMean> anytime_difference(std::span<const double> a, std::span<const double> b,
                                              Dependence dependence, double alpha = kAnytimeAlpha);
// The same of two sides' means found apart (one side's may serve many).
AnytimeMean anytime_difference(const AnytimeMean& a, const AnytimeMean& b);

// About how many values in all (a side, for a difference) would bring the
// interval's half-width to `half_width` if the deviation stays as it is.
int values_to_reach(const AnytimeMean& estimate, double half_width);

}  // namespace report
