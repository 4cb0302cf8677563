/*
 * Writes one JSON object per line to the run log for each run, and names the batches that the
 * lines belong to. The constructor opens the log and refuses a file that is also the record file,
 * PI.OUT or PI.Tst. batch_started clears the batch name, so run_ended draws a new one from the
 * next run's start and numbers the runs from 1. run_ended builds the line through log_line, which
 * gathers the build, the run's facts, its measurement and health, the system and the labels, with
 * JSON null for anything absent. It then writes the line through append_line under an exclusive
 * lock. logged_machine gives the name a line is filed under.
 */
#include "driver/run_log.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>

#include "driver/build_info.hpp"
#include "driver/measurement.hpp"
#include "driver/recording.hpp"
#include "runlog/log_keys.hpp"
#include "runtime/clock.hpp"
#include "runtime/format.hpp"
#include "runtime/os.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"
#include "runtime/unit.hpp"

namespace driver {

namespace {

using Json = nlohmann::ordered_json;
namespace key = runtime::log_key;

// A batch's name: when its first run began, and a random part, so that two
// started in the same second differ.
std::string batch_name(std::time_t first_start) {
  std::random_device random;
  char tail[16];
  // random() yields an unsigned int written as 8 hex digits, so 255 gives "-000000ff"; with the
  // dash and the terminator, the text fits the 16 bytes.
  std::snprintf(tail, sizeof tail, "-%08x", static_cast<unsigned>(random()));
  return runtime::local_time_iso8601(first_start) + tail;
}

template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

std::optional<double> micro(std::optional<double> seconds) {
  if (!seconds) return std::nullopt;
  // Rounds to whole microseconds: 1.2345678 s becomes 1.234568.
  return std::round(*seconds * 1e6) / 1e6;
}

// A single-precision figure as the record file shows it, 7 significant digits.
double as_recorded(float figure) { return std::stod(runtime::field_g(figure, 15, 7)); }

}  // namespace

RunLog::RunLog(const char* name, runlog::Labels labels) : name_(name), labels_(std::move(labels)) {
  // Checked before the log is opened, so that a refused log is not created,
  // and after, for a name that only then leads to the same file.
  const auto refuse_another_role = [&] {
    const std::optional<runtime::os::FileId> log = runtime::os::file_id_of(name);
    // The null device may share its identity with any of the three files, so it is let through.
    if (log && log->null_device) return;
    for (const char* other : {"Tarnoval.Dat", "PI.OUT", "PI.Tst"}) {
      if (runtime::same_file(name, other)) {
        runtime::exit_with_error("pibench: the run log '" + runtime::displayable(name) + "' is " + other +
                                 ": give the log a file of its own");
      }
    }
  };
  refuse_another_role();
  if (!file_.open_for_writing(name)) {
    runtime::exit_with_error("pibench: cannot open the run log '" + runtime::displayable(name) + "' for writing");
  }
  refuse_another_role();
}

void RunLog::batch_started() {
  // Clearing the name lets run_ended draw a new one at the next run.
  batch_.clear();
  run_ = 0;
}

std::string log_line(const MeasuredRun& run, const std::string& machine, const BatchPlace& place,
                     const runlog::Labels& labels) {
  const RunFacts& facts = run.facts;
  const Measurement& measured = run.measured;
  const runtime::os::SystemFacts system = runtime::os::system_facts();
  const RunHealth& health = measured.health;
  const bool recorded = !facts.identifier.empty();
  std::string identifier = recorded ? facts.identifier : machine;
  // The identifier is blank-padded. When it is all blanks, find_last_not_of gives npos, and npos +
  // 1 wraps to 0, which erases it all.
  identifier.erase(identifier.find_last_not_of(' ') + 1);
  // The identifier is null only for a run that recorded nothing and whose machine name is empty
  // after trimming.
  Json line = {
      {key::kVersion, build_info::kVersion},
      {key::kBuild,
       {{key::kCompiler, build_info::kCompiler},
        {key::kTarget, build_info::kTarget},
        {key::kType, build_info::kBuildType}}},
      {key::kStart, runtime::local_time_iso8601(facts.interval.start.calendar)},
      {key::kBatch, place.batch},
      {key::kRunIndex, place.run},
      {key::kIdentifier, recorded || !identifier.empty() ? Json(identifier) : Json(nullptr)},
      {key::kDigits, facts.sizes.accepted_digits},
      {key::kVectorLength, facts.sizes.vector_length},
      {key::kSeconds, static_cast<long long>(facts.duration)},
      {key::kFigure, recorded ? Json(as_recorded(facts.figure)) : Json(nullptr)},
      {key::kElapsed, measured.elapsed},
      {key::kPreciseFigure, or_null(measured.precise_figure)},
      {key::kCopies, facts.copies},
      {key::kThroughput, or_null(measured.throughput)},
  };
  // Lines of a single copy leave out the per-copy keys altogether rather than holding null.
  if (facts.copies > 1) line[key::kCopyElapsed] = measured.copy_elapsed;
  // A run stopped before its result was checked has none.
  const bool wrong = facts.checked && facts.wrong_from != 0;
  line[key::kResult] = !facts.checked ? Json(nullptr) : Json(wrong ? key::kWrong : key::kCorrect);
  line[key::kWrongFrom] = wrong ? Json(facts.wrong_from) : Json(nullptr);
  if (facts.copies > 1) line[key::kWrongCopy] = wrong ? Json(facts.wrong_copy) : Json(nullptr);
  // A stop of 0 is written as null.
  line[key::kStop] = run.stop == 0 ? Json(nullptr) : Json(run.stop);
  line[key::kCpuSeconds] = or_null(micro(health.cpu_seconds));
  line[key::kFrequencyMhz] = {{key::kAtStart, or_null(health.frequency_start)},
                              {key::kAtEnd, or_null(health.frequency_end)}};
  line[key::kLoadAverage] = or_null(health.load_average);
  line[key::kStealSeconds] = or_null(micro(health.steal_seconds));
  line[key::kSlices] = health.slices;
  // A nullopt health, where nothing was measured, gives null for both keys; an empty reason list,
  // for a clean run, gives two empty arrays.
  Json reasons = nullptr, kinds = nullptr;
  if (health.disturbed) {
    reasons = kinds = Json::array();
    for (const DisturbedReason& reason : *health.disturbed) {
      reasons.push_back(reason.words);
      kinds.push_back(reason.kind.key);
    }
  }
  line[key::kDisturbed] = std::move(reasons);
  line[key::kDisturbedKinds] = std::move(kinds);
  line[key::kSystem] = {{key::kCpu, or_null(system.cpu)},
                        {key::kLogicalCpus, or_null(system.logical_cpus)},
                        {key::kOs, or_null(system.os)},
                        {key::kKernel, or_null(system.kernel)},
                        {key::kGovernor, or_null(system.governor)}};
  if (!labels.empty()) {
    Json& object = line[key::kLabels] = Json::object();
    for (const auto& [k, value] : labels) object[k] = value;
  }
  // Compact output without ASCII escaping, with invalid UTF-8 replaced instead of throwing, so an
  // odd identifier or label still yields a line.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string logged_machine(const MeasuredRun& run) {
  // The same order run_ended uses for log_line: the run's own identifier, else the record file's
  // last identifier for a run with stop 0, else the machine in its facts. The processor's name is
  // used only when the chosen name is blank.
  std::string name = !run.facts.identifier.empty() ? run.facts.identifier
                     : run.stop == 0               ? record_file_identifier()
                                                   : run.facts.machine;
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.empty()) name = runtime::os::system_facts().cpu.value_or("");
  return name;
}

