// --until P as a user runs it: its argument errors, and runs on the fake
// clock (each run disturbed, so only the crafted log's batches count)
// that stop decided or at the cap.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/driver/program.hpp"

namespace {

// A log of `batches` one-run batches of `machine` at 1000 digits, around
// `level` by a fixed wobble of `wobble` (0.01: 1 %), a day before the runs.
std::string crafted_log(const std::string& machine, int batches, double level, double wobble) {
  // Each batch becomes one JSON object dumped on its own newline-ended line, so the log has
  // exactly `batches` lines.
  std::string text;
  // The batch id is the machine name plus b, such as "MYBOX0". "run": 1 gives each batch a single
  // run. The figure for level 300 and wobble 0.01 is 300 at b=0 and about 302.03 at b=1, since
  // sin(2.4) is about 0.675.
  for (int b = 0; b < batches; ++b) {
    nlohmann::json line = {
        {"pibench", "1.1.0"},
        {"start", "2026-12-07T" + std::to_string(10 + b / 60) + ":" + std::to_string(10 + b % 50) + ":00+00:00"},
        {"batch", machine + std::to_string(b)},
        {"run", 1},
        {"identifier", machine},
        {"digits", 1000},
        {"precise_figure", level * (1 + wobble * std::sin(b * 2.4))},
        {"result", "correct"}};
    text += line.dump() + "\n";
  }
  return text;
}

// Each case must fail before anything is measured: exit status 2 and exactly one line on stderr.
TEST(Until, ArgumentErrors) {
  const ScratchDir dir;
  // Both machines log batches at 1000 digits, so --against cannot pick one without --reference.
  dir.write("two.jsonl", crafted_log("A", 3, 300, 0.01) + crafted_log("B", 3, 300, 0.01));
  // "A", 53 blanks, then a figure: a line the program reads as a record file, which tells no digit
  // count.
  dir.write("record.dat", "A" + std::string(53, ' ') + "409600.0\n");
  // The link's target is relative and does not exist yet. The program still has to see that it
  // names the run log given with --log.
  std::filesystem::create_symlink("runs.jsonl", dir / "link");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Each bad-percentage case adds its own quoted argument to this shared prefix.
  const std::string percent = "--until needs a percentage above 0 and at most 50, such as 2% or 0.5, not ";
  const std::string log = "--log", file = "runs.jsonl";
  // The cases cover zero, above 50, negative, a doubled %, an exponent, a missing value, and a
  // missing --log. They also cover --against without --until, --reference without --against, and
  // --until given twice.
  const Case cases[] = {
      {{"--until", "0", log, file}, percent + "'0'"},
      {{"--until", "50.5%", log, file}, percent + "'50.5%'"},
      {{"--until", "-2", log, file}, percent + "'-2'"},
      {{"--until", "2%%", log, file}, percent + "'2%%'"},
      {{"--until", "1e1", log, file}, percent + "'1e1'"},
      {{"--until"}, "--until needs a percentage"},
      {{"--until", "2"}, "--until reads the level from the run log: give --log too"},
      {{"--against", "two.jsonl", log, file}, "--against is what --until decides against: give --until too"},
      {{"--until", "2", "--reference", "A", log, file},
       "--reference names the machine of --against's file: give --against too"},
      {{"--until", "2", "--until", "3", log, file}, "--until is given twice"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.arguments = c.arguments;
    // Usage errors end with the "(see pibench --help)" suffix. The --against file errors below
    // have no suffix.
    const Outcome r = run_program(dir, "", o);
    EXPECT_EQ(r.exit_status, 2) << c.error;
    EXPECT_EQ(r.err, "pibench: " + c.error + " (see pibench --help)\n");
  }
  // The machine of --against's file: none fits, or several do.
  const Case against[] = {
      {{"--against", "two.jsonl", "--digits", "1000"},
       "'two.jsonl' holds several machines at 1000 digits: 'A', 'B'; pick one with "
       "--reference NAME"},
      {{"--against", "two.jsonl", "--reference", "C", "--digits", "1000"},
       "no machine named 'C' at 1000 digits in 'two.jsonl'; the machines are 'A', 'B'"},
      {{"--against", "two.jsonl", "--digits", "2000"}, "'two.jsonl' holds no runs at 2000 digits to compare with"},
      {{"--against", "none.jsonl", "--digits", "1000"}, "cannot read 'none.jsonl' (--against)"},
      {{"--against", "/dev/zero", "--digits", "1000"},
       "cannot read '/dev/zero' (--against): 256 MiB without a line that is a run: not a run log or record file"},
      {{"--against", "link", "--digits", "1000"},
       "--against 'link' is the run log: its batches would be compared with themselves"},
      {{"--against", "record.dat", "--digits", "1000"},
       "'record.dat' is a record file, whose lines tell no digit count: --against takes a run log"},
  };
  for (const Case& c : against) {
    if (target().windows && c.arguments[1] == "link") continue;  // a POSIX link a Windows program cannot follow
    RunOptions o;
    // The arguments before the --against ones are valid, so only the --against file or the machine
    // named in it can cause the error.
    o.arguments = {"--until", "2", log, file};
    o.arguments.insert(o.arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome r = run_program(dir, "", o);
    EXPECT_EQ(r.exit_status, 2) << c.error;
    EXPECT_EQ(r.err, "pibench: " + c.error + "\n");
  }
  // None of these failures creates the run log, so the symlink is still left dangling.
  EXPECT_FALSE(std::filesystem::exists(dir / file));
}

// Each batch's line, and the line of why it stopped; the log keeps every batch.
TEST(Until, StopsDecidedOrAtTheCap) {
  NEEDS_FAKE_CLOCK();
  struct Case {
    std::string log, against;
    std::vector<std::string> arguments;
    std::string last;
  };
  // The cases are a 1 % wobble that settles within 5 %, and a 3 % wobble that cannot reach 0.5 %
  // within a cap of 2. They also cover a reference at 400 and one at 250 against 300, and
  // references only 0.1 % apart that count as the same within 3 %.
  const Case cases[] = {
      {crafted_log("MYBOX", 20, 300, 0.01), "", {"--until", "5%"}, "stopped: its level is known within +/-"},
      {crafted_log("MYBOX", 4, 300, 0.03),
       "",
       {"--until", "0.5", "--batches", "2"},
       "stopped at the cap of 2 batches: its level is known within +/-"},
      {crafted_log("MYBOX", 8, 300, 0.01),
       crafted_log("REF", 8, 400, 0.01),
       {"--until", "2"},
       "stopped: slower than 'REF' (-"},
      {crafted_log("MYBOX", 8, 300, 0.01),
       crafted_log("REF", 8, 250, 0.01),
       {"--until", "2"},
       "stopped: faster than 'REF' (+"},
      {crafted_log("MYBOX", 20, 300, 0.005),
       crafted_log("REF", 20, 300.3, 0.005),
       {"--until", "3"},
       "stopped: the same as 'REF' within +/-3 % ("},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    // The machine takes the crafted log's name, so the log's batches are this machine's history.
    dir.write("Tarnoval.Dat", "MYBOX\n");
    dir.write("runs.jsonl", c.log);
    // The clock starts a day after the crafted batches, so they count as earlier runs.
    RunOptions o = clock_from("2026-12-08 12:00:00");
    o.arguments = {"--digits", "1000", "--log", "runs.jsonl"};
    o.arguments.insert(o.arguments.end(), c.arguments.begin(), c.arguments.end());
    if (!c.against.empty()) {
      dir.write("ref.jsonl", c.against);
      o.arguments.insert(o.arguments.end(), {"--against", "ref.jsonl"});
    }
    const Outcome r = run_program(dir, "", o);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // Searching from size()-2 skips the output's final newline. For "a\nb\n", rfind('\n', 2) is 1,
    // so last is "b\n".
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_TRUE(last.starts_with(c.last)) << r.out;
    // A decided session appends one batch. The capped case appends its cap of 2.
    const std::size_t batches = c.last.starts_with("stopped at the cap") ? 2 : 1;
    EXPECT_EQ(log_lines(dir.read("runs.jsonl")).size(), log_lines(c.log).size() + batches) << r.out;
    // A progress line is printed before the stopping line.
    EXPECT_NE(r.out.find("so far: "), std::string::npos) << r.out;
  }
}

// On the fake clock every run is disturbed: the words say what counted and
// what the cap allows, with no clean run it stops early, and on a clock set
// back the log's later-dated batches are not taken for this run's level.
TEST(Until, SaysWhatCountedWhateverTheClock) {
  NEEDS_FAKE_CLOCK();
  // Each case gives the clock's day, the extra arguments and the phrases stdout must contain.
  const std::vector<std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>> cases = {
      {"2026-12-08", {"--until", "3"}, {"; 2 of 2 batches had no clean run\n", "stopped: every run of the first 3"}},
      {"2026-12-08",
       {"--until", "0.1", "--all-runs", "--batches", "3"},
       {"than the cap of 3 batches allows\n", "batches: medians of all their runs ", "not yet bounded"}},
      {"2020-01-01", {"--until", "3", "--all-runs", "--batches", "3"}, {"stopped at the cap of 3 batches"}}};
  for (const auto& [day, arguments, words] : cases) {
    const ScratchDir dir;
    dir.write("Tarnoval.Dat", "MYBOX\n");
    // The 2020 clock is set before the crafted log's dates: it gets 20 tight batches (0.2 %) that
    // would settle 3 % at once, yet the run must still reach its cap. The other cases get 3
    // batches with a wobble of 30 %.
    dir.write("runs.jsonl", crafted_log("MYBOX", day == "2020-01-01" ? 20 : 3, 1e9, day == "2020-01-01" ? 0.002 : 0.3));
    RunOptions o = clock_from(day + " 12:00:00");
    o.arguments = {"--digits", "1000", "--log", "runs.jsonl"};
    o.arguments.insert(o.arguments.end(), arguments.begin(), arguments.end());
    const std::string out = run_program(dir, "", o).out;
    // Only the phrases are checked, anywhere in stdout. The exit status is not checked.
    for (const std::string& w : words) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
  }
}

}  // namespace
