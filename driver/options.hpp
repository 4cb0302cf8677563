#pragma once
// The options that run the benchmark: --log FILE, --digits D, --runs N,
// --warmup W, --copies C, --batches B and --pause S (only with --batches
// or --until), --until P (only with --log) with --against FILE,
// --reference NAME and --all-runs, and --label KEY=VALUE (only with --log,
// as often as there are labels), in any order, each other at most once.
#include <optional>
#include <string>
#include <vector>

#include "runlog/labels.hpp"

namespace driver {

struct BenchmarkOptions {
  std::optional<std::string> log;
  std::optional<int> digits;             // 4..64000: the dialogue's answer
  std::optional<int> runs;               // 1..1000: a batch
  std::optional<int> warmup;             // 0..100: runs before a batch's, measuring nothing
  std::optional<int> copies;             // 1..1024, "all" the logical processors usable: each run so many at once
  std::optional<int> batches;            // 1..100: batches of --runs, one after another
  std::optional<int> pause;              // 0..86400: seconds between batches
  std::optional<double> until;           // above 0 to 50, per cent: batches until the level is known so closely
  std::optional<std::string> against;    // a log or record file: --until decides against its machine
  std::optional<std::string> reference;  // that machine, where the file holds several
  bool all_runs = false;                 // --until counts disturbed runs too, as --report --all-runs
  runlog::Labels labels;                 // --label KEY=VALUE, each key once: logged with every run
  bool batch() const { return runs || warmup || copies || batches || pause || until; }
};

constexpr int kDefaultDigits = 64000;  // a batch's digits without --digits: the finest figure

// The digits a batch's runs compute: --digits as accepted, else the finest.
int batch_digits(const BenchmarkOptions& options);

// Says what is wrong on standard error and ends with status 2 for an
// option that is unknown, repeated, without its value or alone where it
// needs another, and for --report, --version or --help after the first.
// "--" ends the options: nothing may follow it.
BenchmarkOptions parse_benchmark_options(const std::vector<std::string>& arguments);

// --until's value, a percentage above 0 and at most 50: "2%", "2" or "0.5";
// ends with status 2 for anything else.
double until_percent(const std::string& word);

}  // namespace driver
