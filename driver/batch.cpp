/*
 * Runs one or more batches of measured runs and prints the batch's own console: a header, each
 * warm-up's time, a line per run, a summary per batch and, after several batches, how their
 * medians compare. Each measured run is computed, then recorded when it is a single copy, then
 * logged, and its figure is added to a Counted, and to its clean list as well when the run was not
 * disturbed. Under --until, an Until looks at each batch's last run and may end the loop before
 * the cap.
 */
#include "driver/batch.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "driver/computation.hpp"
#include "driver/measurement.hpp"
#include "driver/recording.hpp"
#include "runtime/format.hpp"
#include "runtime/os.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"
#include "runtime/unit.hpp"
#include "stats/numbers.hpp"
#include "stats/uncertainty.hpp"

namespace driver {

namespace {

// Chooses the word by the count alone: plural(1, "run", "runs") gives "1 run", while 0 and 2 give
// "0 runs" and "2 runs".
std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string run_line(int index, int runs, const MeasuredRun& run, double seconds_left) {
  const RunFacts& facts = run.facts;
  const Measurement& measured = run.measured;
  std::string line = "run " + std::to_string(index) + " of " + std::to_string(runs) + ": " +
                     std::to_string(static_cast<long>(facts.duration)) + " s, ";
  if (facts.copies > 1) {
    // Several copies are judged by their throughput, so the line gives that figure and the range
    // of the copies' own times instead of a recorded figure.
    const auto [fastest, slowest] = std::minmax_element(measured.copy_elapsed.begin(), measured.copy_elapsed.end());
    line += "throughput " + (measured.throughput ? report::figure_text(*measured.throughput) : "-") + ", copies took " +
            report::printed("%.2f", *fastest) + " to " + report::printed("%.2f", *slowest) + " s";
  } else if (facts.identifier.empty()) {
    line += "not recorded";
  } else {
    // The recorded figure is formatted at width 15 with 7 significant digits, then stripped of
    // padding on both sides, so the line carries only the number.
    std::string figure = runtime::field_g(facts.figure, 15, 7);
    figure.erase(figure.find_last_not_of(' ') + 1);
    line += "recorded " + figure.substr(figure.find_first_not_of(' '));
  }
  if (facts.copies == 1) {
    line += ", precise " + (measured.precise_figure ? report::figure_text(*measured.precise_figure) : "-");
  }
  if (measured.disturbed()) {
    const std::vector<DisturbedReason>& reasons = *measured.health.disturbed;
    line += ", disturbed: ";
    for (std::size_t i = 0; i < reasons.size(); ++i) line += (i > 0 ? "; " : "") + reasons[i].words;
  }
  if (index < runs) line += ", about " + report::printed("%.0f", seconds_left) + " s left";
  return line + "\n";
}

// The figures a batch counts, and which of them are clean.
struct Counted {
  // all holds each measured run's counted figure in run order, 0 where a run had none; clean holds
  // only those of undisturbed runs, so all.size() minus clean.size() is the number disturbed.
  std::vector<double> all, clean;
};

std::string summary(const Counted& batch, const char* figures) {
  const std::vector<double>& all = batch.all;
  // minmax_element names the smallest figure worst and the largest best, so a larger figure is the
  // better one. Spread is best minus worst over the median: figures 90, 100 and 110 give median
  // 100 and spread 20.0%.
  const double median = report::median_of(all);
  const auto [worst, best] = std::minmax_element(all.begin(), all.end());
  std::string text = std::string(figures) + ": median " + report::figure_text(median) + ", best " +
                     report::figure_text(*best) + ", worst " + report::figure_text(*worst) + ", spread " +
                     report::printed("%.1f%%", (*best - *worst) / median * 100) + "\n";
  const int disturbed = static_cast<int>(all.size() - batch.clean.size());
  text += "disturbed: " + (disturbed == 0 ? std::string("none")
                                          : std::to_string(disturbed) + " of " + std::to_string(all.size()) + " runs");
  text += batch.clean.empty()
              ? std::string("; no clean run\n")
              : "; median of the " + plural(static_cast<int>(batch.clean.size()), "clean run", "clean runs") + " " +
                    report::figure_text(report::median_of(batch.clean)) + "\n";
  std::string outliers;
  // Outlier indices come back 0-based and are printed 1-based to match the run numbers on the run
  // lines.
  for (const std::size_t i : report::outliers(all)) outliers += (outliers.empty() ? "" : ", ") + std::to_string(i + 1);
  if (!outliers.empty()) {
    text += "outliers (more than 3 median absolute deviations from the median): run " + outliers + "\n";
  }
  return text;
}

// The batches side by side: each one's median of its clean runs (of all,
// under --all-runs), and how far they lie apart, which no batch's own
// spread shows.
std::string between_batches(const std::vector<Counted>& batches, bool all_runs) {
  std::string medians;
  report::Batches clean;
  std::vector<double> values;
  for (const Counted& batch : batches) {
    medians += medians.empty() ? "" : ", ";
    // Under --all-runs every figure counts, else only the clean ones; a batch with none shows "-"
    // and is left out of both the spread and the coefficient of variation.
    const std::vector<double>& counts = all_runs ? batch.all : batch.clean;
    if (counts.empty()) {
      medians += "-";
      continue;
    }
    clean.push_back(counts);
    values.push_back(report::median_of(counts));
    medians += report::figure_text(values.back());
  }
  std::string text =
      std::string("batches: medians of ") + (all_runs ? "all their runs " : "their clean runs ") + medians + "\n";
  if (values.size() < 2) return text + "between batches: fewer than 2 batches with a clean run\n";
  // The spread compares the lowest and highest batch median with the median of those medians:
  // medians 100 and 104 give (104 - 100) / 102, printed as 3.9%.
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return text + "between batches: spread " +
         report::printed("%.1f%%", (*high - *low) / report::median_of(values) * 100) + ", coefficient of variation " +
         report::printed("%.1f%%", report::log_median_deviation(clean) * 100) + "\n";
}

}  // namespace

// Options left unset fall back here: one run, no warm-up, one copy, no pause, and one batch, or
// kUntilBatches under --until, where that number is only a cap.
void run_batch(const BenchmarkOptions& options, RunLog* log, PiFault fault, Until* until) {
  const int digits = options.digits.value_or(kDefaultDigits);
  const int runs = options.runs.value_or(1);
  const int warmup = options.warmup.value_or(0);
  const int copies = options.copies.value_or(1);
  const int batches = options.batches.value_or(options.until ? kUntilBatches : 1);
  const int pause = options.pause.value_or(0);
  const Sizes sizes = sizes_of(digits, set_up());
  const std::string log_text = options.log ? "log " + runtime::displayable(*options.log) : std::string("no log");
  const std::string at_once = copies > 1 ? std::to_string(copies) + " copies at once, " : "";
  if (until) {
    runtime::console_write("pibench: batches of " + plural(runs, "run", "runs") + " of " +
                           std::to_string(sizes.accepted_digits) + " digits, " + at_once +
                           plural(warmup, "warm-up run", "warm-up runs") + " each, " +
                           (pause > 0 ? plural(pause, "second", "seconds") + " apart, " : "") + until->goal() +
                           ", at most " + std::to_string(batches) + ", " + log_text + "\n");
  } else if (batches == 1) {
    runtime::console_write("pibench: " + plural(runs, "run", "runs") + " of " + std::to_string(sizes.accepted_digits) +
                           " digits, " + at_once + plural(warmup, "warm-up run", "warm-up runs") + ", " + log_text +
                           "\n");
  } else {
    runtime::console_write("pibench: " + std::to_string(batches) + " batches of " + plural(runs, "run", "runs") +
                           " of " + std::to_string(sizes.accepted_digits) + " digits, " + at_once +
                           plural(warmup, "warm-up run", "warm-up runs") + " each, " +
                           (pause > 0 ? plural(pause, "second", "seconds") + " apart, " : "") + log_text + "\n");
  }
  RunConsole console(RunConsole::Shows::stops_only);
  std::vector<Counted> counted;
  for (int b = 1; b <= batches; ++b) {
    if (b > 1) {
      std::this_thread::sleep_for(std::chrono::seconds(pause));
      if (log != nullptr) log->batch_started();
    }
    if (batches > 1 || until) {
      runtime::console_write("batch " + std::to_string(b) + (until ? ", at most " : " of ") + std::to_string(batches) +
                             "\n");
    }
    for (int i = 1; i <= warmup; ++i) {
      const double start = runtime::os::monotonic_seconds();
      // A warm-up run writes, records and logs nothing.
      if (const int stop = compute(sizes, copies, nullptr, console, fault).stop; stop != 0) runtime::stop(stop);
      runtime::console_write("warm-up " + std::to_string(i) + " of " + std::to_string(warmup) + ": " +
                             report::printed("%.2f", runtime::os::monotonic_seconds() - start) + " s\n");
    }
    Counted& batch = counted.emplace_back();
    MeasuredRun last;
    const double first_start = runtime::os::monotonic_seconds();
    for (int i = 1; i <= runs; ++i) {
      // A measured run writes, records and logs as a plain run does; one of
      // several copies records nothing.
      ResultFiles files;
      MeasuredRun run = compute(sizes, copies, &files, console, fault);
      // Only a single copy that has not stopped is recorded; recording may itself return a stop,
      // which is then handled like a computation's.
      if (run.stop == 0 && copies == 1) run.stop = record(run.facts, console);
      // The run is logged before any stop is acted on, so a run that ends the batch still gets its
      // log line.
      if (log != nullptr) log->run_ended(run);
      if (run.stop != 0) runtime::stop(run.stop);
      const double figure = run.measured.counted().value_or(0);
      batch.all.push_back(figure);
      if (!run.measured.disturbed()) batch.clean.push_back(figure);
      // The time left is the average time per run so far, counted from the first measured run and
      // so without warm-ups, times the runs still to come: 2 runs done in 60 s of 5 planned give
      // 30 s per run and 90 s left.
      const double per_run = (runtime::os::monotonic_seconds() - first_start) / i;
      runtime::console_write(run_line(i, runs, run, per_run * (runs - i)));
      if (i == runs) last = std::move(run);
    }
    runtime::console_write(summary(batch, copies > 1 ? "throughputs" : "precise figures"));
    if (until) {
      // own counts the batches so far, this one included, that hold figures of the kind --all-runs
      // picks; Until gets it together with the number of batches run.
      const auto counts = [&](const Counted& c) { return !(options.all_runs ? c.all : c.clean).empty(); };
      const auto own = static_cast<int>(std::count_if(counted.begin(), counted.end(), counts));
      runtime::console_write(until->look(last, own, static_cast<int>(counted.size())));
      if (until->decided()) break;
    }
  }
  if (counted.size() > 1) runtime::console_write(between_batches(counted, options.all_runs));
  if (until) runtime::console_write(until->end_line(static_cast<int>(counted.size())));
  runtime::stop();
}

}  // namespace driver