void RunLog::run_ended(const MeasuredRun& run) {
  // The batch is named from the first logged run's start, so a batch that logs nothing gets no
  // name.
  if (batch_.empty()) batch_ = batch_name(run.facts.interval.start.calendar);
  const bool unrecorded = run.stop == 0 && run.facts.identifier.empty();
  // run_ is advanced before the write, so a failure message still names this run's place.
  const std::string line =
      log_line(run, unrecorded ? record_file_identifier() : run.facts.machine, {batch_, ++run_}, labels_);
  if (append_line(line)) return;
  // The record file already holds the run: the user learns what it holds.
  if (!run.facts.identifier.empty()) {
    // The figure is formatted as the record file shows it, then trimmed of padding on both sides
    // for the message.
    std::string identifier = run.facts.identifier, figure = runtime::field_g(run.facts.figure, 15, 7);
    identifier.erase(identifier.find_last_not_of(' ') + 1);
    figure.erase(0, figure.find_first_not_of(' '));
    figure.erase(figure.find_last_not_of(' ') + 1);
    runtime::error_write("pibench: the record line of run " + std::to_string(run_) + " of batch " + batch_ + " (" +
                         runtime::displayable(identifier) + " " + figure +
                         ") was added to Tarnoval.Dat but not logged\n");
  }
  // Only a run with stop 0 is turned into exit status 1 here; a run with any other stop returns
  // from here.
  if (run.stop == 0) runtime::exit_with_status(1);
}

bool RunLog::append_line(const std::string& line) {
  // The exclusive lock keeps lines from processes that lock the same log from interleaving. The
  // InterruptsHeld scope covers only the append and ends before the lock is released.
  file_.lock_exclusive();
  bool written = false;
  {
    const runtime::InterruptsHeld held;
    written = file_.append_line_at_end(line);
  }
  file_.unlock();
  if (!written) runtime::error_write("pibench: cannot write the run log '" + runtime::displayable(name_) + "'\n");
  return written;
}

}  // namespace driver
