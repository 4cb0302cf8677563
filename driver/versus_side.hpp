#pragma once
// One side of `pibench --versus`: a program run as a child in a directory
// of its own, which holds its record file (named for the side), its result
// files, its console and its log, so that nothing of the user's is touched.
#include <optional>
#include <string>
#include <vector>

#include "runtime/os.hpp"

namespace driver {

// What a side's run gave: its log line and figure, or why it gave none.
struct SideRun {
  std::optional<double> figure;  // the precise figure of a correct run
  std::string line;              // its log line, as it wrote it
  std::string failure;           // "crashed (signal 11)"; empty when it gave a figure
  double seconds = 0;            // from its start to its end, as this process saw it
  // What disturbed the run, as its own line tells: each reason's words
  // ("cpu share 0.70") and the name of its kind ("cpu share"); empty for a
  // clean run.
  std::vector<std::string> disturbed, disturbed_kinds;
};

class Side {
 public:
  // `name` is "A" or "B"; `identifier` goes in its record file.
  Side(std::string name, std::vector<std::string> words, const std::string& identifier);
  ~Side();
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  // Empty when the side's directory could not be made.
  bool ready() const { return !directory_.empty(); }
  const std::string& name() const { return name_; }

  // Starts a run of `digits` with `extra` words after the side's own (its
  // --digits and --log by default), on `cpu` when given; false with
  // `failure` set when it cannot be started.
  bool start(int digits, std::optional<int> cpu, const std::vector<std::string>& extra = {});
  bool running() const { return child_.has_value(); }
  double started() const { return started_; }
  // Waits up to `seconds` for the run; true once it has ended, `run` then
  // holds what it gave. False at once when an interrupt waits (see
  // runtime::os::interrupt_pending).
  bool wait(double seconds);
  // Ends a run that hangs, with `reason`.
  void abandon(const std::string& reason);
  // What the last run gave, and its console.
  const SideRun& run() const { return run_; }
  std::string console() const;

 private:
  void read_result(const runtime::os::ChildEnd& end);

  std::string name_;
  std::vector<std::string> words_;
  std::string directory_;
  std::optional<runtime::os::ChildId> child_;
  int digits_ = 0;
  double started_ = 0;
  SideRun run_;
};

}  // namespace driver
