// The coverage of --until's final interval: machines of one level whose
// batch medians drift from batch to batch by 3 % (AR(1), phi 0 and 0.5),
// measured until their level is known within +-3 % or +-2 %, 30 batches at
// most; the share of final intervals that hold the true level, which the
// rule promises to be at least 95 %.
//   until_coverage [SEQUENCES]
#include <cstdio>
#include <cstdlib>

#include "bench/driver/until_simulation.hpp"

int main(int argc, char** argv) {
  const int sequences = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::printf("phi  percent  cap  sequences  decided  batches  covered\n");
  for (const double phi : {0.0, 0.5}) {
    for (const double percent : {3.0, 2.0}) {
      const driver::simulation::Coverage c = driver::simulation::until_coverage(1, sequences, phi, 0.03, percent, 30);
      std::printf("%.1f  %7.0f  %3d  %9d  %7d  %7.1f  %6.1f %%\n", phi, percent, 30, c.sequences, c.decided, c.batches,
                  c.share() * 100);
    }
  }
}
