// The report's uncertainty against values computed independently: with R
// 4.2's qbinom() for the median's interval, and with SciPy 1.10 for
// Welch's interval on the logarithms of the batches' medians
// (numpy.median, scipy.stats.t.ppf at fractional degrees of freedom).
#include "stats/uncertainty.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "report/registry.hpp"
#include "report/verdict/summary.hpp"
#include "stats/sequential.hpp"

namespace {

// The half-width of the interval that holds at every look, in deviations,
// as tests/stats/sequential_reference.py integrates the
// mixture numerically with SciPy.
TEST(Uncertainty, AnytimeWidthAgainstSciPy) {
  constexpr std::pair<int, double> kReference[] = {{4, 6.026479}, {5, 2.605124},  {6, 1.968854},
                                                   {8, 1.463333}, {10, 1.223793}, {20, 0.786025}};
  for (const auto& [n, half] : kReference) EXPECT_NEAR(report::anytime_width(n) / half, 1, 2e-4) << n;
  EXPECT_TRUE(std::isinf(report::anytime_width(3)));
  EXPECT_FALSE(report::batch_ratio({{1}, {2}, {3}}, {{1}, {2}, {3}}));  // three batches
  const std::optional<report::BatchRatio> same =
      report::batch_ratio({{7, 7}, {7}, {7}, {7}}, {{7}, {7, 7, 7}, {7}, {7}});
  ASSERT_TRUE(same);  // every figure equal: no difference, and no width
  EXPECT_EQ(same->interval.low, 1);
  EXPECT_EQ(same->interval.high, 1);
}

// Batches of a machine whose pace drifts from batch to batch (a log-normal
// batch effect) and whose runs are slowed now and then (each run's time
// stretched by an exponential share, so the noise is positive and skewed).
// The same draws on every platform.
class Machine {
 public:
  Machine(double speed, std::uint64_t seed) : speed_(speed), state_(seed) {}
  report::Batches batches(int count, int runs, double batch_sd, double run_stretch) {
    report::Batches batches;
    for (int b = 0; b < count; ++b) {
      const double pace = speed_ * std::exp(batch_sd * normal());
      std::vector<double>& figures = batches.emplace_back();
      for (int r = 0; r < runs; ++r) figures.push_back(pace / (1 - run_stretch * std::log(uniform())));
    }
    return batches;
  }
  // Runs whose logarithms vary by run_sd about their batch's pace.
  report::Batches normal_batches(int count, int runs, double batch_sd, double run_sd) {
    report::Batches batches;
    for (int b = 0; b < count; ++b) {
      const double pace = speed_ * std::exp(batch_sd * normal());
      std::vector<double>& figures = batches.emplace_back();
      for (int r = 0; r < runs; ++r) figures.push_back(pace * std::exp(run_sd * normal()));
    }
    return batches;
  }

 private:
  double uniform() {  // (0, 1), from a 64-bit linear congruential generator
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * std::numbers::pi * uniform()); }
  double speed_;
  std::uint64_t state_;
};

// The interval holds the true ratio in at least 94 % of 1000 trials, at 3
// and at 6 batches a side: with the noise of 8 idle batches of 10 runs on
// a 2-core virtual machine (the batches' medians 3.2 % apart as a standard
// deviation of their logarithms beyond what their runs explain, the runs
// 2.6 % about their batch's median, skewed towards the slow side), with a
// quieter host, and with no batch effect at all.
TEST(Uncertainty, BatchIntervalCoversTheTrueRatio) {
  struct Case {
    int batches, runs;
    double batch_sd, run_stretch;
  };
  for (const Case& c : {Case{4, 10, 0.032, 0.026}, Case{6, 10, 0.032, 0.026}, Case{4, 10, 0.012, 0.006},
                        Case{6, 10, 0.012, 0.006}, Case{4, 5, 0.0, 0.02}, Case{6, 3, 0.05, 0.01}}) {
    Machine fast(1.05, 1), slow(1.0, 2);
    int held = 0;
    for (int trial = 0; trial < 1000; ++trial) {
      const auto r = report::batch_ratio(fast.batches(c.batches, c.runs, c.batch_sd, c.run_stretch),
                                         slow.batches(c.batches, c.runs, c.batch_sd, c.run_stretch));
      held += r->interval.low <= 1.05 && 1.05 <= r->interval.high;
    }
    EXPECT_GE(held, 940) << c.batches << " batches of " << c.runs;
  }
}

