/*
 * Turns the raw arguments into the parsers' form and dispatches on the first word: no argument
 * runs the plain benchmark; otherwise --report, --version, --help, a comparison, a batch and a
 * single run are tried in that order, and the first that applies ends the process.
 */
#include "driver/command_line.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "cli/options.hpp"
#include "driver/about.hpp"
#include "driver/batch.hpp"
#include "driver/benchmark.hpp"
#include "driver/options.hpp"
#include "driver/run_log.hpp"
#include "driver/until.hpp"
#include "driver/versus.hpp"
#include "driver/versus_options.hpp"
#include "report/report.hpp"
#include "runtime/list_input.hpp"
#include "runtime/stop.hpp"

namespace driver {

std::vector<std::string> gnu_arguments(const std::vector<std::string>& given) {
  std::vector<std::string> args;
  // The options of the mode the first argument names, and those that stand first.
  const unsigned modes =
      cli::kCommand | (!given.empty() && given.front() == "--report" ? unsigned{cli::kReport} : cli::kRunModes);
  const auto option = [&](std::string_view name) { return cli::find(name, modes); };
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& word = given[i];
    const std::size_t equals = word.find('=');
    const cli::Option* const o = word.starts_with("--") && equals != std::string::npos
                                     ? option(std::string_view(word).substr(0, equals))
                                     : nullptr;
    if (word == "--") {
      // The "--" itself is kept with everything after it, and nothing past it is looked at.
      args.insert(args.end(), given.begin() + static_cast<std::ptrdiff_t>(i), given.end());
      break;
    }
    if (o != nullptr && !o->takes_value) {
      runtime::exit_with_error("pibench: " + std::string(o->name) + " takes no value (see pibench --help)");
    }
    if (o != nullptr) {
      args.emplace_back(o->name);
      args.push_back(word.substr(equals + 1));
      continue;
    }
    args.push_back(word == "-h" ? "--help" : word == "-V" ? "--version" : word);
    // The value of an option given apart is taken as it stands.
    const cli::Option* const apart = option(word);
    // The value is pushed as it stands and skipped over, so a value such as -h is not turned into
    // --help; an option that takes a value but comes last is passed on alone.
    if (apart != nullptr && apart->takes_value && i + 1 < given.size()) args.push_back(given[++i]);
  }
  return args;
}

void run_command_line(const std::vector<std::string>& given, PiFault fault) {
  const std::vector<std::string> args = gnu_arguments(given);
  // An empty command line runs the benchmark as it always was, with no log.
  if (args.empty()) run_benchmark(nullptr, fault);
  const std::string& option = args.front();
  if (option == "--report") report::run_report({args.begin() + 1, args.end()});
  // Extra words after --version or --help are refused before either prints anything.
  if (args.size() > 1 && (option == "--version" || option == "--help")) {
    runtime::exit_with_error("pibench: " + option + " takes no argument (see pibench --help)");
  }
  if (option == "--version") show_version();
  if (option == "--help") show_help();
  if (asks_versus(args)) run_versus(args);
  const BenchmarkOptions options = parse_benchmark_options(args);
  // --against's file is read before the log is opened: its errors leave nothing behind.
  std::optional<Until> until;
  if (options.until) until.emplace(options);
  std::optional<RunLog> log;
  if (options.log) log.emplace(options.log->c_str(), options.labels);
  RunLog* const to_log = log ? &*log : nullptr;
  if (options.batch()) run_batch(options, to_log, fault, until ? &*until : nullptr);
  if (options.digits) {
    // With --digits the benchmark's question for a digit count is answered from this string, the
    // newline ending the answer as if typed.
    runtime::StringSource answer(std::to_string(*options.digits) + "\n");
    run_benchmark(to_log, fault, &answer);
  }
  run_benchmark(to_log, fault);
}

}  // namespace driver
