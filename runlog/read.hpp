#pragma once
// Record files and run logs read into runs: each line is a record line, a
// log line, or skipped and counted, whatever else the file holds.
#include <cstddef>

#include "runlog/line_run.hpp"
#include "runlog/runs.hpp"
#include "runtime/unit.hpp"

namespace report {

// The longest line read, far beyond any log's: a longer one is skipped
// and counted.
constexpr std::size_t kMaxLine = std::size_t{16} << 20;

// The bytes read without a line that is a run, after which a file is taken
// for one that never gives a run (/dev/zero, /dev/urandom) and read no
// further; said as kEndlessWords.
constexpr std::size_t kMaxUnread = std::size_t{256} << 20;
inline constexpr const char* kEndlessWords = "256 MiB without a line that is a run: not a run log or record file";

// Every line of an open file, the `source`th read, into `runs`; false on a
// read error, or with runs.endless set after kMaxUnread bytes without a run.
bool read_runs(runtime::FileUnit& file, Runs& runs, int source = 0);

}  // namespace report
