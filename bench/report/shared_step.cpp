// A group of like machines that all step together (a kernel update that
// slows every one of them 3 % halfway, or STEP given last: 0.9 for 10 %),
// one-run hourly batches 1 % noisy.
//   shared_step log MACHINES BATCHES OFF SEED [STEP]
//       the run log, the first machine OFF times the others' pace
//       throughout (0.92: 8 % slower), to stdout
//   shared_step named MACHINES BATCHES SEEDS [STEP]
//       the first machine 8 % slower throughout, a report a seed: whether
//       it is named, with its ratio and interval, and whether the report
//       compared it across the step (its middle and it both found it)
//   shared_step looks MACHINES BATCHES SEQUENCES [STEP]
//       a steady group: the report's machines off their group looked at
//       after every new batch from 4 to BATCHES, stopping at the first
//       named; how many sequences ever named one
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "report/verdict/fleet.hpp"
#include "report/verdict/summary.hpp"
#include "runlog/read.hpp"

namespace {

double step = 0.97;  // the pace after the shared step over before

// The figures of each machine, batch by batch.
std::vector<std::vector<double>> fleet(int machines, int batches, double off, std::mt19937_64& random) {
  std::normal_distribution<double> normal(0, 0.01);
  std::vector<std::vector<double>> figures(machines);
  for (int m = 0; m < machines; ++m) {
    double drift = normal(random);
    for (int b = 0; b < batches; ++b) {
      drift = normal(random);
      figures[m].push_back(1000 * (m == 0 ? off : 1) * (b >= batches / 2 ? step : 1) * std::exp(drift));
    }
  }
  return figures;
}

std::string line(int m, int b, double figure, bool updated) {
  char text[512];
  std::snprintf(text, sizeof text,
                R"({"pibench":"1.1.0","identifier":"m%d","digits":32000,"batch":"m%d-%d",)"
                R"("start":"2026-12-%02dT%02d:%02d:00Z","result":"correct","precise_figure":%.6f,)"
                R"("system":{"cpu":"Like","logical_cpus":4,"kernel":"%s"}})",
                m, m, b, 1 + b / 24, b % 24, m % 60, figure, updated ? "6.6.0" : "6.1.0");
  return text;
}

report::Report report_of(const std::vector<std::vector<double>>& figures, int batches) {
  report::Runs runs;
  const int total = static_cast<int>(figures.front().size());
  for (int b = 0; b < batches; ++b) {
    for (std::size_t m = 0; m < figures.size(); ++m) {
      runs.add(*report::log_run(line(static_cast<int>(m), b, figures[m][b], b >= total / 2)));
    }
  }
  return report::summarise(std::move(runs), std::nullopt, report::GroupBy{}).value();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string kind = argv[1];
  const int machines = std::atoi(argv[2]), batches = std::atoi(argv[3]);
  if (argc > (kind == "log" ? 6 : 5)) step = std::atof(argv[argc - 1]);
  if (kind == "log" && argc >= 6) {
    std::mt19937_64 random(std::strtoull(argv[5], nullptr, 10));
    const auto figures = fleet(machines, batches, std::atof(argv[4]), random);
    for (int b = 0; b < batches; ++b) {
      for (int m = 0; m < machines; ++m) std::puts(line(m, b, figures[m][b], b >= batches / 2).c_str());
    }
    return 0;
  }
  if (kind == "named") {
    int named = 0, seeds = std::atoi(argv[4]);
    for (int seed = 1; seed <= seeds; ++seed) {
      std::mt19937_64 random(seed);
      const report::Report r = report_of(fleet(machines, batches, 0.92, random), batches);
      const report::Fleet f = report::fleet_of(r);
      const auto stepped = [](const report::MachineRow* m) { return m->history && !m->history->changes.empty(); };
      const bool across = stepped(&*std::find_if(r.machines.begin(), r.machines.end(),
                                                 [](const report::MachineRow& m) { return m.machine == "m0"; })) &&
                          stepped(f.groups.front().middle);
      const report::OffGroup* off = f.off.empty() || f.off.front().row->machine != "m0" ? nullptr : &f.off.front();
      named += off != nullptr;
      std::printf("seed %d: %s", seed, across ? "across the step, " : "");
      if (off) std::printf("m0 %.3f (%.3f-%.3f)", off->ratio, off->interval.low, off->interval.high);
      std::printf("%s; %zu named\n", off ? "" : "m0 not named", f.off.size());
    }
    std::printf("%d machines, %d batches, a %.0f %% step: m0 8 %% off named in %d of %d\n", machines, batches,
                100 * (1 - step), named, seeds);
    return 0;
  }
  const int sequences = std::atoi(argv[4]);
  std::mt19937_64 random(40);
  int named = 0, across = 0;
  for (int s = 0; s < sequences; ++s) {
    const auto figures = fleet(machines, batches, 1, random);
    for (int n = 4; n <= batches; ++n) {
      const report::Fleet f = report::fleet_of(report_of(figures, n));
      if (f.off.empty()) continue;
      ++named;
      across += n > batches / 2;
      break;
    }
  }
  std::printf(
      "%d machines, %d batches, a %.0f %% step for all at batch %d: %d of %d sequences named a machine "
      "(%d after the step)\n",
      machines, batches, 100 * (1 - step), batches / 2, named, sequences, across);
}
