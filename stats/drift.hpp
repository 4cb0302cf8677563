#pragma once
// How a host's pace drifts from batch to batch: the logarithms of a
// machine's batch medians in time order taken as an AR(1) process, its
// noise estimated robustly from the spread of differences of neighbouring
// batches, which a step or one odd batch hardly moves (Romano, Rigaill,
// Runge and Fearnhead, "Detecting abrupt changes in the presence of local
// fluctuations and autocorrelated noise", JASA 2022).
#include <cstddef>
#include <vector>

namespace report {

constexpr double kMaxPhi = 0.5;  // the most drift modelled; more is taken as this
// A few batches cannot tell drift from none: the drift allowed for is the
// estimate raised by kDriftMargin / sqrt(batches), an upper bound on it that
// narrows as batches come, and at most kMaxPhi.
constexpr double kDriftMargin = 1.0;

// The noise of a series of log batch medians: the deviation of one batch,
// the correlation of neighbours, and the long-run deviation by which the
// mean of many batches varies.
struct Noise {
  double sigma, phi, long_run;
};
Noise estimate_noise(const std::vector<double>& logs);

// The drift allowed for in n batches whose estimated correlation of
// neighbours is phi.
double drift_bound(double phi, std::size_t n);
// The noise with its long-run deviation from drift_bound(noise.phi, n).
Noise bounded(const Noise& noise, std::size_t n);

}  // namespace report
