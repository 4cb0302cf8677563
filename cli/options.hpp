#pragma once
// Every option of pibench's command line, declared once: its name, whether
// a value follows it, the range of a whole number, and the modes that take
// it. The parsers, each mode's refusals and the test that holds --help, the
// manual and the reference to the options all read this table.
#include <string_view>

namespace cli {

enum Mode : unsigned {
  kCommand = 1U << 0,  // stands first and alone: --report, --version, --help
  kRun = 1U << 1,      // a plain run, a batch
  kUntil = 1U << 2,    // --until
  kVersus = 1U << 3,   // --versus
  kReport = 1U << 4,   // after --report
};
constexpr unsigned kRunModes = kRun | kUntil | kVersus;  // what a run's parser knows

struct Option {
  std::string_view name;
  bool takes_value;  // "--runs 5" or "--runs=5"; else alone ("--wide")
  unsigned modes;
  int low = 0, high = 0;  // a whole number's range; both 0 for any other value
};

inline constexpr Option kOptions[] = {
    {"--report", false, kCommand},
    {"--version", false, kCommand},
    {"--help", false, kCommand},
    {"--digits", true, kRun | kUntil | kVersus, 4, 64000},
    {"--runs", true, kRun | kUntil | kVersus, 1, 1000},
    {"--warmup", true, kRun | kUntil | kVersus, 0, 100},
    {"--copies", true, kRun | kUntil, 1, 1024},
    {"--batches", true, kRun | kUntil | kVersus, 1, 100},
    {"--pause", true, kRun | kUntil, 0, 86400},
    {"--log", true, kRun | kUntil | kVersus},
    {"--label", true, kRun | kUntil},
    {"--until", true, kUntil | kVersus},
    {"--against", true, kUntil},
    {"--reference", true, kUntil | kReport},
    {"--all-runs", false, kUntil | kVersus | kReport},
    {"--versus", true, kVersus},
    {"--design", true, kVersus},
    {"--format", true, kReport},
    {"--group-by", true, kReport},
    {"--machines", false, kReport},
    {"--wide", false, kReport},
    {"--fail-on-change", true, kReport},
};

// The option of that name that one of `modes` takes; nullptr for none.
constexpr const Option* find(std::string_view name, unsigned modes) {
  for (const Option& o : kOptions) {
    if (o.name == name && (o.modes & modes) != 0) return &o;
  }
  return nullptr;
}

}  // namespace cli
