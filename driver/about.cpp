/*
 * Builds the text that pibench prints for --version and --help and writes it to the console.
 * show_version writes the build's identity, and help_text joins the usage and six topic sections,
 * the report's paragraph, an example command and the exit status, in a fixed order. Many figures
 * in the text come from constants and defaults elsewhere, so the help follows them when they
 * change. The ranges in the usage (4..64000, 1..1000, 0..100, 1..1024, 1..100, 0..86400) are
 * written literally, and they equal the ranges in cli::kOptions only as long as both are edited
 * together.
 */
#include "driver/about.hpp"

#include <string>

#include "driver/build_info.hpp"
#include "driver/disturbance.hpp"
#include "driver/options.hpp"
#include "driver/until.hpp"
#include "driver/versus.hpp"
#include "driver/versus_options.hpp"
#include "report/report.hpp"
#include "runlog/labels.hpp"
#include "runtime/stop.hpp"
#include "runtime/unit.hpp"
#include "stats/numbers.hpp"

namespace driver {

// Writes the whole version text in one console_write call and then calls runtime::stop, in the
// same way as show_help.
void show_version() {
  // Each field ends with a newline. When build_info::kOptimised is false, the build line carries a
  // warning instead of "optimised", because figures from such a build are not comparable.
  runtime::console_write(std::string("pibench ") + build_info::kVersion + "\ncompiler: " + build_info::kCompiler +
                         "\ntarget: " + build_info::kTarget + "\nbuild: " + build_info::kBuildType + ", " +
                         (build_info::kOptimised ? "optimised" : "NOT optimised: its figures are not comparable") +
                         "\n");
  runtime::stop();
}

namespace {

// A share of the thresholds as the help says it: "97%".
std::string percent(double share) { return report::printed("%.0f%%", share * 100); }

// Adjacent string literals are joined at compile time into one array. Each + therefore needs a
// std::string on one side, which std::to_string or report::usage_lines supplies. Putting a +
// between two bare literals would not compile.
std::string usage() {
  // A default-constructed VersusOptions is read only for its pairs, warmup and digits. This makes
  // the usage show the --versus defaults as that struct sets them rather than copies of them.
  const VersusOptions versus;
  // report::usage_lines() is spliced in between the --until and --versus usage lines, so the
  // report's own usage sits in the same block.
  return "Usage: pibench                 run the benchmark\n"
         "       pibench [--digits D] [--runs N] [--warmup W] [--copies C|all]\n"
         "               [--batches B] [--pause S] [--log FILE [--label KEY=VALUE]...]\n"
         "                               answer D (4..64000); a batch of N runs (1..1000) after\n"
         "                               W warm-up runs (0..100); C copies at once (1..1024);\n"
         "                               B batches (1..100) S seconds apart (0..86400);\n"
         "                               a precise record of each run\n"
         "       pibench --until P --log FILE [--against FILE [--reference NAME]] [--all-runs]\n"
         "               [--runs N] [--warmup W] [--batches B] [--pause S] [--digits D] [--copies C]\n"
         "                               batches until the level in the log is known within\n"
         "                               +/-P % (0 < P <= 50), or until it is decided faster,\n"
         "                               slower or the same as FILE's machine; B is the cap (" +
         std::to_string(kUntilBatches) + ")\n" + report::usage_lines() +
         "       pibench --versus COMMAND [--design duet|alternate] [--digits D] [--all-runs]\n"
         "               [--runs N | --until P [--batches B]] [--warmup W] [--log FILE]\n"
         "                               this pibench (A) against another (B) on this machine,\n"
         "                               N pairs (" +
         std::to_string(versus.pairs) + "; with --until P at most B, " + std::to_string(kPairsUntilDecided) +
         ") after W\n"
         "                               warm-up pairs (" +
         std::to_string(versus.warmup) + "), at D digits (" + std::to_string(versus.digits) +
         ")\n"
         "       pibench -V | --version | -h | --help\n"
         "An option's value may also follow it as --option=value; -- ends the options\n"
         "(after it, every argument of --report is a file).\n";
}

// Fixed text for a plain run: the three files it writes in the current directory and the figure
// formula 0.0006 x digits x digits / seconds.
std::string files() {
  return "A benchmark of computing power. It asks how many digits of pi to compute\n"
         "(4 to 64000, raised to a multiple of 4), computes them with Machin's formula\n"
         "and times the computation in whole seconds. In the current directory it writes\n"
         "  PI.OUT        arctan(1/5), arctan(1/239) and pi, 100 digits a line\n"
         "  PI.Tst        the size of the run, its start and end times and its duration\n"
         "and, when the computation took more than 1 second, appends to\n"
         "  Tarnoval.Dat  the first 50 characters of its last line (the computer's name)\n"
         "                and the figure 0.0006 x digits x digits / seconds (higher is faster).\n";
}

// The limit on --label is taken from runlog::kMaxLabels, so the stated maximum tracks the log
// writer's constant.
std::string run_log() {
  return "--log FILE appends one JSON object a run (JSON Lines): the build, the start, the\n"
         "batch and the run's place in it, the identifier and figure as recorded, the\n"
         "digits, the whole seconds, the elapsed time\n"
         "to the microsecond and the precise figure it gives, the result, the stop code,\n"
         "the processor time, frequency, load, steal time and the pace of eight slices of\n"
         "the run, the reasons it was disturbed, and the processor, system and governor;\n"
         "--label KEY=VALUE (" +
         std::to_string(runlog::kMaxLabels) +
         " at most) adds labels to every line, for --report to group\n"
         "machines by.\n";
}

// The disturbance thresholds come from kDisturbance. The three shares pass through percent(),
// which prints share * 100 with no decimals, so 0.97 appears as "97%". min_evenness is printed as
// a plain fraction with two decimals instead, because it is compared with the fastest slice's pace
// rather than given as a share.
std::string batches() {
  return "--runs N measures a machine in one command: N runs (of " + std::to_string(kDefaultDigits) +
         " digits unless\n"
         "--digits says), each writing its files, record line and log line as a plain run;\n"
         "a line a run and a summary. A run is disturbed when its processor time is below\n" +
         percent(kDisturbance.min_cpu_share) + " of its elapsed time, its frequency drops by more than " +
         percent(kDisturbance.max_frequency_drop) + ", the host's steal\ntime passes " +
         percent(kDisturbance.max_steal_share) + ", or a slice of a series runs below " +
         report::printed("%.2f", kDisturbance.min_evenness) +
         " of the fastest's pace.\n"
         "--batches B runs B such batches one after another, each with its warm-up runs,\n"
         "--pause S seconds apart, and compares their medians: runs within a batch share\n"
         "the host's pace of the moment, and only batches show how it drifts.\n"
         "--until P runs batches until the machine's level over its batches in the log\n"
         "since its last change is known within +/-P % at 95 %, by an interval that\n"
         "holds however often it is looked at; --against FILE until its ratio to FILE's\n"
         "machine (--reference NAME among several) is decided. A line a batch says what\n"
         "is known and how many more batches it may take; the last, why it stopped.\n"
         "--all-runs counts disturbed runs too.\n";
}

// The count of failed pairs in a row that ends a session with status 1 is read from
// kFailuresInARow. The rest of the --versus description is fixed text and has to be kept in step
// with the versus driver by hand.
std::string versus() {
  return "--versus COMMAND runs this pibench (side A) and COMMAND (side B, another pibench\n"
         "of any build, behind any prefix; an existing file's name is that program, blanks\n"
         "and all, else it is split into words at blanks, with no shell and no quoting)\n"
         "in pairs, each side with --digits D --log FILE added, in a temporary\n"
         "directory of its own: the current directory's files are not touched. COMMAND is\n"
         "checked first (it runs, its --version says pibench, it computes D digits right);\n"
         "else one line and status 2. --design duet (the default with two usable logical\n"
         "processors) runs both at once, each pinned to its own processor (not core\n"
         "siblings where the topology tells), swapped every pair; --design alternate runs\n"
         "them one at a time, A B B A ... Each pair gives log(B/A) of the precise figures;\n"
         "B/A is their geometric mean with a 95% interval that holds at every look. A line\n"
         "a pair and a summary; --until P stops when B is faster, slower or the same within\n"
         "+-P%, after --batches B pairs at most. A side that stops, crashes, computes\n"
         "wrongly or runs past twice its partner's time (or its own last) skips its pair;\n" +
         std::to_string(kFailuresInARow) +
         " such pairs in a row end with status 1. A pair with a side disturbed is left\n"
         "out (--all-runs counts it); when most are, the session stops, advising an idle\n"
         "machine or --design alternate. Each side runs in a process group of its own,\n"
         "ended with it and with pibench. --log gets both sides' lines of each\n"
         "whole pair, with a \"versus\" key (session, pair, side, design, command);\n"
         "--report gives the two rows (the record file's name plus \" [A]\" or \" [B]\")\n"
         "their paired verdict.\n";
}

// Fixed text. It gives the throughput formula for C copies, C x 0.0006 x digits x digits /
// seconds, and stop code 904 for a wrong result in any copy.
std::string copies() {
  return "--copies C makes each run of a batch C copies of the whole computation at once,\n"
         "a thread each, on a logical processor of its own where the system allows; all is\n"
         "a copy for each logical processor pibench may run on. Their figure is the\n"
         "throughput, C x 0.0006 x digits x digits / the seconds from their common start\n"
         "to the end of the last. PI.OUT holds the first copy's digits, PI.Tst the whole\n"
         "interval; the record file is not touched. A wrong result in any copy stops with\n"
         "904. Two copies on the two hardware threads of one core share that core: expect\n"
         "far less than twice one copy's figure from them.\n";
}

// Lists statuses 0 to 3 and their causes; a new status needs a line here.
std::string exit_status() {
  return "Exit status: 0 after a normal run; 1 after a stop with a code, whose\n"
         "\"STOP nnn statement executed\" goes to standard error, or when the run log\n"
         "cannot be written; 2 for a command line or a file named on it that cannot be\n"
         "used; 3 from --report --fail-on-change when a change began since SINCE; a signal\n"
         "ends it as usual. See pibench(1), or man/pibench.1 in the sources.\n";
}

}  // namespace

// The sections are separated by single blank lines. The example command follows
// report::help_paragraph() directly and ends with its own blank line before the exit status.
std::string help_text() {
  return usage() + "\n" + files() + "\n" + run_log() + "\n" + batches() + "\n" + versus() + "\n" + copies() + "\n" +
         report::help_paragraph() + "  pibench --batches 5 --pause 600 --runs 5 --warmup 1 --log runs.jsonl\n\n" +
         exit_status();
}

// Prints help_text(), the same text the help's tests can compare, and then calls runtime::stop as
// show_version does.
void show_help() {
  runtime::console_write(help_text());
  runtime::stop();
}

}  // namespace driver
