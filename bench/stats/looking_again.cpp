// Two machines of the same pace (or `apart` apart), batches of 5 runs whose
// medians drift as AR(1) at a coefficient of variation `cv`, the verdict
// looked at after every new pair of batches up to `most` a side: the share
// of sequences ever called different, and when the first call came.
//   looking_again SEQUENCES PHI CV APART MOST
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "stats/uncertainty.hpp"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int sequences = std::atoi(argv[1]), most = std::atoi(argv[5]);
  const double phi = std::atof(argv[2]), cv = std::atof(argv[3]), apart = std::atof(argv[4]);
  std::mt19937_64 random(40);
  std::normal_distribution<double> normal;
  int called = 0, slower_by_10 = 0;
  std::vector<int> first;
  for (int s = 0; s < sequences; ++s) {
    report::Batches a, b;
    double da = normal(random) * cv, db = normal(random) * cv;
    const double innovation = cv * std::sqrt(1 - phi * phi);
    int at = 0;
    for (int n = 1; n <= most && at == 0; ++n) {
      da = phi * da + innovation * normal(random);
      db = phi * db + innovation * normal(random);
      std::vector<double> ra, rb;
      for (int r = 0; r < 5; ++r) {
        ra.push_back(1000 * (1 - apart) * std::exp(da + 0.002 * normal(random)));
        rb.push_back(1000 * std::exp(db + 0.002 * normal(random)));
      }
      a.push_back(ra);
      b.push_back(rb);
      const auto ratio = report::batch_ratio(a, b);
      if (ratio && (ratio->interval.low > 1 || ratio->interval.high < 1)) at = n;
    }
    if (at > 0) {
      ++called;
      first.push_back(at);
      if (at <= 10) ++slower_by_10;
    }
  }
  std::sort(first.begin(), first.end());
  std::printf("phi %.2f cv %.3f apart %.3f: %d of %d called different by %d a side, %d by 10; median first call %d\n",
              phi, cv, apart, called, sequences, most, slower_by_10, first.empty() ? 0 : first[first.size() / 2]);
}
