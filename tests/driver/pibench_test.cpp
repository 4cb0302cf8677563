// The whole program: exact console, standard error, exit status and files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/options.hpp"
#include "driver/command_line.hpp"
#include "driver/disturbance.hpp"
#include "driver/options.hpp"
#include "report/formats/fleet_words.hpp"
#include "report/registry.hpp"
#include "report/report.hpp"
#include "report/verdict/events.hpp"
#include "report/verdict/fleet.hpp"
#include "runlog/log_keys.hpp"
#include "runtime/format.hpp"
#include "stats/uncertainty.hpp"
#include "tests/driver/program.hpp"
#include "tests/mp/mpfr_decimals.hpp"

namespace {

// The banner printed once before the first prompt. Every console expectation below starts with it,
// so any change to the program's banner must be copied here byte for byte.
const std::string kBanner =
    " This is a computing power benchmark based on PI number calculation.\n"
    " This program updates Tarnoval.Dat file:  50 characters of a compurer\n"
    " identifier, e.g., [DEC 3000-600s AXP alpha station], are appended with\n"
    " the benchmark value.  The last line of the file is thought to contain\n"
    " YOUR COMPUTER NAME, which will be appended with its behchmark parameter\n"
    " if the calculation duration is more than 1 second (the timing precision).\n"
    " The last Tarnoval.Dat line is copied before updating.\n"
    " Hit Ctrl-Z to quit.\n";
// The prompt comes back before every fresh answer, refused ones included. It ends with a blank and
// no newline, so the echo that follows supplies the newline.
const std::string kPrompt = " Enter number of digits for pi [4;64000] ";
// Fifty blanks fill the identifier field of a console figure line when there is no identifier, as
// in runs with no Tarnoval.Dat or over the null device.
const std::string kBlank50(50, ' ');

// The program's peak memory stays small, whatever the run or the record file.
void expect_small_peak_memory(const Outcome& r) {
  if (kSanitized) return;  // the sanitizer's memory, not the program's
  // The emulator's first word names the emulator program. Its resident size would be measured
  // instead of the program's, so the check is skipped with a note on standard output.
  if (!target().emulator.empty()) {
    std::cout << "peak memory not checked: " << target().emulator[0] << " measures itself\n";
    return;
  }
  // max_rss_kb is in kilobytes, so 8 * 1024 is an 8 MiB bound. The same bound holds for a
  // 64000-digit run and for a record file of ten million bytes.
  EXPECT_LT(r.max_rss_kb, 8 * 1024);
}

// Under an emulator or a sanitizer, smaller runs: what is tested is the
// files, not the speed, and a run there is many times slower.
std::string emulated_or(const std::string& native, const std::string& emulated) {
  // Native unsanitized builds get `native`; qemu or a sanitizer gets `emulated`. For example, the
  // interrupted-run tests run "32000\n" natively and "8000\n" elsewhere.
  return target().emulator.empty() && !kSanitized ? native : emulated;
}

// A result file whose old content, starting with '#', the run has not yet dropped.
bool still_stale(const std::filesystem::path& file) {
  // A missing or empty file makes get() return EOF, which is not '#'. Either counts as no longer
  // stale, so the polling loops also stop if the file vanishes or is truncated.
  std::ifstream in(file, std::ios::binary);
  return in.get() == '#';
}

// The echo after an answer is read: a newline ending the prompt line, a blank, the value as read,
// then fixed words. The value is not the accepted one: "7" is echoed for an answer later accepted
// as 8.
std::string echo(const std::string& answer_value) { return "\n " + answer_value + " has been entered.\n"; }

// The decimals of a constant in rows of 25 four-digit groups, labelled as
// the program labels them: `count` groups, truncated.
std::string digit_rows(const std::string& label, int column, const std::string& decimals, int groups) {
  std::string out = label;
  for (int g = 0; g < groups; ++g) {
    // Each row holds 25 groups, that is 100 digits. A new row starts on a new line indented by
    // column - 1 blanks. Example: " Pi = 3." has 8 characters, so its digits start in column 9 and
    // continuation rows start with 8 blanks.
    if (g > 0 && g % 25 == 0) out += "\n" + std::string(static_cast<std::size_t>(column - 1), ' ');
    // Group g is decimals g*4 to g*4+3, so `decimals` must hold at least 4 * groups characters.
    out += decimals.substr(static_cast<std::size_t>(g) * 4, 4);
  }
  return out + "\n";
}

std::string expected_pi_out(int digits) {
  // Every caller passes a multiple of 4, so digits / 4 groups cover every decimal. 1000 digits
  // give 250 groups, ten rows per block.
  const int groups = digits / 4;
  // PI.OUT holds three blocks: arctan(1/5), arctan(1/239), then pi. Both arctangent labels are 25
  // characters long, so their digits start in column 26.
  return digit_rows(" ArcTangent( 1 / 5 ) = 0.", 26, mpfr_decimals(Constant::kArctan5, digits), groups) +
         digit_rows(" ArcTangent( 1/239 ) = 0.", 26, mpfr_decimals(Constant::kArctan239, digits), groups) +
         digit_rows(" Pi = 3.", 9, mpfr_decimals(Constant::kPi, digits), groups);
}

std::string computation_lines(int k5, int k239) {
  // The fixed progress lines between the start and end times. k5 and k239 are the expansion
  // lengths printed for the two series; they grow with the digits, from 717 and 212 at 1000 digits
  // to 45782 and 13455 at 64000.
  return " Calculating arctg(1/5).\n Expansion length is considered: " + std::to_string(k5) +
         "\n\n Calculating arctg(1/239).\n Expansion length is considered: " + std::to_string(k239) +
         "\n\n Calculating arctg(1/5)*4.\n Calculating arctg(1/5)*4-arctg(1/239).\n"
         " Calculating pi=(arctg(1/5)*4-arctg(1/239))*4.\n";
}

TEST(Pibench, TypicalRunOf1000Digits) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir;
  dir.write("Tarnoval.Dat", "DEC 3000-600s AXP alpha station\n");
  // On this fake clock the run reports 2 seconds. The figure is therefore 0.0006 × 1000 × 1000 / 2
  // = 300, printed as "300.".
  const Outcome r = run_program(dir, "1000\n", clock_from("2026-12-08 21:04:05"));
  // PI.Tst holds only the four timing records, none of the console's progress lines. The dimension
  // 251 is 1000 / 4 + 1, the rule every case here follows.
  const std::string tst =
      " Speed test data: dimension is   251\n Start time 21:04:05\n End time   21:04:10\n Duration is  2. sec\n";
  // The console's last line is a blank, then the identifier padded to 50 columns, then the figure.
  // The identifier here has 31 characters, so blanks fill the other 19 columns.
  EXPECT_EQ(r.out, kBanner + kPrompt + echo("1000") + " 1000 has been accepted.\n" +
                       " Speed test data: dimension is   251\n Start time 21:04:05\n" + computation_lines(717, 212) +
                       " End time   21:04:10\n Duration is  2. sec\n" +
                       " DEC 3000-600s AXP alpha station                     300.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(dir.read("PI.Tst"), tst);
  EXPECT_EQ(dir.read("PI.OUT"), expected_pi_out(1000));
  // The old line stays and one record line is appended. added_line with one argument is used here
  // and wherever a run's figure is 300.
  EXPECT_EQ(dir.read("Tarnoval.Dat"),
            "DEC 3000-600s AXP alpha station\n" + added_line("DEC 3000-600s AXP alpha station"));
}

TEST(Pibench, SmallestRunsAndAFigureInExponentForm) {
  NEEDS_FAKE_CLOCK();
  struct Case {
    std::string answer, echoed, accepted, dimension;
    int k5, k239;
    std::string figure_console, figure_file;
  };
  // Answers are rounded up to a multiple of 4: 5 is accepted as 8. Tiny figures are written to the
  // record file in exponent form. For 4 digits, 0.0006 × 4 × 4 / 2 = 0.0048 becomes
  // ".4800000E-02"; 8 digits give 0.0192.
  const Case cases[] = {
      {"4\n", "4", "4", "    2", 6, 3, "  0.00480000023", "   .4800000E-02"},
      {"5\n", "5", "8", "    3", 9, 3, "  0.0192000009", "   .1920000E-01"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    // No Tarnoval.Dat exists, so the identifier is empty. The console line is a blank, 50 blanks
    // and the figure, and the created record file holds only the added line.
    const Outcome r = run_program(dir, c.answer, clock_from("2026-12-08 09:03:07"));
    EXPECT_EQ(r.out, kBanner + kPrompt + echo(c.echoed) + " " + c.accepted + " has been accepted.\n" +
                         " Speed test data: dimension is " + c.dimension + "\n Start time 09:03:07\n" +
                         computation_lines(c.k5, c.k239) + " End time   09:03:12\n Duration is  2. sec\n " + kBlank50 +
                         c.figure_console + "\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(dir.read("PI.OUT"), expected_pi_out(std::stoi(c.accepted)));
    EXPECT_EQ(dir.read("Tarnoval.Dat"), added_line("", c.figure_file));
  }
}

TEST(Pibench, LargestRun) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir;
  // A 100-second step gives a figure of 0.0006 × 64000² / 100 = 24576, the value in the added line
  // below.
  RunOptions o = clock_from("2026-12-08 10:00:00", 100);
  o.measure_memory = true;
  const Outcome r = run_program(dir, "64000\n", o);
  EXPECT_EQ(r.exit_status, 0);
  // Only parts of the console are checked: the dimension 64000 / 4 + 1 = 16001, right-aligned in
  // five columns, and the progress lines with their expansion lengths.
  EXPECT_NE(r.out.find(" Speed test data: dimension is 16001\n"), std::string::npos);
  EXPECT_NE(r.out.find(computation_lines(45782, 13455)), std::string::npos);
  EXPECT_EQ(dir.read("PI.OUT"), expected_pi_out(64000));
  EXPECT_EQ(dir.read("Tarnoval.Dat"), added_line("", "   24576.00    "));
  expect_small_peak_memory(r);
}

// On the real clock, as a user runs it (and as Windows is tested): the
// bytes follow the times and the duration the run itself reports, and a
// duration above a second adds the figure it gives.
//
// The largest run where no fake clock runs one (Windows), else a run long
// enough for a figure: 48000 digits natively, fewer where runs are slower.
TEST(Pibench, RunOnTheRealClock) {
  struct Size {
    int digits;
    std::string dimension;
    std::int32_t k5, k239;
  };
  // Each dimension is digits / 4 + 1 in five columns, and k5 and k239 are the lengths the program
  // prints for that count. This lets the whole console be built without running a reference.
  const Size size = target().windows ? Size{64000, "16001", 45782, 13455}
                    : target().qemu  ? Size{16000, " 4001", 11446, 3365}
                    : kSanitized     ? Size{32000, " 8001", 22892, 6728}
                                     : Size{48000, "12001", 34337, 10092};
  const std::string digits = std::to_string(size.digits);
  const ScratchDir dir;
  dir.write("Tarnoval.Dat", "MYBOX\n");
  RunOptions o;
  o.arguments = {"--log", "runs.jsonl"};  // changes none of the bytes below
  // There is no fake clock, so the start time, end time and duration are read back from PI.Tst and
  // the console is checked against them.
  const Outcome r = run_program(dir, digits + "\n", o);
  const std::string tst = dir.read("PI.Tst");
  // 37 is the first record's length: the 31 characters of " Speed test data: dimension is ", five
  // of dimension and a newline. The start and end records are 21 bytes each, so the duration
  // record starts at 37 + 21 + 21 = 79.
  ASSERT_EQ(tst.substr(0, 37), " Speed test data: dimension is " + size.dimension + "\n");
  const std::string start = tst.substr(37, 21), end = tst.substr(58, 21), duration = tst.substr(79);
  EXPECT_TRUE(start.starts_with(" Start time ") && end.starts_with(" End time   ")) << tst;
  // This skips the 12 characters of " Duration is". stof ignores the leading blanks and stops at "
  // sec", so "  2. sec" gives 2.
  const float seconds = std::stof(duration.substr(12));
  // 0.0006 (single precision) x digits x digits / seconds, rounded once.
  const auto figure_value = static_cast<float>(static_cast<long double>(0.0006f) * size.digits * size.digits / seconds);
  // The duration record must be exactly what the program's list formatter writes for the parsed
  // value. A value that parses but is spaced or rounded differently fails.
  EXPECT_EQ(duration, runtime::ListRecord().text("Duration is").real(seconds).text(" sec").str());
  // A figure line appears only above one second. MYBOX's 5 characters and 45 blanks fill the
  // 50-column identifier field.
  const std::string figure_line =
      seconds > 1.0f ? " MYBOX" + std::string(45, ' ') + runtime::list_real(figure_value) + "\n" : "";
  EXPECT_EQ(r.out, kBanner + kPrompt + echo(digits) + " " + digits + " has been accepted.\n" +
                       " Speed test data: dimension is " + size.dimension + "\n" + start +
                       computation_lines(size.k5, size.k239) + end + duration + figure_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(dir.read("PI.OUT"), expected_pi_out(size.digits));
  // The record file uses field_g with 15 and 7, the 15-character form of lines such as "
  // 24576.00    ". The console uses list_real for the same value.
  const std::string figure = runtime::field_g(figure_value, 15, 7);
  EXPECT_EQ(dir.read("Tarnoval.Dat"), seconds > 1.0f ? "MYBOX\n" + added_line("MYBOX", figure) : "MYBOX\n");

  // The log: one line with every key, the two timings within a second.
  const std::string log = dir.read("runs.jsonl");
  // A single run appends exactly one line; anything else stops the test before parsing.
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  std::cout << "logged: " << log;
  // ordered_json keeps the keys in file order, so the joined string below checks both which keys
  // appear and their order.
  const auto run = nlohmann::ordered_json::parse(log);
  std::string keys;
  for (const auto& item : run.items()) keys += item.key() + " ";
  EXPECT_EQ(
      keys,
      "pibench build start batch run identifier digits vector_length seconds figure elapsed precise_figure copies "
      "throughput result wrong_from stop cpu_seconds frequency_mhz load_average steal_seconds slices disturbed "
      "disturbed_kinds system ");
  EXPECT_EQ(run["copies"], 1);
  // With one copy, throughput must equal the precise figure.
  EXPECT_EQ(run["throughput"], run["precise_figure"]);
  EXPECT_EQ(run["slices"].size(), 8u);
  EXPECT_TRUE(run["disturbed"].is_array()) << run["disturbed"];
  // seconds is the whole-second duration; static_cast<int> truncates the parsed value the same
  // way.
  EXPECT_EQ(run["seconds"], static_cast<int>(seconds));
  // elapsed is a finer measure and must lie within a second of the whole-second duration.
  EXPECT_LT(std::abs(run["elapsed"].get<double>() - seconds), 1.0);
  EXPECT_EQ(run["result"], "correct");
  EXPECT_GE(run["system"]["logical_cpus"].get<int>(), 1);
}

// What each end of a run logs, or that it logs nothing; a log that cannot
// be extended is said and fails the run without touching the other files;
// the report reads the log.
TEST(Pibench, RunLogOutcomes) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir;
  dir.write("Tarnoval.Dat", "MYBOX\n");
  RunOptions o = clock_from("2026-12-08 12:00:00");
  o.arguments = {"--log", "runs.jsonl"};
  // The first run, 1000 digits on the fake clock, gives the log's first line.
  const Outcome plain = run_program(dir, "1000\n", o);
  EXPECT_EQ(plain.exit_status, 0);
  run_program(dir, "", o);  // ends in the dialogue: nothing logged
  o.with_fault = true;
  // env is assigned, not appended, so TZ=UTC must be given again beside the fault group.
  o.env = {"TZ=UTC", "PIBENCH_FAULT_GROUP=7"};
  // Fault group 7 makes the result wrong from decimal 7 × 4 + 1 = 29, the same rule as groups 0,
  // 124 and 249 in WrongResultStopsWithoutAFigure.
  const Outcome wrong = run_program(dir, "1000\n", o);
  EXPECT_EQ(wrong.err, "STOP 904 statement executed\n");

  std::istringstream lines(dir.read("runs.jsonl"));
  std::vector<nlohmann::json> runs;
  for (std::string line; std::getline(lines, line);) runs.push_back(nlohmann::json::parse(line));
  // Only two lines: the run that ended in the dialogue logged nothing.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["start"], "2026-12-08T12:00:01+00:00");
  EXPECT_EQ(runs[0]["identifier"], "MYBOX");
  EXPECT_EQ(runs[0]["seconds"], 2);
  // 300 = 0.0006 × 1000² / 2. On the fake clock, elapsed and the precise figure equal their
  // whole-second counterparts.
  EXPECT_EQ(runs[0]["figure"], 300.0);
  EXPECT_EQ(runs[0]["elapsed"], 2.0);
  EXPECT_EQ(runs[0]["precise_figure"], 300.0);
  EXPECT_EQ(runs[1]["result"], "wrong");
  EXPECT_EQ(runs[1]["wrong_from"], 29);
  EXPECT_EQ(runs[1]["stop"], 904);
  // A wrong run names no machine and records no figure.
  EXPECT_TRUE(runs[1]["identifier"].is_null() && runs[1]["figure"].is_null());

  // On the fake clock the run took 2 s but almost no processor time: it
  // is disturbed, and the report leaves it out unless asked to keep it.
  EXPECT_TRUE(runs[0]["disturbed"][0].get<std::string>().starts_with("cpu share 0.0")) << runs[0]["disturbed"];
  // Fresh options for the report: no clock, no fault, only the report's arguments.
  o = RunOptions{};
  o.arguments = {"--report", "--format", "json", "runs.jsonl"};
  const nlohmann::json left_out = nlohmann::json::parse(run_program(dir, "", o).out);
  EXPECT_TRUE(left_out["reference"].is_null());
  EXPECT_EQ(left_out["left_out"], nlohmann::json::parse(R"({"disturbed":1,"by_reason":{"cpu share":1}})"));
  ASSERT_EQ(left_out["machines"].size(), 1u);
  EXPECT_EQ(left_out["machines"][0]["runs"], 0);
  EXPECT_EQ(left_out["machines"][0]["left_out"], 1);
  EXPECT_EQ(left_out["machines"][0]["verdict"], "all runs disturbed (--all-runs keeps them)");
  // Such a machine cannot be the reference, and is not offered as one.
  for (const auto& [name, said] : {std::pair<std::string, std::string>{"MYBOX",
                                                                       "'MYBOX' cannot be the reference: every "
                                                                       "run of it was disturbed"},
                                   {"Bogus", "no machine named 'Bogus': every run in the files was disturbed"}}) {
    // A real machine whose runs were all disturbed and an unknown name are both refused with
    // status 2, and both messages point to --all-runs.
    o.arguments = {"--report", "--reference", name, "runs.jsonl"};
    const Outcome refused = run_program(dir, "", o);
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.err, "pibench: " + said + " (--all-runs keeps them) (see pibench --help)\n");
  }
  // The report counts the correct run only, as a precise figure; a label
  // the run lacks makes its group unknown.
  o.arguments = {"--report", "--format", "csv", "--all-runs", "--group-by", "label:site", "runs.jsonl"};
  EXPECT_EQ(run_program(dir, "", o).out,
            "machine,digits,runs,batches,median,best,worst,spread,relative,median_low,median_high,relative_low,"
            "relative_high,verdict,basis,disturbed,copies,scaling,left_out,relative_history,changes,newest_change,"
            "rule,reference,paired_with,paired_ratio,paired_low,paired_high,paired_verdict,paired_pairs,paired_session,"
            "group\nMYBOX,1000,1,1,300,300,300,0.0000,1.0000,,,,,reference,,1,1,,0,1.0000,,,,MYBOX,,,,,,,,unknown\n");

  if (target().windows) return;  // no file-size limit
  // A log full at a plain run's line, or a batch's second: the unlogged record line is named.
  const std::size_t line_size = dir.read("runs.jsonl").find('\n') + 1;
  // Each run below starts from a log of exactly 8000 bytes.
  const std::string log_before = std::string(7999, '#') + "\n";
  for (const int logged : {0, 1}) {
    const std::string record_before = dir.read("Tarnoval.Dat");
    dir.write("runs.jsonl", log_before);
    o = clock_from("2026-12-08 12:00:00");
    o.arguments = {"--log", "runs.jsonl"};
    // With logged = 1, a batch of three runs is started. Its first line fits and the second's does
    // not, so the failure is at run 2 of that batch.
    if (logged > 0) o.arguments.insert(o.arguments.end(), {"--runs", "3", "--digits", "1000"});
    // Example: with logged = 0, the limit of 8100 leaves 100 bytes after the old log, less than
    // one line.
    o.file_size_limit = static_cast<long>(8100 + logged * line_size);  // room for `logged` lines, not one more
    const Outcome full = run_program(dir, "1000\n", o);
    EXPECT_EQ(full.exit_status, 1);
    // For a plain run the console is unchanged by the log failure; only standard error and the
    // exit status differ.
    if (logged == 0) EXPECT_EQ(full.out, plain.out);
    // Only what follows the 8000 old bytes belongs to this run.
    const std::vector<nlohmann::json> lines = log_lines(dir.read("runs.jsonl").substr(log_before.size()));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(logged));
    EXPECT_TRUE(full.err.starts_with(
        "pibench: cannot write the run log 'runs.jsonl'\npibench: the record line of run " +
        std::to_string(logged + 1) + " of batch " + (logged > 0 ? lines[0]["batch"].get<std::string>() : "")))
        << full.err;
    EXPECT_TRUE(full.err.ends_with(" (MYBOX 300.0000) was added to Tarnoval.Dat but not logged\n")) << full.err;
    // The record lines were added before the log failed: one for the plain run, two for the batch
    // stopped at its second run.
    EXPECT_EQ(dir.read("Tarnoval.Dat"), record_before + added_line("MYBOX") + (logged > 0 ? added_line("MYBOX") : ""));
  }
}

