// --digits, --runs, --warmup and --batches as a user runs them: the answer given on
// the command line, a batch's files, record and log lines, its console,
// argument errors, and a run that another process slows down.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/driver/program.hpp"

namespace {

// --digits D writes every byte that the answer D on standard input writes.
TEST(Batch, DigitsAnswersTheDialogue) {
  // Both runs start from the same fake clock time, so their figures, console and files can be
  // compared byte for byte.
  NEEDS_FAKE_CLOCK();
  // 4 is the least digit count that --digits accepts; the argument errors below reject 3.
  for (const std::string digits : {"4", "1000", "4999"}) {
    const ScratchDir piped, given;
    for (const ScratchDir* dir : {&piped, &given}) dir->write("Tarnoval.Dat", "MYBOX\n");
    // The piped run answers the prompt on standard input, while the given run passes the same
    // number as an argument with empty input, so any difference in prompting or checking would
    // show in out or err.
    const Outcome a = run_program(piped, digits + "\n", clock_from("2026-12-08 12:00:00"));
    RunOptions o = clock_from("2026-12-08 12:00:00");
    o.arguments = {"--digits", digits};
    const Outcome b = run_program(given, "", o);
    EXPECT_EQ(b.out, a.out) << digits;
    EXPECT_EQ(b.err, a.err) << digits;
    EXPECT_EQ(b.exit_status, a.exit_status) << digits;
    // Tarnoval.Dat is compared too, since each run appends its record line to it.
    for (const char* file : {"PI.OUT", "PI.Tst", "Tarnoval.Dat"}) EXPECT_EQ(given.read(file), piped.read(file)) << file;
  }
}

// A bad option or value starts nothing.
TEST(Batch, ArgumentErrors) {
  const ScratchDir dir;
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Each range is probed one past each end, along with malformed numbers ("1e3", "-5"), a value
  // too large for an int, a repeated option, a missing value, options that must come first,
  // --pause without --batches, and a stray argument.
  const Case cases[] = {
      {{"--digits", "3"}, "--digits needs a whole number from 4 to 64000, not '3'"},
      {{"--digits", "64001"}, "--digits needs a whole number from 4 to 64000, not '64001'"},
      {{"--digits", "1e3"}, "--digits needs a whole number from 4 to 64000, not '1e3'"},
      {{"--digits", "-5"}, "--digits needs a whole number from 4 to 64000, not '-5'"},
      {{"--runs", "0"}, "--runs needs a whole number from 1 to 1000, not '0'"},
      {{"--runs", "99999999999"}, "--runs needs a whole number from 1 to 1000, not '99999999999'"},
      {{"--warmup", "101"}, "--warmup needs a whole number from 0 to 100, not '101'"},
      {{"--runs", "2", "--runs", "3"}, "--runs is given twice"},
      {{"--runs"}, "--runs needs a number"},
      {{"--runs", "2", "--report"}, "--report does not go with the run options: give it first"},
      {{"--batches", "2", "--version"}, "--version does not go with the run options: give it first"},
      {{"--pause", "5"}, "--pause is the wait between batches: give --batches too"},
      {{"--runs", "3", "--pause", "0"}, "--pause is the wait between batches: give --batches too"},
      {{"--digits", "1000", "extra"}, "unexpected argument 'extra'"},
      {{"--copies", "0"}, "--copies needs 'all' or a whole number from 1 to 1024, not '0'"},
      {{"--copies", "1025"}, "--copies needs 'all' or a whole number from 1 to 1024, not '1025'"},
      {{"--copies", "ALL"}, "--copies needs 'all' or a whole number from 1 to 1024, not 'ALL'"},
      {{"--copies"}, "--copies needs 'all' or a number"},
      {{"--batches", "0"}, "--batches needs a whole number from 1 to 100, not '0'"},
      {{"--batches", "101"}, "--batches needs a whole number from 1 to 100, not '101'"},
      {{"--pause", "-1"}, "--pause needs a whole number from 0 to 86400, not '-1'"},
      {{"--pause", "86401"}, "--pause needs a whole number from 0 to 86400, not '86401'"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.arguments = c.arguments;
    // "1000\n" would be a valid answer on standard input, so any refusal here comes from the
    // arguments alone.
    const Outcome r = run_program(dir, "1000\n", o);
    // Argument errors exit with 2, unlike the 1 of a stop during a run (see the stopped run
    // below).
    EXPECT_EQ(r.exit_status, 2) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    EXPECT_EQ(r.err, "pibench: " + c.error + " (see pibench --help)\n");
  }
  // One directory serves every case, so checking once at the end shows that no case created a file
  // of any kind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Each measured run writes, records and logs as a plain run; a warm-up run
// nothing. The console is the batch's own.
TEST(Batch, ShortBatchFilesAndLogLines) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir, plain;
  for (const ScratchDir* d : {&dir, &plain}) d->write("Tarnoval.Dat", "MYBOX\n");
  // A plain run at the same start time gives the PI.OUT that the batch must match.
  run_program(plain, "1000\n", clock_from("2026-12-08 12:00:00"));
  RunOptions o = clock_from("2026-12-08 12:00:00");
  o.arguments = {"--warmup", "2", "--log", "runs.jsonl", "--runs", "3", "--digits", "1000"};
  const Outcome r = run_program(dir, "", o);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("PI.OUT"), plain.read("PI.OUT"));
  // Three record lines for the three measured runs; the two warm-up runs add none.
  EXPECT_EQ(dir.read("Tarnoval.Dat"), "MYBOX\n" + added_line("MYBOX") + added_line("MYBOX") + added_line("MYBOX"));
  const std::vector<nlohmann::json> runs = log_lines(dir.read("runs.jsonl"));
  ASSERT_EQ(runs.size(), 3u);
  for (const nlohmann::json& run : runs) {
    EXPECT_EQ(run["digits"], 1000);
    EXPECT_EQ(run["figure"], 300.0);
  }
  std::istringstream console(r.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(console, line);) lines.push_back(line);
  // Eight lines are expected: the header, 2 warm-ups, 3 runs, the figures summary and the
  // disturbed summary.
  ASSERT_GE(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[0], "pibench: 3 runs of 1000 digits, 2 warm-up runs, log runs.jsonl");
  EXPECT_TRUE(lines[1].starts_with("warm-up 1 of 2: ")) << lines[1];
  // On the fake clock each run takes 2 s and almost no processor time.
  EXPECT_TRUE(lines[3].starts_with("run 1 of 3: 2 s, recorded 300.0000, precise 300, disturbed: cpu share 0.0"))
      << lines[3];
  EXPECT_TRUE(lines[5].starts_with("run 3 of 3: 2 s, recorded 300.0000, precise 300, disturbed: ")) << lines[5];
  EXPECT_EQ(lines[6], "precise figures: median 300, best 300, worst 300, spread 0.0%");
  // On the fake clock every run counts as disturbed, so the batch has no clean run.
  EXPECT_EQ(lines[7], "disturbed: 3 of 3 runs; no clean run");

  // A stop in a run ends the batch with it: nothing after the first run.
  dir.write("Tarnoval.Dat", "");
  std::filesystem::permissions(dir / "Tarnoval.Dat", std::filesystem::perms::none);
  std::filesystem::remove(dir / "Tarnoval.Dat");
  // Tarnoval.Dat is replaced by a directory of the same name, so the first run fails to open it as
  // a file.
  std::filesystem::create_directory(dir / "Tarnoval.Dat");
  o.arguments = {"--runs", "3", "--digits", "1000"};
  const Outcome stopped = run_program(dir, "", o);
  EXPECT_EQ(stopped.exit_status, 1);
  // The stop message goes to standard error, and only the header and the open error reach standard
  // output, so no later run started.
  EXPECT_EQ(stopped.err, "STOP 1002 statement executed\n");
  EXPECT_EQ(stopped.out, "pibench: 3 runs of 1000 digits, 0 warm-up runs, no log\n Error opening Tarnoval.Dat\n");
}

// --batches B: B batches one after another, each with its warm-up, each
// logged under a name of its own with its runs counted from 1, and the
// report counts them as batches.
TEST(Batch, BatchesOneAfterAnother) {
  NEEDS_FAKE_CLOCK();
  const ScratchDir dir;
  dir.write("Tarnoval.Dat", "MYBOX\n");
  RunOptions o = clock_from("2026-12-08 12:00:00");
  // 3 batches of 2 runs give 6 log lines, since the warm-up run of each batch is not logged.
  o.arguments = {"--batches", "3", "--runs", "2", "--warmup", "1", "--digits", "1000", "--log", "runs.jsonl"};
  const Outcome r = run_program(dir, "", o);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::vector<nlohmann::json> runs = log_lines(dir.read("runs.jsonl"));
  ASSERT_EQ(runs.size(), 6u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Run numbers restart in each batch: 1, 2, 1, 2, 1, 2.
    EXPECT_EQ(runs[i]["run"], i % 2 + 1);
    // i - i % 2 is the first run of i's batch (i = 5 gives 4), so both runs of a batch share its
    // name.
    EXPECT_EQ(runs[i]["batch"] == runs[i - i % 2]["batch"], true) << i;
    if (i >= 2) {
      // i - 2 is the same run of the previous batch (i = 2 gives 0), so each batch's name differs
      // from the one before.
      EXPECT_NE(runs[i]["batch"], runs[i - 2]["batch"]) << i;
    }
  }
  EXPECT_TRUE(
      r.out.starts_with("pibench: 3 batches of 2 runs of 1000 digits, 1 warm-up run each, log runs.jsonl\n"
                        "batch 1 of 3\nwarm-up 1 of 1: "))
      << r.out;
  // On the fake clock every run is disturbed: no batch has a median.
  EXPECT_TRUE(
      r.out.ends_with("batches: medians of their clean runs -, -, -\n"
                      "between batches: fewer than 2 batches with a clean run\n"))
      << r.out;
  // Reset so the report reads only the log written above, with no clock or earlier arguments.
  o = RunOptions{};
  o.arguments = {"--report", "--format", "csv", "--all-runs", "--group-by", "none", "runs.jsonl"};
  // The row counts 6 runs over 3 batches, all at 300, with the machine as its own reference and
  // all 6 runs disturbed.
  EXPECT_EQ(run_program(dir, "", o).out,
            "machine,digits,runs,batches,median,best,worst,spread,relative,median_low,median_high,relative_low,"
            "relative_high,verdict,basis,disturbed,copies,scaling,left_out,relative_history,changes,newest_change,"
            "rule,reference,paired_with,paired_ratio,paired_low,paired_high,paired_verdict,paired_pairs,paired_session,"
            "group\nMYBOX,1000,6,3,300,300,300,0.0000,1.0000,300,300,,,reference,,6,1,,0,1.0000,,,,MYBOX,,,,,,,,\n");
}

// A process pinned to the run's processor takes half its time: the run is
// found disturbed.
TEST(Batch, APinnedCompetitorDisturbsTheRun) {
  SKIP_ON_WINDOWS("no processor pinning under wine");
  SKIP_UNDER_EMULATOR("the emulator's own threads share the processor");
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // A set holding processor 0 alone, shared by the competitor and the taskset prefix.
  CPU_SET(0, &cpus);
  std::atomic<bool> done{false};
  // The competitor pins itself to processor 0 and spins there until done is set, competing with
  // the program for that processor.
  std::thread competitor([&] {
    pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);
    // A relaxed load is enough, since the loop only needs to see the flag eventually.
    while (!done.load(std::memory_order_relaxed)) {
    }
  });
  const ScratchDir dir;
  RunOptions o;
  o.prefix = {"taskset", "-c", "0"};
  // 16000 digits makes the run long enough for the competitor to take a share of its processor
  // time.
  o.arguments = {"--runs", "1", "--digits", "16000", "--log", "runs.jsonl"};
  const Outcome r = run_program(dir, "", o);
  // Stopped only after the program has returned, so the competitor runs for the whole run.
  done = true;
  competitor.join();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::vector<nlohmann::json> runs = log_lines(dir.read("runs.jsonl"));
  ASSERT_EQ(runs.size(), 1u);
  // The log's disturbed entry must be a non-empty array whose first reason is a cpu share below 1.
  ASSERT_TRUE(runs[0]["disturbed"].is_array()) << runs[0];
  ASSERT_FALSE(runs[0]["disturbed"].empty()) << runs[0];
  EXPECT_TRUE(runs[0]["disturbed"][0].get<std::string>().starts_with("cpu share 0.")) << runs[0]["disturbed"];
  EXPECT_NE(r.out.find(", disturbed: cpu share 0."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("disturbed: 1 of 1 runs; no clean run"), std::string::npos) << r.out;
}

}  // namespace