// The advice: more batches for a noisier host, more runs a batch where the
// runs, not the batches, are the noise, and a plan that, carried out,
// resolves the difference it was made for most of the time.
TEST(Uncertainty, PlanToResolve) {
  Machine a(1.0, 3), b(1.0, 4);
  const report::Batches quiet_a = a.batches(4, 10, 0.005, 0.01), quiet_b = b.batches(4, 10, 0.005, 0.01);
  const report::Batches drifting_a = a.batches(4, 10, 0.03, 0.01), drifting_b = b.batches(4, 10, 0.03, 0.01);
  const report::Batches steady_a = a.batches(4, 10, 0.0, 0.05), steady_b = b.batches(4, 10, 0.0, 0.05);
  const report::Plan quiet = *report::plan_to_resolve(0.01, quiet_a, quiet_b);
  const report::Plan drifting = *report::plan_to_resolve(0.01, drifting_a, drifting_b);
  const report::Plan steady = *report::plan_to_resolve(0.01, steady_a, steady_b);
  EXPECT_LT(quiet.batches, drifting.batches);
  EXPECT_LE(drifting.runs, 2);
  EXPECT_GT(steady.runs, drifting.runs);
  EXPECT_LT(report::plan_to_resolve(0.05, drifting_a, drifting_b)->batches, drifting.batches);

  int resolved = 0;
  for (int trial = 0; trial < 200; ++trial) {
    Machine faster(1.01, 100 + trial), slower(1.0, 400 + trial);
    const auto r = report::batch_ratio(faster.batches(drifting.batches, drifting.runs, 0.03, 0.01),
                                       slower.batches(drifting.batches, drifting.runs, 0.03, 0.01));
    resolved += r->interval.low > 1;
  }
  EXPECT_GE(resolved, 140);  // 80 % power planned, within sampling error
}

// The plans advised from 6 batches of 5 runs a side of two machines whose
// pace drifts by 1 % between batches and whose runs vary by 2 %, each plan
// then carried out with a true difference of 1 %: on average they resolve
// it at least 75 % of the time, though the drift is often estimated as none.
TEST(Uncertainty, AdvisedPlansHaveThePowerTheyPromise) {
  constexpr int kSamples = 40, kTrials = 100;
  Machine a(1.01, 7), b(1.0, 8);
  double power = 0;
  for (int sample = 0; sample < kSamples; ++sample) {
    const report::Plan plan =
        *report::plan_to_resolve(0.01, a.normal_batches(6, 5, 0.01, 0.02), b.normal_batches(6, 5, 0.01, 0.02));
    int resolved = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
      const auto r = report::batch_ratio(a.normal_batches(plan.batches, plan.runs, 0.01, 0.02),
                                         b.normal_batches(plan.batches, plan.runs, 0.01, 0.02));
      resolved += r->interval.low > 1 || r->interval.high < 1;
    }
    power += static_cast<double>(resolved) / kTrials / kSamples;
  }
  EXPECT_GE(power, 0.75);
}

// A whole-second figure's bounds from the fewest seconds that give it at
// some digit count: 64000 digits in 5, 6, 7 and 18 s, 4 digits in 2 s, 1000
// in 3 s; a figure no run could write gets the widest, those of 2 s.
TEST(Uncertainty, WholeSecondBounds) {
  struct Case {
    double figure;
    int seconds;
  };
  for (const Case c : {Case{491520.0, 5}, Case{409600.0, 6}, Case{351085.7, 7}, Case{136533.3, 18}, Case{0.0048, 2},
                       Case{200.0, 3}, Case{1e7, 2}}) {
    const report::Interval bounds = report::whole_second_bounds(c.figure);
    EXPECT_DOUBLE_EQ(bounds.low, c.figure * c.seconds / (c.seconds + 1)) << c.figure;
    EXPECT_DOUBLE_EQ(bounds.high, c.figure * c.seconds / (c.seconds - 1)) << c.figure;
  }
}

