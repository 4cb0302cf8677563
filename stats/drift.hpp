#pragma once
// How a host's pace drifts from batch to batch: the logarithms of a
// machine's batch medians in time order taken as an AR(1) process, its
// noise estimated robustly from the spread of differences of neighbouring
// batches, which a step or one odd batch hardly moves (Romano, Rigaill,
// Runge and Fearnhead, "Detecting abrupt changes in the presence of local
// fluctuations and autocorrelated noise", JASA 2022).
#include <vector>

namespace report {

constexpr double kMaxPhi = 0.5;  // the most drift modelled; more is taken as this

// The noise of a series of log batch medians: the deviation of one batch,
// the correlation of neighbours, and the long-run deviation by which the
// mean of many batches varies.
struct Noise {
  double sigma, phi, long_run;
};
Noise estimate_noise(const std::vector<double>& logs);

}  // namespace report
