#pragma once
// pibench --versus COMMAND: its options. COMMAND that names an existing
// file is that program, blanks and all; any other is split into words at
// blanks, with no shell and no quoting. Beside it --design duet|alternate,
// --until P (percent), and of the run options --digits, --runs (the pairs
// counted), --batches (their cap with --until), --warmup (pairs), --log and
// --all-runs (pairs with a side disturbed count too).
#include <optional>
#include <string>
#include <vector>

namespace driver {

constexpr int kPairsUntilDecided = 100;  // the cap of --until without --batches

enum class Design : unsigned char { kDuet, kAlternate };

struct VersusOptions {
  std::string command;  // as given
  std::vector<std::string> words;
  std::optional<Design> design;  // duet where two processors are usable
  std::optional<double> until;   // a fraction: 0.01 for --until 1
  int digits = 32000;
  int pairs = 20;
  int warmup = 1;
  std::optional<std::string> log;
  bool all_runs = false;  // a pair with a side disturbed counts too
};

// Whether the command line asks for --versus.
bool asks_versus(const std::vector<std::string>& arguments);

// Says what is wrong on standard error and ends with status 2, as the run
// options do.
VersusOptions parse_versus_options(const std::vector<std::string>& arguments);

const char* design_name(Design design);

}  // namespace driver
