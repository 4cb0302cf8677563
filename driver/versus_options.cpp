/*
 * Turns the arguments of a --versus command line into VersusOptions. The options of --versus
 * itself are taken here. Every other argument goes on to parse_benchmark_options, together with
 * the argument after it when it starts with "--", so run options are checked as for a plain run.
 * The digits, pairs, warm-ups and log are then taken from that result. Each problem found here
 * ends the process through usage_error.
 */
#include "driver/versus_options.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cli/options.hpp"
#include "driver/options.hpp"
#include "runtime/os.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"

namespace driver {

namespace {

[[noreturn]] void usage_error(const std::string& problem) {
  runtime::exit_with_error("pibench: " + runtime::displayable(problem) + " (see pibench --help)");
}

}  // namespace

bool asks_versus(const std::vector<std::string>& arguments) {
  // --design alone also counts as asking for --versus, so it is refused below with "--design goes
  // with --versus" rather than read as a run option.
  return std::ranges::any_of(arguments, [](const std::string& a) { return a == "--versus" || a == "--design"; });
}

const char* design_name(Design design) { return design == Design::kDuet ? "duet" : "alternate"; }

VersusOptions parse_versus_options(const std::vector<std::string>& arguments) {
  VersusOptions versus;
  std::vector<std::string> rest;
  bool given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // An option of a run that --versus does not take is refused, not ignored.
    if (cli::find(option, cli::kRunModes) != nullptr && cli::find(option, cli::kVersus) == nullptr)
      usage_error(option + " does not go with --versus");
    // A flag with no value, so it is taken before the value check below.
    if (option == "--all-runs") {  // here without --until too
      if (versus.all_runs) usage_error("--all-runs is given twice");
      versus.all_runs = true;
      continue;
    }
    if (option != "--versus" && option != "--design" && option != "--until") {
      rest.push_back(option);
      // The argument after an option is carried along as its value, so a value is never tested as
      // an option here.
      if (option.starts_with("--") && i + 1 < arguments.size()) rest.push_back(arguments[++i]);
      continue;
    }
    if (i + 1 == arguments.size()) usage_error(option + " needs a value");
    const std::string& value = arguments[++i];
    if (option == "--versus") {
      if (given) usage_error("--versus is given twice");
      given = true;
      versus.command = value;
      // A file of that name is the program, blanks and all; anything else
      // is words split at blanks.
      if (runtime::os::file_id_of(value.c_str())) {
        // Named from here, not looked for on the PATH.
        versus.words.push_back(value.find('/') == std::string::npos ? "./" + value : value);
      } else {
        // Split at whitespace with no quoting: a value of blanks only gives no words and is
        // refused below.
        std::istringstream words(value);
        for (std::string word; words >> word;) versus.words.push_back(word);
      }
      if (versus.words.empty()) usage_error("--versus needs a command");
    } else if (option == "--design") {
      if (versus.design) usage_error("--design is given twice");
      if (value != "duet" && value != "alternate")
        usage_error("--design needs 'duet' or 'alternate', not '" + value + "'");
      versus.design = value == "duet" ? Design::kDuet : Design::kAlternate;
    } else {
      if (versus.until) usage_error("--until is given twice");
      const double percent = until_percent(value);
      // A fraction from here on: --until 2 gives 0.02.
      versus.until = percent / 100;
    }
  }
  const BenchmarkOptions options = parse_benchmark_options(rest);
  // As for a plain --until: --batches is the cap; without --until, --runs
  // counts the pairs.
  if (options.batches && !versus.until) usage_error("--batches goes with --until: without it, --runs counts the pairs");
  if (options.runs && versus.until) usage_error("with --until, --batches is the cap of pairs, not --runs");
  if (!given) usage_error("--design goes with --versus");
  versus.digits = options.digits.value_or(versus.digits);
  // Without --until, --runs or 20 pairs are counted. With it, --batches or kPairsUntilDecided is
  // the cap: --until 1 --batches 50 counts at most 50 pairs.
  versus.pairs = versus.until ? options.batches.value_or(kPairsUntilDecided) : options.runs.value_or(versus.pairs);
  versus.warmup = options.warmup.value_or(versus.warmup);
  versus.log = options.log;
  return versus;
}

}  // namespace driver
