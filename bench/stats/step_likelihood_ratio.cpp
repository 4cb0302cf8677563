// A likelihood-ratio test of one step in a row's log batch medians against
// AR(1) drift (phi 0 to 0.5), by simulation: its threshold at 1 % false
// alarms over the worst drift, and the share of steps it finds, beside the
// change search's figures (changes_calibration proof). Not the report's
// search: a yardstick for what a short row can carry.
//   step_likelihood_ratio [BATCHES] [ROWS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Series = std::vector<double>;

// The exact AR(1) log-likelihood, profiled over the level (and the step
// after batch `tau`, when tau >= 0) and the noise, by prewhitening.
double log_likelihood(const Series& y, int tau, double phi) {
  const auto n = static_cast<int>(y.size());
  const double r = std::sqrt(1 - phi * phi);
  double s11 = 0, s12 = 0, s22 = 0, b1 = 0, b2 = 0, yy = 0;
  for (int t = 0; t < n; ++t) {
    const double z = t == 0 ? r * y[0] : y[t] - phi * y[t - 1];
    const double level = t == 0 ? r : 1 - phi;
    const double after = tau >= 0 && t > tau ? 1 : 0, before = tau >= 0 && t - 1 > tau ? 1 : 0;
    const double step = t == 0 ? r * after : after - phi * before;
    s11 += level * level, s12 += level * step, s22 += step * step;
    b1 += level * z, b2 += step * z, yy += z * z;
  }
  double rss = yy - b1 * b1 / s11;
  if (tau >= 0) {
    const double det = s11 * s22 - s12 * s12;
    rss = yy - ((s22 * b1 - s12 * b2) * b1 + (s11 * b2 - s12 * b1) * b2) / det;
  }
  return -0.5 * n * std::log(rss / n) + 0.5 * std::log(1 - phi * phi);
}

// The best step (3 batches a side at least) against none, each at its best
// phi in [0, 0.5].
double statistic(const Series& y) {
  constexpr int kLeast = 3;
  const auto n = static_cast<int>(y.size());
  double none = -1e300, step = -1e300;
  for (int k = 0; k <= 20; ++k) {
    const double phi = 0.025 * k;
    none = std::max(none, log_likelihood(y, -1, phi));
    for (int tau = kLeast - 1; tau < n - kLeast; ++tau) step = std::max(step, log_likelihood(y, tau, phi));
  }
  return step - none;
}

// Log medians of 1 % marginal noise, drifting at phi, stepping by `ratio` half way.
Series row(std::mt19937& random, int n, double phi, double ratio) {
  std::normal_distribution<double> noise(0, 0.01);
  Series y(static_cast<std::size_t>(n));
  double x = noise(random);
  for (int t = 0; t < n; ++t) {
    if (t > 0) x = phi * x + std::sqrt(1 - phi * phi) * noise(random);
    y[static_cast<std::size_t>(t)] = x + (t >= n / 2 ? std::log(ratio) : 0);
  }
  return y;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 24, rows = argc > 2 ? std::atoi(argv[2]) : 4000;
  std::mt19937 random(7);
  double threshold = 0;
  for (const double phi : {0.0, 0.3, 0.5}) {
    std::vector<double> steady;
    for (int i = 0; i < rows; ++i) steady.push_back(statistic(row(random, n, phi, 1)));
    std::sort(steady.begin(), steady.end());
    threshold = std::max(threshold, steady[static_cast<std::size_t>(0.99 * rows)]);
  }
  std::printf("%d batches: threshold %.3f (1 %% of steady rows at the worst phi)\n", n, threshold);
  for (const double phi : {0.0, 0.3, 0.5}) {
    for (const double ratio : {0.97, 0.95, 0.90}) {
      int found = 0;
      for (int i = 0; i < rows; ++i) found += statistic(row(random, n, phi, ratio)) > threshold ? 1 : 0;
      std::printf("phi %.1f, step %.2f: %.1f %% found\n", phi, ratio, 100.0 * found / rows);
    }
  }
}
