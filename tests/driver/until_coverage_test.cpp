// --until's final interval holds the true level of a drifting machine in
// 95 % of simulated runs (bench/driver/until_coverage.cpp runs more).
#include <gtest/gtest.h>

#include "bench/driver/until_simulation.hpp"

namespace {

TEST(UntilCoverage, FinalIntervalHoldsTheLevel) {
  for (const double phi : {0.0, 0.5}) {
    const driver::simulation::Coverage c = driver::simulation::until_coverage(7, 400, phi, 0.03, 3, 30);
    EXPECT_GE(c.share(), 0.94) << "phi " << phi << ": " << c.covered << " of " << c.sequences;
  }
}

}  // namespace
