/*
 * Turns the run options into BenchmarkOptions, ending the process through usage_error at the first
 * problem found. Each word is looked up in the cli tables, which also give each number option its
 * range. number_in, until_percent and all_copies turn the values into numbers. The rules between
 * options are checked only after every word is read, so their order on the command line does not
 * matter. batch_digits goes through set_up, which writes the radix into mp::common, and then
 * through sizes_of.
 */
#include "driver/options.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "cli/options.hpp"
#include "driver/run.hpp"
#include "runtime/os.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"

namespace driver {

namespace {

// Every problem ends here with one message that names the program and points to --help; the
// problem text goes through runtime::displayable first.
[[noreturn]] void usage_error(const std::string& problem) {
  runtime::exit_with_error("pibench: " + runtime::displayable(problem) + " (see pibench --help)");
}

// A whole number in the option's range, all of the word, in decimal digits;
// `also` names a word the option takes besides.
int number_in(const cli::Option& o, const std::string& word, const char* also = nullptr) {
  const std::string option(o.name);
  const int low = o.low, high = o.high;
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  // from_chars alone would take a leading minus, so the word must also be digits only: "-3", "+3",
  // " 3" and the empty word are refused, while "007" gives 7; a number too big for int makes
  // from_chars report an error.
  const bool digits_only = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
  if (!digits_only || error != std::errc() || stop != end || value < low || value > high) {
    std::string needs = option + " needs ";
    // With `also`, as for --copies, the message offers that word before the number range.
    if (also != nullptr) needs.append("'").append(also).append("' or ");
    usage_error(needs + "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                word + "'");
  }
  return value;
}

// A copy for each logical processor this process may run on, as many as
// --copies takes.
int all_copies() {
  // The count of usable processors, cut down to the highest value that the --copies entry of the
  // run table allows.
  return std::min(static_cast<int>(runtime::os::usable_cpus().size()), cli::find("--copies", cli::kRun)->high);
}

}  // namespace

// A percentage above 0 and at most 50, "2%" or "2" or "0.5".
double until_percent(const std::string& word) {
  // Only one trailing '%' is stripped, so "2%%" keeps a '%' and is refused. The character check
  // refuses signs, exponents, "inf" and "nan". "0" fails the lower bound; "50" is accepted and
  // "50.5" is not.
  const std::string number = word.ends_with('%') ? word.substr(0, word.size() - 1) : word;
  double value = 0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value, std::chars_format::fixed);
  const bool plain = !number.empty() && number.find_first_not_of("0123456789.") == std::string::npos;
  if (!plain || error != std::errc() || stop != end || !(value > 0 && value <= 50)) {
    usage_error("--until needs a percentage above 0 and at most 50, such as 2% or 0.5, not '" + word + "'");
  }
  return value;
}

BenchmarkOptions parse_benchmark_options(const std::vector<std::string>& arguments) {
  BenchmarkOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // A mode word among the run options gets its own message rather than "unknown option".
    if (option == "--report" || option == "--version" || option == "--help") {
      usage_error(option + " does not go with the run options: give it first");
    }
    if (option == "--") {
      // Anything after "--" is refused, so "--" can only end the list.
      if (i + 1 < arguments.size()) usage_error("unexpected argument '" + arguments[i + 1] + "'");
      break;
    }
    const cli::Option* const known = cli::find(option, cli::kRunModes);
    if (known == nullptr && cli::find(option, cli::kReport) != nullptr) usage_error(option + " goes with --report");
    if (known == nullptr) {
      usage_error(option.starts_with("-") ? "unknown option '" + option + "'" : "unexpected argument '" + option + "'");
    }
    if (option == "--all-runs") {
      if (options.all_runs) usage_error("--all-runs is given twice");
      options.all_runs = true;
      continue;
    }
    if (i + 1 == arguments.size()) {
      usage_error(option == "--log" || option == "--against" ? option + " needs a file name"
                  : option == "--label"                      ? "--label needs KEY=VALUE"
                  : option == "--reference"                  ? "--reference needs a machine's name"
                  : option == "--until"                      ? "--until needs a percentage"
                  : option == "--copies"                     ? "--copies needs 'all' or a number"
                                                             : option + " needs a number");
    }
    // The value is consumed by advancing i, so the loop never looks at it again; a value that
    // looks like an option, as in "--log --runs", is still taken as the value.
    const std::string& value = arguments[++i];
    // The value is parsed before `once` runs, so a malformed second value is reported for its
    // form, not as given twice.
    const auto once = [&](auto& slot, auto parsed) {
      if (slot) usage_error(option + " is given twice");
      slot = parsed;
    };
    // Only --label may repeat. add_label reports the problem, and the message shows a long value
    // cut to its first 40 characters followed by "...".
    if (option == "--label") {
      if (const std::optional<std::string> problem = runlog::add_label(options.labels, value)) {
        const std::string shown = value.size() > 40 ? value.substr(0, 40) + "..." : value;
        usage_error("--label '" + shown + "': " + *problem);
      }
    }
    if (option == "--log") once(options.log, value);
    if (option == "--digits") once(options.digits, number_in(*known, value));
    if (option == "--runs") once(options.runs, number_in(*known, value));
    if (option == "--warmup") once(options.warmup, number_in(*known, value));
    if (option == "--batches") once(options.batches, number_in(*known, value));
    if (option == "--pause") once(options.pause, number_in(*known, value));
    if (option == "--until") once(options.until, until_percent(value));
    if (option == "--against") once(options.against, value);
    if (option == "--reference") once(options.reference, value);
    // "all" becomes a count here, so later code sees only a number.
    if (option == "--copies") once(options.copies, value == "all" ? all_copies() : number_in(*known, value, "all"));
  }
  if (options.pause && !options.batches && !options.until) {
    usage_error("--pause is the wait between batches: give --batches too");
  }
  if (!options.labels.empty() && !options.log) usage_error("--label is kept in the run log: give --log too");
  if (options.until && !options.log) usage_error("--until reads the level from the run log: give --log too");
  if (options.against && !options.until) usage_error("--against is what --until decides against: give --until too");
  if (options.all_runs && !options.until) usage_error("--all-runs counts disturbed runs for --until: give --until too");
  if (options.reference && !options.against) {
    usage_error("--reference names the machine of --against's file: give --against too");
  }
  return options;
}

// The requested count rounded up to whole elements: at 4 digits per element, 10 digits give 3
// elements and 12 digits.
int batch_digits(const BenchmarkOptions& options) {
  return sizes_of(options.digits.value_or(kDefaultDigits), set_up()).accepted_digits;
}

}  // namespace driver