// The report over record files, in every format, changing nothing.
TEST(Pibench, ReportInEveryFormat) {
  const ScratchDir dir;
  // Three record lines for one machine (491520, 409600, 491520) and, in a CRLF file, one line of
  // 81920 for another. Each file's first line is its identifier line, which the report skips.
  const std::string here = "VM, 2 cores\n" + added_line("VM, 2 cores", "   491520.0    ") +
                           added_line("VM, 2 cores", "   409600.0    ") + added_line("VM, 2 cores", "   491520.0    ");
  const std::string there = "Pi <4>\r\n" + added_line("Pi <4>", "   81920.00    ");
  dir.write("Tarnoval.Dat", here);
  dir.write("pi.dat", there);
  // An empty file gets a one-line report and still exits with status 0.
  dir.write("empty.dat", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string start, end;
  };
  // Only the start and end of each output are fixed. With 'Pi <4>' as reference, the other median
  // is 491520 / 81920 = 6.0000 and its spread is (491520 - 409600) / 491520 = 0.1667; the markdown
  // relative 0.167 is the inverse ratio, 1/6.
  const Case cases[] = {
      {{},
       "machine      runs  batches  median   median 95 %",
       "1 other line skipped.\n--wide shows every column: "
       "best, worst, spread, the ratio itself, the basis of each "
       "verdict, copies\nand scaling.\n"},
      {{"--wide"}, "machine      digits    runs   batches      median", "1 other line skipped.\n"},
      {{"--format", "markdown", "pi.dat", "Tarnoval.Dat"},
       "| machine | digits |",
       "| Pi \\<4\\> |  | 1\\* | 1 | 81920 | 81920 | 81920 | 0.0% | 0.167 | needs 6 runs | needs 4+4 batches | too few "
       "batches: measure again later for a verdict | 1 vs 1 batch | 0 | 1 |  |\n"},
      {{"--format", "csv", "--reference", "Pi <4>", "Tarnoval.Dat", "pi.dat"},
       "machine,digits,runs,batches,median,best,worst,spread,relative,median_low,median_high,relative_low,"
       "relative_high,verdict,basis,disturbed,copies,scaling,left_out,relative_history,changes,newest_change,rule,"
       "reference,paired_with,paired_ratio,paired_low,paired_high,paired_verdict,paired_pairs,paired_session,group\n"
       "\"VM, 2 "
       "cores\",,3,1,491520,491520,409600,0.1667,6.0000,,,,,too few batches: measure again later for a verdict,"
       "1 vs 1 batch,0,1,,0,6.0000,,,,Pi <4>,,,,,,,,unknown\n",
       "Pi <4>,,1,1,81920,81920,81920,0.0000,1.0000,,,,,reference,,0,1,,0,1.0000,,,,Pi <4>,,,,,,,,unknown\n"},
      {{"--format", "json", "Tarnoval.Dat", "pi.dat"},
       "{\n  \"format\": \"pibench-report/2\",\n  \"reference\": \"VM, 2 cores\",\n  \"skipped_lines\": 2,",
       "}\n"},
      {{"--format", "openmetrics", "Tarnoval.Dat", "pi.dat"},
       "# TYPE pibench_level gauge\n# HELP pibench_level ",
       "pibench_verdict{machine=\"Pi <4>\",digits=\"\",copies=\"1\",group=\"unknown\",reference=\"VM, 2 "
       "cores\",verdict=\"paired\"} "
       "0\n# EOF\n"},
      {{"--format", "svg", "Tarnoval.Dat", "pi.dat"}, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", "</svg>\n"},
      {{"empty.dat"}, "No record lines in empty.dat: nothing to compare (0 other lines skipped).\n", "\n"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.arguments = {"--report"};
    o.arguments.insert(o.arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome r = run_program(dir, "", o);
    // The full argument list is printed with each failure so the cases can be told apart.
    std::string what = "--report";
    for (const std::string& a : c.arguments) what += " " + a;
    EXPECT_EQ(r.exit_status, 0) << what;
    EXPECT_EQ(r.err, "") << what;
    EXPECT_TRUE(r.out.starts_with(c.start)) << what << "\n" << r.out;
    EXPECT_TRUE(r.out.ends_with(c.end)) << what << "\n" << r.out;
  }
  // The report only reads: both record files keep their bytes.
  EXPECT_EQ(dir.read("Tarnoval.Dat"), here);
  EXPECT_EQ(dir.read("pi.dat"), there);
}

// --version and --help answer and end normally; any other argument is
// ignored, byte for byte.
TEST(Pibench, CommandLine) {
  const ScratchDir dir;
  RunOptions o;
  o.arguments = {"--version"};
  Outcome r = run_program(dir, "", o);
  EXPECT_EQ(r.exit_status, 0);
  // The version line leads, followed by a compiler line. No "NOT optimised" marker may appear
  // anywhere in the output.
  EXPECT_TRUE(r.out.starts_with("pibench 1.6.0\ncompiler: ")) << r.out;
  EXPECT_NE(r.out.find("\nbuild: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NOT optimised"), std::string::npos) << r.out;
  o.arguments = {"--help"};
  r = run_program(dir, "", o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: pibench                 run the benchmark\n")) << r.out;
  // --version and --help leave the directory empty: they create no files.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // GNU forms mean what the long forms mean.
  const std::string runs = PIBENCH_SOURCE_DIR "/docs/example-runs.jsonl", name = "EPYC VM, 2 cores, x86-64 build";
  // Each pair must give the same standard output, standard error and exit status. "--opt=value"
  // equals "--opt value", "--" ends options, and after --reference a value that looks like an
  // option is still a value.
  const std::vector<std::string> same[][2] = {
      {{"-h"}, {"--help"}},
      {{"-V"}, {"--version"}},
      {{"--report", "--format=csv", "--all-runs", runs}, {"--report", "--format", "csv", "--all-runs", runs}},
      {{"--report", "--reference=" + name, "--", runs}, {"--report", "--reference", name, runs}},
      {{"--report", "--reference", "-h", runs}, {"--report", "--reference=-h", runs}},
  };
  for (const auto& forms : same) {
    std::string said[2];
    for (int i : {0, 1}) {
      o.arguments = forms[i];
      r = run_program(dir, "", o);
      said[i] = r.out + r.err + std::to_string(r.exit_status);
    }
    // The second word of the first form names the failing pair.
    EXPECT_EQ(said[0], said[1]) << forms[0][1];
  }

  // Anything else is an error that starts nothing.
  const std::filesystem::path folder = dir / "folder";
  std::filesystem::create_directory(folder);
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Reading a device that never ends stops after 256 MiB with this message.
  const std::string kEndless = "256 MiB without a line that is a run: not a run log or record file";
  const Case cases[] = {
      {{"--verbose", "--version"}, "unknown option '--verbose'"},
      {{"64000"}, "unexpected argument '64000'"},
      {{"--log"}, "--log needs a file name"},
      {{"--log", "folder"}, "cannot open the run log 'folder' for writing"},
      {{"--report", "--format"}, "--format needs a value"},
      {{"--report", "--format", "xml"}, "unknown format 'xml': text, markdown, csv, json, svg, html or openmetrics"},
      {{"--report", "missing.dat"}, "cannot read 'missing.dat'"},
      {{"--report", "/dev/zero"}, "cannot read '/dev/zero': " + kEndless},
      {{"--report", "/dev/urandom"}, "cannot read '/dev/urandom': " + kEndless},
      {{"--report", "--format", "json", "--format", "csv"}, "--format is given twice"},
      {{"--report", "--all-runs", "--wide", "--all-runs"}, "--all-runs is given twice"},
      {{"--report", "x.dat", "--report"}, "--report is given twice"},
      {{"--log", "Tarnoval.Dat"}, "the run log 'Tarnoval.Dat' is Tarnoval.Dat: give the log a file of its own"},
      {{"--log", "./PI.OUT"}, "the run log './PI.OUT' is PI.OUT: give the log a file of its own"},
      {{"--log", "folder/../PI.Tst"}, "the run log 'folder/../PI.Tst' is PI.Tst: give the log a file of its own"},
      {{"--digits="}, "--digits needs a whole number from 4 to 64000, not ''"},
      {{"--runs=0"}, "--runs needs a whole number from 1 to 1000, not '0'"},
      {{"--report", "--wide=1"}, "--wide takes no value"},
      {{"--version=1"}, "--version takes no value"},
      {{"--wide=1"}, "unknown option '--wide=1'"},
      {{"--", "64000"}, "unexpected argument '64000'"},
      {{"--report", "--", "--wide"}, "cannot read '--wide'"},
      {{"--label", "rack=1"}, "--label is kept in the run log: give --log too"},
      {{"--log", "l", "--label", "rack"}, "--label 'rack': a label is KEY=VALUE"},
      {{"--log", "l", "--label", "=1"}, "--label '=1': its key is empty"},
      {{"--log", "l", "--label=a=1", "--label=a=2"}, "--label 'a=2': the label 'a' is given twice"},
      {{"--log", "l", "--label", "a b=1"}, "--label 'a b=1': its key may hold only letters, digits, '_', '.' and '-'"},
      {{"--log", "l", "--label", "a=\x1b[31m"},
       "--label 'a=\\u001b[31m': its value holds a control character or bytes that are not UTF-8"},
      {{"--log", "l", "--label", "a=" + std::string(300, 'x')},
       "--label 'a=" + std::string(38, 'x') + "...': its value is longer than 256 bytes"},
      {{"--versus", "pibench", "--label", "a=1"}, "--label does not go with --versus"},
      {{"--versus", "pibench", "--against", "x.jsonl"}, "--against does not go with --versus"},
      {{"--digits", "400", "--group-by", "cpu"}, "--group-by goes with --report"},
      {{"--report", "--group-by", "label:k=v"},
       "--group-by needs cpu, kernel, os, build, governor, label:KEY or none, not 'label:k=v'"},
  };
  // 64000 is offered on standard input, but no run may start: status 2 and nothing on standard
  // output.
  for (const Case& c : cases) {
    o.arguments = c.arguments;
    r = run_program(dir, "64000\n", o);
    EXPECT_EQ(r.exit_status, 2) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    // Messages that begin "cannot open" or "the run log" end without the pointer to --help; every
    // other message gets it.
    EXPECT_EQ(
        r.err,
        "pibench: " + c.error +
            (c.error.starts_with("cannot open") || c.error.starts_with("the run log") ? "" : " (see pibench --help)") +
            "\n");
  }
  // Removing the folder must leave the directory empty, so no refused command created a file, not
  // even the log "l".
  std::filesystem::remove(folder);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// An option added to the parsers' lists must be named in --help, the
// manual's entries and the reference, as a word of its own, and a number's
// range is the same wherever it is checked or said.
TEST(Pibench, EveryOptionIsDocumented) {
  // --help comes from the program itself, so the text checked is the one users see.
  const std::string help = run_program(ScratchDir(), "", {.arguments = {"--help"}}).out;
  std::ifstream manual(PIBENCH_SOURCE_DIR "/man/pibench.1"), reference(PIBENCH_SOURCE_DIR "/docs/reference.md");
  std::string entries, line, docs((std::istreambuf_iterator<char>(reference)), std::istreambuf_iterator<char>());
  // Keeps only the manual lines that directly follow a ".TP" line, where the manual's entries are
  // named.
  for (bool entry = false; std::getline(manual, line); entry = line == ".TP") entries += entry ? line + "\n" : "";
  // True if `word` has no '-' before it and no '-', '\\', '_', letter or digit after it. For
  // example, "--log" does not count inside "--logs" or "---log". At the text's end, the appended
  // blank stands for the next character.
  const auto names = [](const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const char before = at == 0 ? ' ' : text[at - 1], after = (text + ' ')[at + word.size()];
      if (before != '-' && std::string("-\\_").find(after) == std::string::npos &&
          std::isalnum(static_cast<unsigned char>(after)) == 0)
        return true;
    }
    return false;
  };
  // -h, -V and -- are not in the option table but must be documented too.
  std::vector<std::string> options = {"-h", "-V", "--"};
  for (const cli::Option& o : cli::kOptions) {
    options.emplace_back(o.name);
    // A number's range as the table rules it: "(1..1000)" in --help, "1 to 1000" in the reference.
    if (o.low == o.high) continue;
    const std::string low = std::to_string(o.low), high = std::to_string(o.high);
    EXPECT_NE(help.find("(" + low + ".." + high + ")"), std::string::npos) << o.name;
    EXPECT_NE(docs.find("` | " + low + " to " + high), std::string::npos) << o.name;
  }
  // The Ansible role checks its numbers by the same ranges.
  std::ifstream play(PIBENCH_SOURCE_DIR "/deploy/ansible/roles/pibench/tasks/validate.yml");
  const std::string checks((std::istreambuf_iterator<char>(play)), std::istreambuf_iterator<char>());
  // Matches checks such as `name: pibench_runs, value: "...", min: 1, max: 1000` and captures the
  // name, min and max.
  const std::regex range(R"(name: pibench_(\w+), value: "[^"]*", min: (\d+), max: (\d+))");
  int ranges = 0;
  for (std::sregex_iterator m(checks.begin(), checks.end(), range), end; m != end; ++m, ++ranges) {
    // The name after "pibench_" must be a long option of the run modes; its table range must equal
    // min and max.
    const cli::Option* o = cli::find("--" + (*m)[1].str(), cli::kRunModes);
    ASSERT_NE(o, nullptr) << m->str();
    EXPECT_EQ(std::to_string(o->low) + " " + std::to_string(o->high), (*m)[2].str() + " " + (*m)[3].str()) << o->name;
  }
  // At least five checks must match, so a layout change in the playbook cannot pass by matching
  // none.
  EXPECT_GE(ranges, 5);
  for (const std::string& option : options) {
    std::string roff;
    // roff writes a hyphen as "\-", so the manual's entries name "--log" as "\-\-log".
    for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(names(help, option) && names(entries, roff) && names(docs, "`" + option)) << option;
  }
}

// Every number a text states about a rule is the number that rules it: the
// batches a verdict needs, the machines that make an event or a group with
// machines off it, the rows a fleet's text shows, what makes a run
// disturbed, in --help, the manual and every doc; the formats --format
// takes, wherever they are listed.
TEST(Pibench, DocsStateTheRulesNumbers) {
  std::vector<std::pair<std::string, std::string>> texts = {
      {"--help", run_program(ScratchDir(), "", {.arguments = {"--help"}}).out}};
  for (const char* doc : {"README.md", "man/pibench.1", "docs/guide.md", "docs/reference.md", "docs/methods.md"}) {
    std::ifstream in(std::string(PIBENCH_SOURCE_DIR "/") + doc);
    texts.emplace_back(doc, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  // Each rule ties a phrase pattern to the constant that rules it, and to how many matches must
  // exist across all texts together.
  const struct Rule {
    std::regex said;  // its second group is the number
    double number;
    int least;  // places that must say it
  } rules[] = {
      {std::regex(R"((needs|from|with fewer than|needing) (\d+) batches a side)"), report::kLeastAnytimeValues, 4},
      {std::regex(R"((levels of|changes of) (\d+) or more machines)"), report::kEventMachines, 2},
      {std::regex(R"((a group of|group of fewer than) (\d+)( or more| machines))"), report::kLeastGroupForOff, 2},
      {std::regex(R"((more than) (\d+) rows( in groups|, grouped| keeps))"), report::kFleetTableRows, 4},
      {std::regex(R"((time is below|below) (\d+) ?% of (its|`elapsed`))"), driver::kDisturbance.min_cpu_share * 100, 3},
      {std::regex(R"((runs below|below) (0\.\d+) of)"), driver::kDisturbance.min_evenness, 3},
  };
  // A listing such as "--format text|csv|json" must equal, exactly, the list format_names builds.
  const std::regex formats(R"(--format (\w+(\|\w+)+))");
  const std::string names = report::format_names("|", "|");
  // roff's "\-" becomes "-" and each run of whitespace becomes one blank, so a phrase broken
  // across lines in any text still matches.
  for (auto& [name, text] : texts)
    text = std::regex_replace(std::regex_replace(text, std::regex(R"(\\-)"), "-"), std::regex(R"(\s+)"), " ");
  for (const Rule& rule : rules) {
    int stated = 0;
    for (const auto& [name, text] : texts) {
      for (std::sregex_iterator m(text.begin(), text.end(), rule.said), end; m != end; ++m, ++stated)
        EXPECT_NEAR(std::stod((*m)[2]), rule.number, 1e-9) << name << ": " << m->str();
      // The format listings are checked only during the first rule's pass, once per text rather
      // than once per rule.
      if (&rule != &rules[0]) continue;
      for (std::sregex_iterator m(text.begin(), text.end(), formats), end; m != end; ++m)
        EXPECT_EQ((*m)[1].str(), names) << name;
    }
    // Too few matches means a text dropped the statement or reworded it beyond the pattern.
    EXPECT_GE(stated, rule.least) << rule.number;
  }
}

// Each kind of disturbance is in the log's schema, the reference (its key
// and the name the report counts it by) and the manual; no other is.
TEST(Pibench, EveryDisturbanceKindIsDocumented) {
  const auto read = [](const char* doc) {
    std::ifstream in(std::string(PIBENCH_SOURCE_DIR "/") + doc);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const nlohmann::json schema = nlohmann::json::parse(read("docs/schema/log-line.schema.json"));
  std::vector<std::string> keys;
  for (const auto& kind : runtime::log_key::kDisturbanceKinds) keys.emplace_back(kind.key);
  // The schema's enum must list exactly the keys, in the order of kDisturbanceKinds.
  EXPECT_EQ(schema["properties"]["disturbed_kinds"]["items"]["enum"].get<std::vector<std::string>>(), keys);
  const std::string reference = read("docs/reference.md"), manual = read("man/pibench.1");
  const std::size_t row = reference.find("| `disturbed_kinds` |");
  ASSERT_NE(row, std::string::npos);
  // The reference row for disturbed_kinds, up to its newline; each kind's key and name must appear
  // there in backticks.
  const std::string line = reference.substr(row, reference.find('\n', row) - row);
  std::string listed;
  for (const auto& kind : runtime::log_key::kDisturbanceKinds) {
    EXPECT_NE(line.find(std::string("`") + kind.key + "`"), std::string::npos) << kind.key;
    EXPECT_NE(line.find(std::string("`") + kind.name + "`"), std::string::npos) << kind.name;
    listed += (listed.empty() ? "" : ", ") + std::string(kind.key);
  }
  // The manual lists the keys comma-separated in parentheses, in table order.
  EXPECT_NE(manual.find("(" + listed + ")"), std::string::npos) << listed;
}

TEST(Pibench, RefusedAnswersAskAgain) {
  const ScratchDir dir;
  // Step 0 means no duration and so no record file. 3, 0 and -5 bring the prompt back silently,
  // blank lines are skipped without an echo, and 64001 gets the misspelled message. On "7 8", 7 is
  // echoed and 8 accepted.
  const Outcome r = run_program(dir, "3\n\n   \n0\n-5\n64001\n7 8\n", clock_from("2026-12-08 12:00:00", 0));
  const std::string misspelled = " You misspelled. 64000 is maximum. Retry, please.\n";
  const std::string dialogue = kBanner + kPrompt + echo("3") + kPrompt + echo("0") + kPrompt + echo("-5") + kPrompt +
                               echo("64001") + misspelled + kPrompt + echo("7") + " 8 has been accepted.\n";
  // Only the dialogue is compared; the run's own lines follow it.
  EXPECT_EQ(r.out.substr(0, dialogue.size()), dialogue);
  EXPECT_EQ(r.exit_status, 0);
}

// End of input and unreadable answers: stop 901, no message, no files.
TEST(Pibench, UnreadableAnswersStopWith901) {
  struct Case {
    std::string answer, before_stop;
  };
  // Each input leaves the program at a prompt: no answer, only blanks, a word, a decimal point, an
  // exponent, or a value outside 32-bit integers (99999999999, or -2147483649, one below the
  // smallest). After "3" is refused, end of input stops at the second prompt.
  const Case cases[] = {
      {"", kPrompt},
      {"\n\n  \n", kPrompt},
      {"abc\n", kPrompt},
      {"1000.0\n", kPrompt},
      {"1E3\n", kPrompt},
      {"99999999999\n", kPrompt},
      {"-2147483649\n", kPrompt},
      {"3\n", kPrompt + echo("3") + kPrompt},
      {"64001\n", kPrompt + echo("64001") + " You misspelled. 64000 is maximum. Retry, please.\n" + kPrompt},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    const Outcome r = run_program(dir, c.answer);
    EXPECT_EQ(r.out, kBanner + c.before_stop) << c.answer;
    EXPECT_EQ(r.err, "STOP 901 statement executed\n") << c.answer;
    EXPECT_EQ(r.exit_status, 1) << c.answer;
    // Nothing is in the directory afterwards: no file is created before an answer is accepted.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.answer;
  }
}

TEST(Pibench, AnswersReadAsTheLibraryReadsThem) {
  struct Case {
    std::string answer, echoed, accepted;
  };
  // A number ends at the first character that cannot continue it, and a carriage return ends a
  // line. A leading empty line is skipped, "2*40" reads as 40, and a lone comma is accepted as
  // 16000.
  const Case cases[] = {
      {"1000abc\n", "1000", "1000"}, {"8\r\n", "8", "8"},       {"\r\n12\n", "12", "12"},
      {"2*40\n", "40", "40"},        {",\n", "16000", "16000"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    const Outcome r = run_program(dir, c.answer, clock_from("2026-12-08 12:00:00", 0));
    EXPECT_NE(r.out.find(kPrompt + echo(c.echoed) + " " + c.accepted + " has been accepted.\n"), std::string::npos)
        << c.answer;
    EXPECT_EQ(r.exit_status, 0);
  }
}

// A duration of 0 or 1 second, or the same second: no figure, no record file.
TEST(Pibench, NoFigureWithoutMoreThanOneSecond) {
  NEEDS_FAKE_CLOCK();
  // Steps 0 and 1 give durations of 0 and 1 second, neither above one second.
  for (int step : {0, 1}) {
    const ScratchDir dir;
    const Outcome r = run_program(dir, "100\n", clock_from("2026-12-08 12:00:00", step));
    EXPECT_TRUE(r.out.ends_with(" Duration is  " + std::to_string(step) + ". sec\n")) << r.out;
    // Without a figure, Tarnoval.Dat is not even created.
    EXPECT_FALSE(std::filesystem::exists(dir / "Tarnoval.Dat"));
    EXPECT_EQ(r.exit_status, 0);
  }
}

// The true elapsed time across midnight and a change to summer time.
TEST(Pibench, DurationAcrossMidnightAndClockChange) {
  NEEDS_FAKE_CLOCK();
  struct Case {
    std::string start, zone, start_text, end_text;
  };
  // In Berlin the start lies half a minute before the change to summer time, so the end time is an
  // hour further on the clock's face. The duration is still the 20-second step, and the figure is
  // 0.0006 × 1000² / 20 = 30.
  const Case cases[] = {
      {"2026-12-08 23:59:30", "UTC", "23:59:30", "00:00:20"},
      {"2026-03-29 01:59:30", "Europe/Berlin", "01:59:30", "03:00:20"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    const Outcome r = run_program(dir, "1000\n", clock_from(c.start, 20, c.zone));
    EXPECT_EQ(dir.read("PI.Tst"), " Speed test data: dimension is   251\n Start time " + c.start_text +
                                      "\n End time   " + c.end_text + "\n Duration is  20. sec\n");
    EXPECT_EQ(dir.read("Tarnoval.Dat"), added_line("", "   30.00000    ")) << c.zone;
  }
}

// The calendar clock set forward or back by an hour during the timed
// interval (as PI.OUT's first block is written): the duration and the figure
// are the monotonic clock's, in whole seconds.
TEST(Pibench, DurationSurvivesAClockSetDuringTheRun) {
  NEEDS_FAKE_CLOCK();
  // Long enough natively that the clock step lands inside the timed interval.
  const std::string answer = emulated_or("48000\n", "8000\n");
  for (const std::string step : {"+3600", "-3600"}) {
    // The clock's offset is kept in a scratch file of its own, which the stepper thread rewrites
    // while the program runs.
    const ScratchDir dir, clock;
    clock.write("offset", "+0");
    dir.write("Tarnoval.Dat", "MYBOX\n");
    // PI.OUT starts as "#" so the stepper can tell when the program has first written it.
    dir.write("PI.OUT", "#");
    std::thread stepper;
    RunOptions o;
    o.fake_time_file = (clock / "offset").string();
    // started receives the child's pid. The stepper polls every millisecond until PI.OUT loses its
    // '#' or the child is gone, then shifts the clock by `step` seconds.
    o.started = [&](pid_t pid) {
      stepper = std::thread([&, pid] {
        while (still_stale(dir / "PI.OUT") && kill(pid, 0) == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock.write("offset", step);
      });
    };
    const auto begin = std::chrono::steady_clock::now();
    const Outcome r = run_program(dir, answer, o);
    // The test's own monotonic measure of the whole run bounds the reported duration.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    stepper.join();
    const std::string tst = dir.read("PI.Tst");
    const float duration = std::stof(tst.substr(tst.find("Duration is") + 11));
    // Whole seconds may fall up to a second below the wall time, plus start-up slack, and may
    // exceed it by at most half a second. A one-hour step would land far outside either bound.
    EXPECT_LE(duration, wall + 0.5) << step << ": " << tst;
    EXPECT_GE(duration, wall - 1.5) << step << ": " << tst;
    EXPECT_EQ(r.exit_status, 0) << step;
    if (duration > 1.0f) {
      // digits passes through float before the long-double product: the same arithmetic as
      // RunOnTheRealClock's figure.
      const long double digits = static_cast<float>(std::stoi(answer));
      const auto figure = static_cast<float>(static_cast<long double>(0.0006f) * digits * digits / duration);
      EXPECT_EQ(dir.read("Tarnoval.Dat"), "MYBOX\n" + added_line("MYBOX", runtime::field_g(figure, 15, 7))) << step;
    }
  }
}

TEST(Pibench, RecordFileIdentifierRules) {
  NEEDS_FAKE_CLOCK();
  struct Case {
    std::string before, after;
  };
  const std::string id70(70, 'x');
  // Cases: no file creates one with an empty identifier; a 70-character line is cut to 50; a last
  // line without a newline gets one before the new line; a CR before the LF is dropped; a NUL byte
  // is kept.
  const Case cases[] = {
      {"", added_line("")},
      {"ABCD\n", "ABCD\n" + added_line("ABCD")},
      {id70 + "\n", id70 + "\n" + added_line(std::string(50, 'x'))},
      {"first\nMYBOX", "first\nMYBOX\n" + added_line("MYBOX")},
      {"WIN\r\n", "WIN\r\n" + added_line("WIN")},
      {std::string("N\0L\n", 4), std::string("N\0L\n", 4) + added_line(std::string("N\0L", 3))},
      // a two-byte character across column 50: the identifier is its first byte
      {std::string(49, 'u') + "\xc3\xa9tage\n",
       std::string(49, 'u') + "\xc3\xa9tage\n" + added_line(std::string(49, 'u') + "\xc3")},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    // An empty `before` means no file at all, not an empty one.
    if (!c.before.empty()) dir.write("Tarnoval.Dat", c.before);
    const Outcome r = run_program(dir, "1000\n", clock_from("2026-12-08 12:00:00"));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(dir.read("Tarnoval.Dat"), c.after) << c.before;
  }
}

TEST(Pibench, TwoRunsAddTwoLinesWithTheSameIdentifier) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir;
  dir.write("Tarnoval.Dat", "MYBOX\n");
  run_program(dir, "1000\n", clock_from("2026-12-08 12:00:00"));
  // The second run's last line is the first run's added line, and it still yields the identifier
  // MYBOX. Repeated runs therefore add identical lines.
  run_program(dir, "1000\n", clock_from("2026-12-08 12:00:00"));
  EXPECT_EQ(dir.read("Tarnoval.Dat"), "MYBOX\n" + added_line("MYBOX") + added_line("MYBOX"));
}

// Files that cannot be opened, written or extended. Whatever stop ends a
// run, it leaves one log line; a result only where the timed computation
// ran to its end.
TEST(Pibench, FileFaultsStopWithTheirCodes) {
  struct Case {
    std::string what;
    void (*prepare)(const ScratchDir&);
    long size_limit;
    std::string last_line, stop;
    bool before_the_clock = false;  // the stop comes before a duration matters
    bool timed_to_the_end = false;
    std::vector<std::string> arguments = {};
  };
  const auto nothing = [](const ScratchDir&) {};
  // Stop codes: 1000 or 1001 when PI.Tst or PI.OUT cannot be opened, 903 when PI.OUT cannot be
  // written, 1002 or 912 when Tarnoval.Dat cannot be opened or extended. At 8000 digits, 12800
  // bytes hold PI.OUT's first block of about 80 rows, but not the second.
  const Case cases[] = {
      {"PI.Tst a directory", [](const ScratchDir& d) { std::filesystem::create_directory(d / "PI.Tst"); }, -1,
       " Error opening Pi.Tst\n", "1000", true},
      {"PI.OUT a directory", [](const ScratchDir& d) { std::filesystem::create_directory(d / "PI.OUT"); }, -1,
       " Error opening Pi.Out\n", "1001", true},
      {"PI.OUT past the file-size limit", nothing, 1000, " Write error.\n", "903"},
      {"PI.OUT full in the second series",
       nothing,
       12800,
       " Write error.\n",
       "903",
       false,
       false,
       {"--digits", "8000"}},
      {"PI.OUT full in the first copy's second series",
       nothing,
       12800,
       " Write error.\n",
       "903",
       false,
       false,
       {"--digits", "8000", "--copies", "2"}},
      {"Tarnoval.Dat a directory",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "Tarnoval.Dat");
         std::filesystem::create_directory(d / "Tarnoval.Dat");
       },
       -1, " Error opening Tarnoval.Dat\n", "1002", false, true},
      {"Tarnoval.Dat past the file-size limit",
       [](const ScratchDir& d) { d.write("Tarnoval.Dat", std::string(5000, '#') + "\nMYBOX\n"); }, 5020,
       " Error reading/writing benchmark file.\n", "912", false, true},
  };
  for (const Case& c : cases) {
    // Windows runs only the open failures, which come before any timing.
    if (target().windows && !c.before_the_clock) {
      std::cout << "not on Windows (no fake clock or file-size limit): " << c.what << "\n";
      continue;
    }
    const ScratchDir dir;
    dir.write("Tarnoval.Dat", "MYBOX\n");
    c.prepare(dir);
    // When Tarnoval.Dat is a directory there is nothing to compare afterwards.
    const std::string record_before =
        std::filesystem::is_regular_file(dir / "Tarnoval.Dat") ? dir.read("Tarnoval.Dat") : "";
    RunOptions options = clock_from("2026-12-08 12:00:00");
    options.file_size_limit = c.size_limit;
    // A limit below a log line's length leaves no room for the log.
    const bool logged = c.size_limit < 0 || c.size_limit > 4000;
    options.arguments = c.arguments;
    if (logged) options.arguments.insert(options.arguments.end(), {"--log", "runs.jsonl"});
    const Outcome r = run_program(dir, "1000\n", options);
    ASSERT_GE(r.out.size(), c.last_line.size()) << c.what;
    // Only the console's last line is fixed: it names the failure.
    EXPECT_EQ(r.out.substr(r.out.size() - c.last_line.size()), c.last_line) << c.what;
    EXPECT_EQ(r.err, "STOP " + c.stop + " statement executed\n") << c.what;
    EXPECT_EQ(r.exit_status, 1) << c.what;
    if (!record_before.empty()) {
      EXPECT_EQ(dir.read("Tarnoval.Dat"), record_before) << c.what;
    }
    if (!logged) continue;
    const std::vector<nlohmann::json> runs = log_lines(dir.read("runs.jsonl"));
    ASSERT_EQ(runs.size(), 1u) << c.what;
    // result and precise_figure appear only where the computation was timed to its end; figure is
    // never recorded on a stop.
    EXPECT_EQ(runs[0]["stop"], std::stoi(c.stop)) << c.what;
    EXPECT_EQ(runs[0]["result"], c.timed_to_the_end ? nlohmann::json("correct") : nlohmann::json()) << c.what;
    EXPECT_EQ(runs[0]["precise_figure"].is_null(), !c.timed_to_the_end) << c.what;
    EXPECT_TRUE(runs[0]["figure"].is_null()) << c.what;
  }
}

// PI.Tst keeps what was written before the failure; a first write that
// cannot fit keeps PI.OUT's old content.
TEST(Pibench, WriteFailureKeepsWhatWasWrittenBefore) {
  SKIP_ON_WINDOWS("no file-size limit");
  const ScratchDir dir;
  // PI.Tst's 500 old bytes and PI.OUT's old line are in place before the run.
  dir.write("PI.Tst", std::string(500, 'o'));
  dir.write("PI.OUT", "old digits\n");
  RunOptions o = clock_from("2026-12-08 12:00:00");
  o.file_size_limit = 1000;  // below the first block of PI.OUT
  const Outcome r = run_program(dir, "1000\n", o);
  EXPECT_EQ(r.err, "STOP 903 statement executed\n");
  // PI.Tst keeps the two records written before the failure and nothing of its 500 old bytes.
  EXPECT_EQ(dir.read("PI.Tst"), " Speed test data: dimension is   251\n Start time 12:00:00\n");
  // PI.OUT keeps its old line: a first block that cannot fit never replaces it.
  EXPECT_EQ(dir.read("PI.OUT"), "old digits\n");
}

// As an unprivileged user: read-only files and a directory where nothing
// can be created.
TEST(Pibench, ReadOnlyFilesAsAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change user";
  SKIP_ON_WINDOWS("wine keeps its prefix in the user's home");
  // setpriv runs the program as uid and gid 65534 with no supplementary groups.
  const std::vector<std::string> as_nobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  // A copy of the program where nobody can reach it: the build may lie in a
  // directory only its owner may enter.
  const ScratchDir bin;
  // The scratch directory's mode is widened so that uid 65534 can enter it and run the copies.
  chmod(bin.path().c_str(), 0755);
  const auto copy_for_nobody = [&](const std::filesystem::path& file) {
    const std::filesystem::path copy = bin / file.filename();
    std::filesystem::copy_file(file, copy);
    chmod(copy.c_str(), 0755);
    return copy.string();
  };
  const std::string program = copy_for_nobody(target().program);
  std::string fake_clock;  // the libraries, a list separated by colons
  std::istringstream libraries(target().fake_time_library);
  for (std::string library; std::getline(libraries, library, ':');) {
    // Each library is copied the same way, and the colon-separated list is rebuilt from the
    // copies' paths.
    fake_clock += (fake_clock.empty() ? "" : ":") + copy_for_nobody(library);
  }
  // A run as nobody in a writable directory where `name` may only be read.
  const auto run_with_read_only = [&](const ScratchDir& dir, const std::string& name, const std::string& content,
                                      const std::vector<std::string>& arguments = {}) {
    dir.write(name, content);
    // The file is read-only (0444) while the directory is writable by anyone, so only that one
    // file resists writing.
    chmod((dir / name).c_str(), 0444);
    chmod(dir.path().c_str(), 0777);
    RunOptions o = clock_from("2026-12-08 12:00:00");
    o.prefix = as_nobody;
    o.program = program;
    o.fake_time_library = fake_clock;
    o.arguments = arguments;
    return run_program(dir, "1000\n", o);
  };
  {
    const ScratchDir dir;
    // PI.OUT read-only: stop 903, the old digits kept, and PI.Tst holding its first two records,
    // as in WriteFailureKeepsWhatWasWrittenBefore.
    const Outcome r = run_with_read_only(dir, "PI.OUT", "old digits\n");
    EXPECT_EQ(r.err, "STOP 903 statement executed\n");
    EXPECT_EQ(dir.read("PI.OUT"), "old digits\n");
    EXPECT_EQ(dir.read("PI.Tst"), " Speed test data: dimension is   251\n Start time 12:00:00\n");
  }
  {
    const ScratchDir dir;
    // Tarnoval.Dat read-only: the figure is printed first, then the failure and stop 912, and the
    // record file is unchanged.
    const Outcome r = run_with_read_only(dir, "Tarnoval.Dat", "MYBOX\n", {"--log", "runs.jsonl"});
    EXPECT_NE(r.out.find(" MYBOX" + std::string(45, ' ') + "  300.\n Error reading/writing benchmark file.\n"),
              std::string::npos);
    EXPECT_EQ(r.err, "STOP 912 statement executed\n");
    EXPECT_EQ(dir.read("Tarnoval.Dat"), "MYBOX\n");
    // The log names the machine whose line could not be added.
    const nlohmann::json logged = nlohmann::json::parse(dir.read("runs.jsonl"));
    EXPECT_EQ(logged["stop"], 912);
    EXPECT_EQ(logged["identifier"], "MYBOX");
    EXPECT_TRUE(logged["figure"].is_null());
  }
  {
    const ScratchDir dir;
    dir.write("PI.Tst", "kept\n");
    // A directory uid 65534 may not write to: the run stops with 1001 at PI.OUT, and PI.Tst keeps
    // its bytes.
    chmod(dir.path().c_str(), 0555);
    RunOptions o;
    o.prefix = as_nobody;
    o.program = program;
    const Outcome r = run_program(dir, "1000\n", o);
    EXPECT_EQ(r.out.substr(r.out.size() - 22), " Error opening Pi.Out\n");
    EXPECT_EQ(r.err, "STOP 1001 statement executed\n");
    EXPECT_EQ(dir.read("PI.Tst"), "kept\n");
  }
}

// A wrong result, from a faulty machine: stop 904 with the first wrong
// decimal, PI.OUT and PI.Tst kept as evidence, no figure recorded.
TEST(Pibench, WrongResultStopsWithoutAFigure) {
  struct Case {
    std::string fault_group;  // empty: no fault
    std::string last_line, err;
  };
  // wrong_from is group × 4 + 1, so groups 0, 124 and 249 give decimals 1, 497 and 997. 249 is the
  // last of the 250 groups in 1000 digits.
  const Case cases[] = {
      {"", " MYBOX" + std::string(45, ' ') + "  300.\n", ""},
      {"0", " The result is wrong from decimal 1\n", "STOP 904 statement executed\n"},
      {"124", " The result is wrong from decimal 497\n", "STOP 904 statement executed\n"},
      {"249", " The result is wrong from decimal 997\n", "STOP 904 statement executed\n"},
  };
  for (const Case& c : cases) {
    // The case without a fault checks the figure 300, which needs the fake clock.
    if (target().windows && c.err.empty()) {
      std::cout << "not on Windows (no fake clock): the figure of the run without a fault\n";
      continue;
    }
    const ScratchDir dir;
    dir.write("Tarnoval.Dat", "MYBOX\n");
    RunOptions o = clock_from("2026-12-08 12:00:00");
    // with_fault is set in every case, so the case without PIBENCH_FAULT_GROUP shows that the
    // variable alone causes the fault.
    o.with_fault = true;
    if (!c.fault_group.empty()) o.env.push_back("PIBENCH_FAULT_GROUP=" + c.fault_group);
    const Outcome r = run_program(dir, "1000\n", o);
    ASSERT_GE(r.out.size(), c.last_line.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.last_line.size()), c.last_line) << c.fault_group;
    EXPECT_EQ(r.err, c.err) << c.fault_group;
    EXPECT_EQ(r.exit_status, c.err.empty() ? 0 : 1) << c.fault_group;
    EXPECT_EQ(dir.read("Tarnoval.Dat"), c.err.empty() ? "MYBOX\n" + added_line("MYBOX") : "MYBOX\n");
    // 100 bytes is all four PI.Tst records: 37 + 21 + 21 + 21.
    EXPECT_EQ(dir.read("PI.Tst").size(), 100u) << c.fault_group;
    const std::string pi_out = dir.read("PI.OUT"), right = expected_pi_out(1000);
    // PI.OUT keeps its full length after a wrong result; only its content differs.
    EXPECT_EQ(pi_out.size(), right.size());
    EXPECT_EQ(pi_out == right, c.err.empty()) << c.fault_group;
  }
}

// An uninterrupted run: its PI.OUT, and random moments well inside it, so
// that a signal always lands before the run ends, on a machine of any speed.
struct WholeRun {
  std::string pi_out;
  int duration_ms;
  // A moment from 0 to 40 % of the uninterrupted run, in milliseconds. A 5000 ms run gives moments
  // from 0 to 2000 ms.
  int moment(std::mt19937& rng) const { return std::uniform_int_distribution<int>(0, duration_ms * 4 / 10)(rng); }
};

WholeRun run_whole(const std::string& answer) {
  const ScratchDir dir;
  const auto start = std::chrono::steady_clock::now();
  // No fake clock, so duration_ms is this machine's real run time.
  run_program(dir, answer);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return {dir.read("PI.OUT"), int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())};
}

// When a signal comes: after a delay, or as soon as PI.OUT's old content is gone.
constexpr int kAtFirstPiOutWrite = -1;

// A run of `answer` digits ended by `sig` at `delay_ms`, over result files
// longer than it writes: it ends by the signal, each result file is either
// untouched or a prefix of this run's bytes (`pi_out` for PI.OUT), and the
// record file is untouched.
void expect_interrupted_run_leaves_no_mix(int sig, int delay_ms, const std::string& answer, const std::string& pi_out) {
  const ScratchDir dir;
  // The stale files are far longer than what the run writes: 4000 bytes for PI.Tst, and PI.OUT's
  // full length plus 1000. An in-place overwrite cut short would therefore leave '#' bytes at the
  // end.
  const std::string stale_tst(4000, '#'), stale_out(pi_out.size() + 1000, '#');
  dir.write("PI.Tst", stale_tst);
  dir.write("PI.OUT", stale_out);
  dir.write("Tarnoval.Dat", "MYBOX\n");
  std::thread killer;
  RunOptions o;
  o.started = [&](pid_t pid) {
    // The thread copies the pid, signal, delay and path, so it reads nothing from the test's
    // frame.
    killer = std::thread([pid, sig, delay_ms, pi_out_file = dir / "PI.OUT"] {
      if (delay_ms == kAtFirstPiOutWrite) {
        while (still_stale(pi_out_file) && kill(pid, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      }
      kill(pid, sig);
    });
  };
  const Outcome r = run_program(dir, answer, o);
  killer.join();
  const std::string when =
      strsignal(sig) + std::string(delay_ms == kAtFirstPiOutWrite ? " at PI.OUT's first write"
                                                                  : " after " + std::to_string(delay_ms) + " ms");
  // The child must end by the signal itself, not by a handler that then exits normally.
  EXPECT_EQ(r.signal, sig) << when;
  EXPECT_EQ(dir.read("Tarnoval.Dat"), "MYBOX\n") << when;
  const std::string tst = dir.read("PI.Tst"), out = dir.read("PI.OUT");
  // PI.Tst is either untouched or wholly new, with no '#' left from its old content.
  EXPECT_TRUE(tst == stale_tst || tst.find('#') == std::string::npos) << when << ": " << tst.substr(0, 80);
  // PI.OUT is untouched or a prefix of the uninterrupted run's PI.OUT: never new bytes followed by
  // old ones.
  EXPECT_TRUE(out == stale_out || pi_out.compare(0, out.size(), out) == 0) << when << ": " << out.substr(0, 80);
  if (delay_ms == kAtFirstPiOutWrite) {
    // When the signal waits for the first write, PI.OUT must already differ from its stale
    // content.
    EXPECT_NE(out, stale_out) << when;
  }
}

TEST(Pibench, InterruptedRunsEndByTheSignal) {
  SKIP_ON_WINDOWS("POSIX signals; the console events have no test driver under wine");
  const std::string answer = emulated_or("32000\n", "8000\n");
  const WholeRun whole = run_whole(answer);
  // A fixed seed gives the same sequence of draws on every run of the test.
  std::mt19937 rng(99);
  for (int round = 0; round < 12; ++round) {
    // Rounds 0 to 9 use random moments and rounds 10 and 11 the first write of PI.OUT. Even rounds
    // send SIGINT and odd rounds SIGTERM, so each signal meets both kinds of moment.
    const int moment = round >= 10 ? kAtFirstPiOutWrite : whole.moment(rng);
    expect_interrupted_run_leaves_no_mix(round % 2 == 0 ? SIGINT : SIGTERM, moment, answer, whole.pi_out);
  }
}

// The other signals that end a process, SIGKILL among them: the files are
// right by construction, with no handler involved.
TEST(Pibench, EverySignalThatEndsTheRunLeavesNoMixedFiles) {
  SKIP_ON_WINDOWS("POSIX signals");
  const rlimit no_core{0, 0};
  // Core dumps are disabled and the child inherits the limit, so signals whose default action
  // dumps core, such as SIGQUIT and SIGXCPU, leave no core file.
  setrlimit(RLIMIT_CORE, &no_core);
  const std::string answer = emulated_or("30000\n", "8000\n");
  const WholeRun whole = run_whole(answer);
  std::mt19937 rng(7);
  for (const int sig : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGKILL}) {
    expect_interrupted_run_leaves_no_mix(sig, whole.moment(rng), answer, whole.pi_out);
  }
  // Two signals are also sent at PI.OUT's first write, SIGKILL among them, when no handler can
  // run.
  for (const int sig : {SIGHUP, SIGKILL}) {
    expect_interrupted_run_leaves_no_mix(sig, kAtFirstPiOutWrite, answer, whole.pi_out);
  }
}

// Closed standard streams are the null device: console lines and the stop
// message never land in a result file. (The real clock: libfaketime would
// take a closed descriptor itself.)
TEST(Pibench, ClosedStandardStreamsNeverReachAResultFile) {
  SKIP_ON_WINDOWS("wine itself needs the standard descriptors");
  const auto records_of = [](const std::string& tst) {
    std::string shape;
    // Reduces PI.Tst to the first 12 characters of each record, such as " Speed test |", so the
    // kinds of record are compared without their times.
    for (std::size_t at = 0; at < tst.size(); at = tst.find('\n', at) + 1) shape += tst.substr(at, 12) + "|";
    return shape;
  };
  const std::string two_records = " Speed test | Start time |";
  struct Case {
    std::vector<int> closed;
    bool full_pi_out;  // PI.OUT past a file-size limit: stop 903 after two PI.Tst records
    int exit_status;
    std::string tst_records;
  };
  // With only standard output closed, the run finishes with four records and a correct PI.OUT.
  // With standard error closed and PI.OUT full, it stops after two. With standard input closed, it
  // ends at the prompt with status 1 and no PI.Tst.
  const Case cases[] = {
      {{1}, false, 0, two_records + " End time   | Duration is|"},
      {{2}, true, 1, two_records},
      {{1, 2}, true, 1, two_records},
      {{0}, false, 1, ""},
      {{0, 1, 2}, false, 1, ""},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    RunOptions o;
    o.closed = c.closed;
    if (c.full_pi_out) o.file_size_limit = 1000;
    const Outcome r = run_program(dir, "1000\n", o);
    std::string what = "closed";
    for (const int fd : c.closed) what += " " + std::to_string(fd);
    EXPECT_EQ(r.exit_status, c.exit_status) << what;
    EXPECT_EQ(std::filesystem::exists(dir / "PI.Tst") ? records_of(dir.read("PI.Tst")) : "", c.tst_records) << what;
    if (c.exit_status == 0) {
      EXPECT_EQ(dir.read("PI.OUT"), expected_pi_out(1000)) << what;
    }
  }
}

// A file that never ends or never takes its bytes (a FIFO, a device) is one
// that cannot be opened, at once; the null device takes the file's place,
// and a run over it ends normally.
TEST(Pibench, FilesThatAreNotRegularFiles) {
  SKIP_ON_WINDOWS("no FIFOs or device files in a Windows folder");
  const auto fifo = [](const std::filesystem::path& p) { mkfifo(p.c_str(), 0644); };
  const auto zero = [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); };
  const auto full = [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/full", p); };
  const auto null = [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/null", p); };
  struct Case {
    std::string file, what;
    void (*make)(const std::filesystem::path&);
    int exit_status;
    std::string last_line;
  };
  // With the null device as any one of the three files, the run ends normally. No identifier
  // exists, so the console shows 50 blanks and "300.".
  const Case cases[] = {
      {"Tarnoval.Dat", "FIFO", fifo, 1, " Error opening Tarnoval.Dat\n"},
      {"Tarnoval.Dat", "/dev/zero", zero, 1, " Error opening Tarnoval.Dat\n"},
      {"Tarnoval.Dat", "/dev/null", null, 0, " " + kBlank50 + "  300.\n"},
      {"PI.Tst", "FIFO", fifo, 1, " Error opening Pi.Tst\n"},
      {"PI.Tst", "/dev/full", full, 1, " Error opening Pi.Tst\n"},
      {"PI.Tst", "/dev/null", null, 0, " " + kBlank50 + "  300.\n"},
      {"PI.OUT", "FIFO", fifo, 1, " Error opening Pi.Out\n"},
      {"PI.OUT", "/dev/zero", zero, 1, " Error opening Pi.Out\n"},
      {"PI.OUT", "/dev/null", null, 0, " " + kBlank50 + "  300.\n"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    c.make(dir / c.file);
    std::thread watchdog;
    std::atomic<bool> done = false;
    RunOptions o = clock_from("2026-12-08 12:00:00");
    o.started = [&](pid_t pid) {
      watchdog = std::thread([pid, &done] {
        // The watchdog waits up to 100 × 50 ms = 5 s, checking `done` between sleeps, and kills a
        // child that is still running.
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) kill(pid, SIGKILL);
      });
    };
    const Outcome r = run_program(dir, "1000\n", o);
    // done is set before join, so the watchdog stops at its next check instead of waiting out the
    // 5 s.
    done = true;
    watchdog.join();
    const std::string what = c.file + " as " + c.what;
    // A child killed by the watchdog shows up as a signal and is reported as a hang.
    EXPECT_EQ(r.signal, 0) << what << " hangs";
    EXPECT_EQ(r.exit_status, c.exit_status) << what;
    ASSERT_GE(r.out.size(), c.last_line.size()) << what;
    EXPECT_EQ(r.out.substr(r.out.size() - c.last_line.size()), c.last_line) << what;
  }
}

// Record files that are large or odd: time grows with the size, memory does not.
TEST(Pibench, LargeRecordFiles) {
  NEEDS_FAKE_CLOCK();
  // Returns the run's seconds as measured by the test's own clock.
  const auto run_with = [](const std::string& content, const std::string& identifier) {
    const ScratchDir dir;
    dir.write("Tarnoval.Dat", content);
    const auto begin = std::chrono::steady_clock::now();
    RunOptions o = clock_from("2026-12-08 12:00:00");
    o.measure_memory = true;
    const Outcome r = run_program(dir, "1000\n", o);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(r.exit_status, 0);
    expect_small_peak_memory(r);
    const std::string after = dir.read("Tarnoval.Dat");
    // Each run adds 67 bytes, plus one newline if the old content does not end with one.
    EXPECT_EQ(after.size(), content.size() + (content.back() == '\n' ? 0 : 1) + 67);
    EXPECT_EQ(after.substr(after.size() - 67), added_line(identifier));
    return seconds;
  };
  std::string lines;
  // A million lines; the last one, "computer 999999", is the identifier.
  for (int i = 0; i < 1'000'000; ++i) lines += "computer " + std::to_string(i) + "\n";
  const double one_million = run_with(lines, "computer 999999");
  const double two_million = run_with(lines + lines, "computer 999999");
  // Doubling the file may take at most 3.5 times as long plus half a second, a bound a time
  // quadratic in the size would typically exceed.
  EXPECT_LT(two_million, 3.5 * one_million + 0.5);
  // Ten million bytes on one line with no newline: the identifier is its first 50 bytes, and
  // memory must still stay bounded.
  run_with(std::string(10'000'000, 'L'), std::string(50, 'L'));
}

// Runs that end at the same moment: every added line whole, none lost.
TEST(Pibench, SimultaneousRunsAppendWholeLines) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir;
  dir.write("Tarnoval.Dat", "MYBOX\n");
  // Sixteen processes on the same fake clock end together and all append to one file.
  constexpr int kRuns = 16;
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.emplace_back([&] { run_program(dir, "1000\n", clock_from("2026-12-08 12:00:00")); });
  }
  for (auto& t : runs) t.join();
  std::string expected = "MYBOX\n";
  for (int i = 0; i < kRuns; ++i) expected += added_line("MYBOX");
  // Exactly sixteen identical whole lines must follow MYBOX: none lost, split or interleaved.
  EXPECT_EQ(dir.read("Tarnoval.Dat"), expected);
}

TEST(Pibench, ValgrindFindsNoMemoryErrors) {
  if (kSanitized) GTEST_SKIP() << "valgrind does not run sanitized programs";
  SKIP_UNDER_EMULATOR("valgrind would check the emulator, not the program");
  const ScratchDir dir;
  RunOptions o;
  // Any memory error makes valgrind exit with 99, and definite and indirect leaks count as errors,
  // so status 0 means none was found.
  o.prefix = {"valgrind", "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect"};
  const Outcome r = run_program(dir, "1000\n", o);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The summary must also report zero errors, in addition to the exit status being 0.
  EXPECT_NE(r.err.find("ERROR SUMMARY: 0 errors"), std::string::npos) << r.err;
}

}  // namespace
