#pragma once
// pibench --until's rule on simulated batches: a machine whose log batch
// medians drift as AR(1) around a fixed level, looked at after each batch
// as --until looks, stopped when its level is known within +-P % or at the
// cap. What share of the final intervals hold the true level, and how many
// batches it took.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "bench/stats/changes_simulation.hpp"
#include "driver/until.hpp"

namespace driver::simulation {

struct Coverage {
  int sequences = 0, covered = 0, decided = 0;
  double batches = 0;  // taken, on average
  double share() const { return static_cast<double>(covered) / sequences; }
};

inline Coverage until_coverage(std::uint64_t seed, int sequences, double phi, double deviation, double percent,
                               int cap) {
  report::simulation::Normal normal(seed);
  Coverage c;
  for (int s = 0; s < sequences; ++s) {
    const std::vector<double> x = report::simulation::series(normal, cap, {phi, deviation, false});
    std::optional<report::AnytimeMean> estimate;
    int n = 0;
    bool decided = false;
    while (n < cap && !decided) {
      ++n;
      std::vector<report::HistoryBatch> batches;
      for (int b = 0; b < n; ++b)
        batches.push_back({std::nullopt, 5, static_cast<std::uint32_t>(batches.size()), std::exp(x[b]), nullptr});
      const std::vector<double> level = current_level(std::move(batches));
      estimate = report::anytime_mean(level, report::Dependence::kDrifting);
      decided = estimate && known_within(*estimate, percent);
    }
    ++c.sequences;
    c.decided += decided ? 1 : 0;
    c.batches += n;
    c.covered += estimate && estimate->interval.low <= 0 && 0 <= estimate->interval.high ? 1 : 0;
  }
  c.batches /= sequences;
  return c;
}

}  // namespace driver::simulation