// Whole-second figures carry their bounds into both intervals (SciPy's
// t.ppf at 2 degrees, numpy.median over each batch's bounds; 307200 is
// 32000 digits in 2 s as well as 64000 in 8), and batches
// whose medians are all equal give no verdict and no plan.
TEST(Uncertainty, WholeSecondsAndBatchesWithoutVariation) {
  using T = report::Timing;
  const report::Batches row = {{491520.0, 491520.0, 409600.0}, {409600.0, 409600.0}, {491520.0}, {491520.0}};
  const report::Batches reference = {{307200.0}, {351085.7}, {307200.0, 307200.0}, {307200.0}};
  const auto r = report::batch_ratio(row, reference, T::kWholeSeconds, T::kWholeSeconds);
  const auto exact = report::batch_ratio(row, reference);
  EXPECT_LT(r->interval.low, exact->interval.low);
  EXPECT_GT(r->interval.high, exact->interval.high);
  const std::vector<double> sorted = {409600.0, 409600.0, 409600.0, 491520.0, 491520.0, 491520.0};
  const report::Interval median = *report::median_interval(sorted, T::kWholeSeconds);
  EXPECT_DOUBLE_EQ(median.low, 409600.0 * 6 / 7);
  EXPECT_DOUBLE_EQ(median.high, 491520.0 * 5 / 4);
  EXPECT_FALSE(report::plan_to_resolve(0.01, row, reference, T::kWholeSeconds, T::kWholeSeconds));

  // Four record files a machine, each the same figure three times: no
  // variation, where the zero-width interval said `slower`.
  report::Runs runs;
  for (int file = 0; file < 8; ++file) {
    for (int i = 0; i < 3; ++i) {
      report::Run run{file < 4 ? "Box A" : "Box B", 0, file < 4 ? 491520.0 : 409600.0, false};
      run.source = file;
      runs.add(run);
    }
  }
  // Logged batches whose medians are equal on one side only.
  for (const auto& [machine, figures] : {std::pair<const char*, std::vector<double>>{"steady", {100, 100, 100, 100}},
                                         std::pair<const char*, std::vector<double>>{"drifting", {99, 101, 99, 101}}}) {
    for (std::size_t b = 0; b < figures.size(); ++b) {
      report::Run run{machine, 64000, figures[b], true};
      run.batch = "b" + std::to_string(b);
      runs.add(run);
    }
  }
  const report::Report summary = *report::summarise(runs, std::nullopt);
  for (const report::MachineRow& m : summary.machines) {
    if (m.verdict == report::Verdict::kReference) continue;
    EXPECT_EQ(m.verdict, report::Verdict::kNoVariation) << m.machine;
    EXPECT_FALSE(m.ratio);
    EXPECT_FALSE(m.plan);
  }
  EXPECT_NE(report::render(summary, std::string_view("text")).find("0.833  no variation\n"), std::string::npos);

  // Batches that vary, but by whole seconds of 5 and 6: no plan resolves 1 %.
  report::Runs coarse;
  for (int file = 0; file < 8; ++file) {
    report::Run run{file < 4 ? "C" : "D", 0, file % 2 == 0 ? 491520.0 : 409600.0, false};
    run.source = file;
    coarse.add(run);
  }
  EXPECT_EQ(report::summarise(coarse, "C")->machines[1].verdict, report::Verdict::kTooCoarse);
}

TEST(Uncertainty, MedianIntervalAgainstR) {
  struct Median {
    std::vector<double> figures;
    double low, high;
  };
  std::vector<double> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(i + 0.5);
  const Median medians[] = {
      {{1, 2, 3, 4, 5, 6}, 1, 6},
      {{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 10, 18},
      {hundred, 40.5, 61.5},
  };
  for (const Median& m : medians) {
    const std::optional<report::Interval> i = report::median_interval(m.figures);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->low, m.low);
    EXPECT_EQ(i->high, m.high);
  }
  EXPECT_FALSE(report::median_interval({1, 2, 3, 4, 5}));
}

