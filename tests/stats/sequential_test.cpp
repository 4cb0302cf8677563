#include "stats/sequential.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "stats/uncertainty.hpp"

// Two machines whose batch medians drift as AR(1) at 3 %, the verdict
// looked at after every new batch a side: how many of 100 sequences are
// ever called different by `most` batches a side.
TEST(Sequential, LookingAgainKeepsItsErrorAndStillFindsTenPercent) {
  struct Case {
    double phi, apart;
    int most, least_called, most_called;
  };
  for (const Case c : {Case{0.5, 0, 40, 0, 6}, Case{0, 0, 40, 0, 3}, Case{0, 0.1, 10, 85, 100}}) {
    std::mt19937_64 random(40);
    std::normal_distribution<double> normal;
    int called = 0;
    for (int s = 0; s < 100; ++s) {
      report::Batches a, b;
      double da = 0.03 * normal(random), db = 0.03 * normal(random);
      for (int n = 1; n <= c.most; ++n) {
        da = c.phi * da + 0.03 * std::sqrt(1 - c.phi * c.phi) * normal(random);
        db = c.phi * db + 0.03 * std::sqrt(1 - c.phi * c.phi) * normal(random);
        a.push_back({1000 * (1 - c.apart) * std::exp(da)});
        b.push_back({1000 * std::exp(db)});
        const auto ratio = report::batch_ratio(a, b);
        if (ratio && (ratio->interval.low > 1 || ratio->interval.high < 1)) {
          ++called;
          break;
        }
      }
    }
    EXPECT_GE(called, c.least_called) << c.phi << " " << c.apart << " called " << called;
    EXPECT_LE(called, c.most_called) << c.phi << " " << c.apart << " called " << called;
  }
}
