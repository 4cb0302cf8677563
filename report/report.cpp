/*
 * Runs the --report mode: it parses its arguments, reads every named run log whole, checks any
 * reference machine against what was read, summarises the runs and writes the report in the chosen
 * format through a buffer on standard output. Nothing is printed until every file has been read,
 * and the buffer is flushed before the exit status is settled. With --fail-on-change, each
 * machine's history is then searched for changes since the given time, and any that is found makes
 * the process exit with status 3.
 */
#include "report/report.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <regex>
#include <set>

#include "cli/options.hpp"
#include "report/formats/formats.hpp"
#include "report/history/alerts.hpp"
#include "report/registry.hpp"
#include "report/verdict/summary.hpp"
#include "runlog/machine_names.hpp"
#include "runlog/read.hpp"
#include "runlog/runs.hpp"
#include "runtime/os.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"
#include "runtime/unit.hpp"

namespace report {

namespace {

[[noreturn]] void usage_error(const std::string& problem) {
  runtime::exit_with_error("pibench: " + problem + " (see pibench --help)");
}

// Standard output in large pieces; a piece that cannot be written (a full
// disk, a closed pipe, a file-size limit, standard output closed) ends the
// report with status 1.
class Output {
 public:
  // Pieces collect until 65536 bytes are waiting; anything less stays buffered until flush is
  // called.
  void operator()(std::string_view piece) {
    buffer_ += piece;
    if (buffer_.size() >= kPiece) flush();
  }
  void flush() {
    // A closed standard output counts as a failed write; either failure ends the process with
    // status 1, so no error is ever returned to the caller.
    if (runtime::os::output_was_closed() || !runtime::console_write(buffer_)) {
      runtime::error_write("pibench: cannot write the report to standard output\n");
      runtime::exit_with_status(1);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::string buffer_;
};

struct Arguments {
  const FormatEntry* format = format_named("text");
  std::optional<std::string> reference;
  GroupBy group_by;
  bool all_runs = false;
  bool machines = false;
  bool wide = false;
  std::optional<double> fail_on_change;  // seconds since 1970 in UTC
  std::vector<std::string> files;
};

// "2026-12-10", "2026-12-10T14:02", "2026-12-10T14:02:05", with "Z" or an
// offset "+01:00" after a time: UTC when none is given. Digits exactly where
// the form has them, nothing else.
std::optional<double> since_seconds(const std::string& text) {
  // Compiled once, on first use. Group 7 is the whole zone, 8 its sign, and 9 and 10 its hours and
  // minutes.
  static const std::regex kForm(
      R"((\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2}))?(Z|([+-])(\d{2}):(\d{2}))?)?)");
  std::smatch m;
  if (!std::regex_match(text, m, kForm)) return std::nullopt;
  // An unmatched group reads as 0, so a bare date means midnight and a time without a zone has no
  // offset.
  const auto number = [&](std::size_t group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
  const int hour = number(4), minute = number(5), second = number(6), offset_hours = number(9),
            offset_minutes = number(10);
  const std::chrono::year_month_day date{std::chrono::year(number(1)),
                                         std::chrono::month(static_cast<unsigned>(number(2))),
                                         std::chrono::day(static_cast<unsigned>(number(3)))};
  // date.ok rejects a month past 12 or a day past the month's end; a second of 60 is let through
  // for a leap second.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60 || offset_hours > 23 || offset_minutes > 59)
    return std::nullopt;
  // The offset is subtracted to reach UTC: T14:02+01:00 gives 14 × 3600 + 120 − 3600 seconds into
  // the day, which is 13:02 UTC.
  const double offset = (m[8] == "-" ? -1 : 1) * (offset_hours * 3600.0 + offset_minutes * 60.0);
  return static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400 + hour * 3600.0 +
         minute * 60.0 + second - offset;
}

Arguments parse(const std::vector<std::string>& arguments) {
  Arguments parsed;
  std::set<std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Everything after -- is a file, even a name that starts with --.
    if (a == "--") {
      parsed.files.insert(parsed.files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      break;
    }
    const cli::Option* const option = cli::find(a, cli::kReport);
    const bool known = option != nullptr;
    if (a == "--report") usage_error("--report is given twice");
    // A single "-" does not start with "--", so it falls through to the files.
    if (a.starts_with("--") && !known) usage_error("unknown option '" + runtime::displayable(a) + "' for --report");
    // Each option once, as the run options take them.
    if (known && !given.insert(a).second) usage_error(a + " is given twice");
    if (known && option->takes_value) {
      if (i + 1 == arguments.size()) usage_error(a + " needs a value");
      const std::string& value = arguments[++i];
      if (a == "--fail-on-change") {
        parsed.fail_on_change = since_seconds(value);
        if (!parsed.fail_on_change) {
          usage_error("--fail-on-change needs a date or time as 2026-12-10 or 2026-12-10T14:02, not '" +
                      runtime::displayable(value) + "'");
        }
      } else if (a == "--reference") {
        parsed.reference = value;
      } else if (a == "--group-by") {
        const std::optional<GroupBy> by = group_by_named(value);
        if (!by) {
          usage_error("--group-by needs " + group_by_words() + ", not '" + runtime::displayable(value) + "'");
        }
        parsed.group_by = *by;
      } else if (const FormatEntry* f = format_named(value); f != nullptr && f->listed) {
        parsed.format = f;
      } else {
        usage_error("unknown format '" + runtime::displayable(value) + "': " + format_names(", ", " or "));
      }
    } else if (a == "--all-runs") {
      parsed.all_runs = true;
    } else if (a == "--wide") {
      parsed.wide = true;
    } else if (a == "--machines") {
      parsed.machines = true;
    } else {
      parsed.files.push_back(a);
    }
  }
  if (parsed.files.empty()) parsed.files.emplace_back("Tarnoval.Dat");
  // This is checked after the loop, so --wide and --format may come in either order; --wide with
  // any format other than text is an error.
  if (parsed.wide) {
    if (parsed.format->name != "text") usage_error("--wide is for the text table");
    parsed.format = format_named("wide");
  }
  return parsed;
}

// Every file read whole before anything is printed, a pipe as a file and
// "-" as standard input; a file that cannot be read is an error, and one
// file named twice (by any name) counts once.
Runs read_all(const std::vector<std::string>& files, bool all_runs) {
  Runs runs(all_runs);
  std::vector<runtime::os::FileId> seen;
  for (const std::string& name : files) {
    runtime::FileUnit file;
    if (!file.open_stream_for_reading(name.c_str())) usage_error("cannot read '" + runtime::displayable(name) + "'");
    // Files are compared by identity rather than by name, so a file reached by two paths is read
    // once; the null device is exempt from this.
    if (const std::optional<runtime::os::FileId> id = file.id(); id && !id->null_device) {
      if (std::find(seen.begin(), seen.end(), *id) != seen.end()) continue;
      seen.push_back(*id);
    }
    // The file's position in the argument list, found from the element's address, is passed to
    // read_runs.
    if (!read_runs(file, runs, static_cast<int>(&name - files.data()))) {
      usage_error("cannot read '" + runtime::displayable(name) + "'" +
                  (runs.endless ? std::string(": ") + kEndlessWords : std::string()));
    }
  }
  return runs;
}

}  // namespace

void run_report(const std::vector<std::string>& arguments) {
  const Arguments a = parse(arguments);
  Runs runs = read_all(a.files, a.all_runs);
  // The reference is checked before summarising so that the error can say why it fails: the
  // machine is named but every run of it was disturbed, or it is absent, in which case the
  // machines that could serve are listed.
  if (a.reference) {
    // Only a machine with figures left can be the reference.
    const std::string wanted = runtime::displayable(*a.reference);
    const auto has_figures = [](const Row& row) { return !row.figures.batches.empty(); };
    const auto named = [&](const Row& row) { return row.key.machine == wanted; };
    if (std::none_of(runs.rows().begin(), runs.rows().end(),
                     [&](const Row& row) { return named(row) && has_figures(row); })) {
      if (std::any_of(runs.rows().begin(), runs.rows().end(), named)) {
        usage_error("'" + wanted + "' cannot be the reference: every run of it was disturbed (--all-runs keeps them)");
      }
      std::set<std::string> names;
      for (const auto& row : runs.rows()) {
        if (has_figures(row)) names.insert(row.key.machine);
      }
      const std::string list = machine_names_list(names);
      // This is used only when no machine has figures: either the files hold no rows at all, or
      // every row's runs were disturbed.
      const char* none = runs.rows().empty() ? ": the files hold no runs"
                                             : ": every run in the files was disturbed (--all-runs keeps them)";
      usage_error("no machine named '" + wanted + "'" +
                  (list.empty() ? std::string(none) : "; the machines are " + list));
    }
  }
  // These counts are read before runs is moved into summarise.
  const std::int64_t skipped = runs.skipped_lines;
  const bool log_lines = runs.log_lines;
  const std::int64_t long_lines = runs.long_lines;
  const std::int64_t misdated = runs.misdated_lines;
  std::optional<Report> report = summarise(std::move(runs), a.reference, a.group_by);
  if (report) {
    report->every_row = a.machines;
    report->misdated_lines = misdated;
  }
  Output output;
  if (!report) usage_error("no machine named '" + runtime::displayable(*a.reference) + "'");
  // Only the text and wide tables get the one-line "nothing to compare" message; the other formats
  // write their own form of an empty report.
  if (report->machines.empty() && (a.format->name == "text" || a.format->name == "wide")) {
    output((log_lines ? "No runs in " : "No record lines in ") +
           runtime::displayable(a.files.size() == 1 ? a.files.front() : std::string("these files")) +
           ": nothing to compare (" + skipped_text(skipped) + long_lines_text(long_lines) + ").\n");
  } else {
    a.format->write(*report, runtime::console_columns(kTextColumns), [&](std::string_view piece) { output(piece); });
  }
  // The flush comes here so that the whole report is out, or the process has already ended with
  // status 1, before any alert settles the status.
  output.flush();
  // Status 3 for a change (or a lasting disturbance) that the report over
  // the batches started before the time asked did not show: a daily look
  // alerts once for each, on the first morning whose data shows it. One
  // that no start dates counts as new, and is told.
  if (a.fail_on_change) {
    bool alert = false;
    for (const MachineRow& m : report->machines) {
      if (!m.history) continue;
      const Alerts found = alerts_since(*m.history, *a.fail_on_change);
      // The loop does not stop at the first alert, so every machine's undated change is noted
      // before the exit.
      alert = alert || found.disturbance || !found.changes.empty();
      if (found.undated) {
        runtime::error_write("pibench: " + m.machine +
                             " has a change that no batch's start dates (record lines tell none; a start that "
                             "contradicts its log's order is not used): taken as new\n");
      }
    }
    // Status 3 comes only after the report has been written in full.
    if (alert) runtime::exit_with_status(3);
  }
  runtime::stop();
}

}  // namespace report