// The verdict of each row against the reference, from its batches: logged
// batches by their names, older log lines by the time between them.
TEST(Uncertainty, VerdictsOverBatches) {
  report::Runs runs;
  const auto add = [&](const char* machine, std::vector<std::vector<double>> batches) {
    for (std::size_t b = 0; b < batches.size(); ++b) {
      for (const double f : batches[b]) {
        report::Run run{machine, 64000, f, true};
        run.batch = "b" + std::to_string(b);
        runs.add(run);
      }
    }
  };
  // 4 batches a side at least: fewer give no interval that holds at every look.
  add("reference", {{100, 101, 102}, {103, 104, 105}, {101, 102}, {102, 103}});
  add("faster", {{150, 151, 152}, {153, 154}, {152}, {151}});
  add("slower", {{60, 61}, {62, 63}, {61}, {62}});
  add("same", {{100.5, 101.5, 102.5}, {103.5, 104.5}, {101.5}, {102}});
  add("one batch", {{50, 60, 70, 80, 90, 100}});
  // Figures of other digits do not compare: a row is compared with the
  // reference's row at its digits, or with none.
  for (const char* machine : {"reference", "half size"}) {
    for (const double f : {400.0, 410.0, 405.0, 395.0}) {
      report::Run run{machine, 32000, f, true};
      run.batch = std::to_string(f);  // a batch each
      runs.add(run);
    }
  }
  runs.add(report::Run{"other size", 48000, 200, true});
  // An older log's runs, without batch names: a batch ends where the next
  // run starts a minute or more after the last one ended.
  for (const double start : {0.0, 10.0, 20.0, 200.0, 210.0, 215.0, 1000.0, 2000.0}) {
    report::Run run{"older log", 64000, 102 + start / 1000, true};
    run.start = start;
    run.elapsed = 7;
    runs.add(run);
  }
  const std::optional<report::Report> r = report::summarise(runs, "reference");
  ASSERT_TRUE(r);
  std::map<std::string, std::pair<report::Verdict, std::size_t>> verdicts;
  for (const report::MachineRow& m : r->machines) {
    if (m.digits == 64000) verdicts[m.machine] = {m.verdict, m.batches.size()};
  }
  using V = report::Verdict;
  EXPECT_EQ(verdicts, (std::map<std::string, std::pair<V, std::size_t>>{{"reference", {V::kReference, 4}},
                                                                        {"faster", {V::kFaster, 4}},
                                                                        {"slower", {V::kSlower, 4}},
                                                                        {"same", {V::kNoDifference, 4}},
                                                                        {"one batch", {V::kOneBatch, 1}},
                                                                        {"older log", {V::kNoDifference, 4}}}));
  for (const report::MachineRow& m : r->machines) {
    if (m.machine == "same") {
      ASSERT_TRUE(m.plan);
      EXPECT_GT(m.plan->batches, 4);
    }
    if (m.machine == "faster") {
      EXPECT_NEAR(*m.relative, m.ratio->ratio, 1e-12);
    }
  }
  for (const report::MachineRow& m : r->machines) {
    if (m.digits == 32000) {
      EXPECT_EQ(m.verdict, m.machine == "reference" ? V::kReference : V::kNoDifference);
    }
    if (m.digits == 48000) {  // alone at its digits: its own reference
      EXPECT_EQ(m.verdict, V::kReference);
    }
  }
  // The page draws every batch of every row, and JSON lists their medians.
  const std::string page = report::render(*r, std::string_view("html"));
  std::size_t drawn = 0;
  for (std::size_t at = page.find("<title>batch "); at != std::string::npos; at = page.find("<title>batch ", at + 1)) {
    ++drawn;
  }
  EXPECT_EQ(drawn, 4u + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 1);
  EXPECT_NE(report::render(*r, std::string_view("json")).find("\"batch_medians\": [151.0,153.5,152.0,151.0]"),
            std::string::npos);
}

}  // namespace
