/*
 * Runs one side of a versus comparison as a child process in a private directory, and turns the
 * last line of its log into a SideRun. The constructor makes the directory and writes the
 * identifier file. `start` empties the log, builds the command and launches the child. `wait` then
 * polls the child in short slices so an interrupt is noticed, and hands the ended child to
 * `read_result`. `abandon` kills a hanging child instead. The destructor kills any child still
 * running and removes the directory.
 */
#include "driver/versus_side.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "runlog/log_keys.hpp"

namespace driver {

namespace {

namespace os = runtime::os;
namespace key = runtime::log_key;
using Json = nlohmann::ordered_json;

constexpr const char* kLogName = "side.log";
constexpr const char* kConsoleName = "console.txt";

// Reads in 4096-byte chunks until `read_file` returns zero or less; a file that cannot be opened
// reads as an empty string, the same as an empty file.
std::string whole_file(const std::string& name) {
  std::string text;
  const os::File file = os::open_file_for_reading(name.c_str());
  if (file == os::kNoFile) return text;
  char buffer[4096];
  for (long n = 0; (n = os::read_file(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  os::close_file(file);
  return text;
}

// Truncates after opening so that an older, longer content leaves no tail past the new text; a
// file that cannot be opened is skipped without a word.
void write_new_file(const std::string& name, const std::string& text) {
  const os::File file = os::open_file_for_writing(name.c_str());
  if (file == os::kNoFile) return;
  os::truncate(file, 0);
  os::write_file(file, text);
  os::close_file(file);
}

// The last line, ignoring trailing newlines only: for "a\nbc\n\n", end is 3 (the 'c') and start 1,
// so substr(2, 2) gives "bc"; text of nothing but newlines gives "".
std::string last_line(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

Side::Side(std::string name, std::vector<std::string> words, const std::string& identifier)
    : name_(std::move(name)), words_(std::move(words)), directory_(os::make_private_directory()) {
  // The record file is written only when the directory was made; `ready()` tells callers
  // otherwise.
  if (!directory_.empty()) write_new_file(directory_ + "/Tarnoval.Dat", identifier + "\n");
}

Side::~Side() {
  if (child_) os::kill_child(*child_);
  if (!directory_.empty()) os::remove_directory(directory_);
}

bool Side::start(int digits, std::optional<int> cpu, const std::vector<std::string>& extra) {
  digits_ = digits;
  // Cleared first so that a figure or failure from an earlier run never carries over.
  run_ = SideRun{};
  // Emptied so that `last_line` cannot read the line an earlier run left.
  write_new_file(directory_ + "/" + kLogName, "");
  os::ChildCommand command{words_, directory_, directory_ + "/" + kConsoleName, cpu};
  // `extra` replaces the default --digits and --log words rather than adding to them.
  if (extra.empty()) {
    command.words.insert(command.words.end(), {"--digits", std::to_string(digits), "--log", kLogName});
  } else {
    command.words.insert(command.words.end(), extra.begin(), extra.end());
  }
  // Taken before the launch, so a run's seconds include its start-up.
  started_ = os::monotonic_seconds();
  const os::Started started = os::start_child(command);
  child_ = started.child;
  if (!child_) run_.failure = "cannot be run: " + started.error;
  return child_.has_value();
}

bool Side::wait(double seconds) {
  if (!child_) return true;
  constexpr double kLook = 0.05;  // seconds between looks for an interrupt
  std::optional<os::ChildEnd> end;
  // Each look waits at most kLook: for 0.12 s it waits 0.05, 0.05, then 0.02 and stops; a zero or
  // negative wait clamps to one look of 0; a pending interrupt skips the looks.
  for (double left = seconds; !end && !os::interrupt_pending(); left -= kLook) {
    end = os::wait_child(*child_, std::clamp(left, 0.0, kLook));
    if (left <= kLook) break;
  }
  // The child is kept, so the caller may wait again or abandon it.
  if (!end) return false;
  child_.reset();
  run_.seconds = os::monotonic_seconds() - started_;
  read_result(*end);
  return true;
}

void Side::abandon(const std::string& reason) {
  if (!child_) return;
  os::kill_child(*child_);
  child_.reset();
  run_.seconds = os::monotonic_seconds() - started_;
  run_.failure = reason;
}

std::string Side::console() const { return whole_file(directory_ + "/" + kConsoleName); }

void Side::read_result(const os::ChildEnd& end) {
  // A child that did not exit was ended by a signal, whose number `status` holds.
  if (!end.exited) {
    run_.failure = "crashed (signal " + std::to_string(end.status) + ")";
    return;
  }
  run_.line = last_line(whole_file(directory_ + "/" + kLogName));
  // Parsed without exceptions: text that is not JSON gives a discarded value.
  const Json line = Json::parse(run_.line, nullptr, false);
  if (line.is_discarded() || !line.is_object()) {
    // With no readable line, a clean exit means the program logged nothing, and any other exit is
    // reported by its status.
    run_.failure = end.status == 0 ? "logged no run" : "ended with status " + std::to_string(end.status);
    return;
  }
  // Checked in this order, so only the first failing check is named, and the figure is set only
  // when every check passes.
  const Json& stop = line.value(key::kStop, Json());
  const Json& figure = line.value(key::kPreciseFigure, Json());
  if (!stop.is_null()) {
    run_.failure = "stopped (STOP " + stop.dump() + ")";
  } else if (line.value(key::kResult, Json()) != key::kCorrect) {
    run_.failure = "gave a wrong result";
  } else if (line.value(key::kDigits, Json()) != digits_) {
    run_.failure = "computed " + line.value(key::kDigits, Json()).dump() + " digits, not " + std::to_string(digits_);
  } else if (!figure.is_number() || !(figure.get<double>() > 0)) {
    run_.failure = "logged no precise figure";
  } else if (end.status != 0) {
    run_.failure = "ended with status " + std::to_string(end.status);
  } else {
    run_.figure = figure.get<double>();
  }
  // Read even for a failed run. Kinds pair with reasons by index; a missing or non-string kind
  // becomes "other", a known key becomes its name, and an unknown key stays as written.
  const Json& disturbed = line.value(key::kDisturbed, Json());
  const Json& kinds = line.value(key::kDisturbedKinds, Json());
  for (std::size_t i = 0; disturbed.is_array() && i < disturbed.size(); ++i) {
    run_.disturbed.push_back(disturbed[i].is_string() ? disturbed[i].get<std::string>() : "disturbed");
    std::string kind = kinds.is_array() && i < kinds.size() && kinds[i].is_string() ? kinds[i].get<std::string>() : "";
    for (const auto& known : key::kDisturbanceKinds) {
      if (kind == known.key) kind = known.name;
    }
    run_.disturbed_kinds.push_back(kind.empty() ? "other" : kind);
  }
}

}  // namespace driver
