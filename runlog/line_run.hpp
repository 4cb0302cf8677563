#pragma once
// A line of a record file or a run log as a run. A plain log line (no
// escape, ASCII only) is read from the texts of the values the report
// uses, none of them built; any other is parsed whole, and both readings
// give the same run. The facts of a machine's lines are kept once and
// found again by their text.
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runlog/run.hpp"
#include "runtime/unit.hpp"

namespace report {

// A record line as a run: its machine, its figure when finite and positive.
std::optional<Run> record_run(const runtime::FileUnit::Line& line);

// A run log's line as a run: a JSON object with the keys of a log line, a
// correct result, digits within 4..64000 and a finite positive precise
// figure. The machine is its identifier, or its processor when it recorded
// no figure.
std::optional<Run> log_run(std::string_view line);

// A line's facts, and its processor as it names the machine of a line
// without an identifier.
struct LineFacts {
  std::shared_ptr<const MachineFacts> facts;
  std::optional<std::string> cpu;
};
// The texts of a plain line's facts: its version, system, labels and build.
using FactTexts = std::array<std::string_view, 4>;

// The facts the threads of one file have made, so that the runs of a
// machine share one MachineFacts whichever thread read them: a row then
// finds its facts unchanged by their address, not by comparing their
// texts. Asked only for facts a thread has not seen.
class SharedFacts {
 public:
  LineFacts of(const std::string& key, const FactTexts& texts);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, LineFacts> made_;
};

// The facts of one thread's lines, found again by their text.
class KnownFacts {
 public:
  explicit KnownFacts(SharedFacts* shared = nullptr) : shared_(shared) {}
  const LineFacts& of(const FactTexts& texts);

 private:
  SharedFacts* shared_;
  std::string key_;
  std::unordered_map<std::string, LineFacts> seen_;
  LineFacts alone_;  // the last line's facts that were not kept
};

// A line that is a JSON object as a run, `log_line` set where it is a run
// log's: a plain line read from its values' texts where they decide, any
// other parsed.
std::optional<Run> object_run(std::string_view text, KnownFacts& known, bool& log_line);

}  // namespace report
