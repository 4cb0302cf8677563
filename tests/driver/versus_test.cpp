// pibench --versus: the same pibench on both sides, a command that is not
// one, and another side that fails mid-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tests/driver/program.hpp"

namespace {

#define SKIP_WITHOUT_CHILDREN() SKIP_UNDER_EMULATOR("--versus runs the program again as a child")

// Disturbed pairs count here unless asked, so that a busy machine gives the same pairs.
std::vector<std::string> versus_arguments(const std::string& command, bool all_runs = true) {
  std::vector<std::string> words{"--versus", command, "--digits", "1000", "--warmup", "0", "--log", "v.jsonl"};
  if (all_runs) words.emplace_back("--all-runs");
  return words;
}

Outcome versus(const ScratchDir& dir, const std::string& command, std::vector<std::string> more, bool all_runs = true) {
  RunOptions options;
  options.arguments = versus_arguments(command, all_runs);
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  return run_program(dir, "", options);
}

// A script as side B: `before`, the program with its arguments, `after`.
std::string side_script(const ScratchDir& dir, const std::string& name, const std::string& before,
                        const std::string& after = "") {
  dir.write(name, "#!/bin/sh\n" + before + "\n\"" + target().program + "\" \"$@\"\n" + after + "\n");
  chmod((dir / name).c_str(), 0755);
  return (dir / name).string();
}

TEST(Versus, SameProgramOnBothSidesInEachDesign) {
  SKIP_WITHOUT_CHILDREN();
  std::vector<std::string> designs = {"alternate"};
  if (std::thread::hardware_concurrency() >= 2) designs.emplace_back("duet");
  for (const std::string& design : designs) {
    const ScratchDir dir;
    dir.write("Tarnoval.Dat", "bench box\n");
    const Outcome r = versus(dir, target().program, {"--runs", "3", "--design", design});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find(design + ": 3 pairs counted, 0 skipped\n"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("Tarnoval.Dat"), "bench box\n");  // the user's files are the sides' own
    EXPECT_FALSE(std::filesystem::exists(dir / "PI.OUT"));
    const std::vector<nlohmann::json> lines = log_lines(dir.read("v.jsonl"));
    ASSERT_EQ(lines.size(), 6U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const nlohmann::json& pair = lines[i]["versus"];
      EXPECT_EQ(pair["session"], lines[0]["versus"]["session"]);
      EXPECT_EQ(pair["pair"], i / 2 + 1);
      EXPECT_EQ(pair["side"], i % 2 == 0 ? "A" : "B");
      EXPECT_EQ(pair["design"], design);
      EXPECT_EQ(lines[i]["identifier"], std::string("bench box [") + (i % 2 == 0 ? "A]" : "B]"));
    }
  }
}

TEST(Versus, CommandThatIsNotAPibenchEndsBeforeMeasuring) {
  SKIP_WITHOUT_CHILDREN();
  for (const auto& [command, says] : std::vector<std::pair<std::string, std::string>>{
           {"/bin/true", "is not a pibench"},
           {"/bin/echo pibench", "does not compute 1000 digits right: it logged no run"},
           {"no-such-pibench-anywhere", "cannot be run: No such file or directory"},
           {"./loop", "cannot be run: " + std::string(std::strerror(ELOOP))}}) {
    const ScratchDir dir;
    std::filesystem::create_symlink("loop", dir / "loop");  // a link to itself
    const Outcome r = versus(dir, command, {});
    EXPECT_EQ(r.exit_status, 2) << command;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(dir.read("v.jsonl"), "");
  }
}

// B is the program behind a script whose fourth start (the second pair)
// fails; the pairs around it count, and no half-pair is logged.
TEST(Versus, OtherSideFailingSkipsItsPair) {
  SKIP_WITHOUT_CHILDREN();
  for (const auto& [failure, says] :
       std::vector<std::pair<std::string, std::string>>{{"kill -SEGV $$", "B crashed (signal 11)"},
                                                        {"exit 3", "B ended with status 3"},
                                                        {"exec sleep 30", "B hung: no end after"}}) {
    const ScratchDir dir;
    const std::string script = (dir / "other.sh").string();
    dir.write("other.sh", "#!/bin/sh\nn=$(cat " + (dir / "count").string() +
                              " 2>/dev/null || echo 0)\necho $((n + 1)) > " + (dir / "count").string() +
                              "\nif [ $n = 3 ]; then " + failure + "; fi\nexec " + target().program + " \"$@\"\n");
    chmod(script.c_str(), 0755);
    const Outcome r = versus(dir, script, {"--runs", "2", "--design", "alternate"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("pair 2: skipped, " + says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 pairs counted, 1 skipped"), std::string::npos) << r.out;
    EXPECT_EQ(log_lines(dir.read("v.jsonl")).size(), 4U);
  }
}

// --batches caps the pairs of --until; --runs counts them without it.
TEST(Versus, BatchesIsTheCapOfUntil) {
  SKIP_WITHOUT_CHILDREN();
  const ScratchDir dir;
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"--until", "1", "--runs", "5"}, "with --until, --batches is the cap of pairs, not --runs"},
      {{"--batches", "5"}, "--batches goes with --until: without it, --runs counts the pairs"}};
  for (const auto& [more, error] : errors) {
    const Outcome r = versus(dir, target().program, more);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "pibench: " + error + " (see pibench --help)\n");
  }
  const Outcome r = versus(dir, target().program, {"--until", "0.1", "--batches", "2", "--design", "alternate"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("alternate: 2 pairs counted, 0 skipped\n"), std::string::npos) << r.out;
}

TEST(Versus, RelativeCommandIsTakenFromTheCurrentDirectory) {
  SKIP_WITHOUT_CHILDREN();
  const ScratchDir dir;
  std::filesystem::copy_file(target().program, dir / "old pibench");  // a blank: still one program
  const Outcome r = versus(dir, "./old pibench", {"--runs", "1", "--design", "alternate"});
  EXPECT_NE(r.out.find("1 pair counted, 0 skipped\nB/A: no verdict: it needs 4 pairs"), std::string::npos) << r.err;
}

// A pair with a side disturbed (here B's line says so) is not counted; when
// most are, the session stops and says what to do.
TEST(Versus, DisturbedPairsAreLeftOut) {
  SKIP_WITHOUT_CHILDREN();
  const ScratchDir dir;
  const std::string b = side_script(dir, "held.sh", "",
                                    R"(sed -i -e 's/"disturbed":\[\]/"disturbed":["cpu share 0.50"]/' )"
                                    R"(-e 's/"disturbed_kinds":\[\]/"disturbed_kinds":["cpu_share"]/' side.log)");
  const Outcome r = versus(dir, b, {"--runs", "3", "--design", "alternate"}, false);
  EXPECT_EQ(r.exit_status, 1) << r.err;
  for (const std::string says : {"; left out, disturbed: ", "B cpu share", "alternate: 0 pairs counted, 0 skipped\n",
                                 "4 pairs left out: 4 with a side disturbed (cpu share)\n"})
    EXPECT_NE(r.out.find(says), std::string::npos) << says << r.out;
  EXPECT_NE(r.err.find("most pairs had a side disturbed"), std::string::npos) << r.err;
  EXPECT_EQ(log_lines(dir.read("v.jsonl")).size(), 8U);  // logged, for the report to leave out too
}

// What a side leaves running ends with it when it hangs or ends, and when
// pibench is ended (its sides' directories removed) or killed.
TEST(Versus, SidesEndWithTheirChildren) {
  SKIP_WITHOUT_CHILDREN();
  SKIP_ON_WINDOWS("--versus is POSIX only");
  const ScratchDir dir, tmp;
  const std::string left = "sleep 300 & echo $! >> " + (dir / "left.pid").string() + "\n";
  const std::string hangs = "n=$(cat n 2>/dev/null || echo 0); echo $((n + 1)) > n; [ $n = 2 ] && exec sleep 30";
  EXPECT_NE(versus(dir, side_script(dir, "h.sh", left + hangs), {"--runs", "1"}).out.find("B hung"), std::string::npos);
  for (const auto& [signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGKILL, "KILL"}}) {
    RunOptions o;  // the side's leader is its watchdog, whose parent is pibench
    o.arguments = versus_arguments(side_script(
        dir, "w.sh", left + "[ $1 = --digits ] && kill -" + name + " $(cut -d' ' -f4 /proc/$PPID/stat) && sleep 30"));
    o.env = {"TMPDIR=" + tmp.path().string()};
    EXPECT_EQ(run_program(dir, "", o).signal, signal);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()) || signal == SIGKILL);
  }
  usleep(300'000);  // an orphan is reaped by another process, in its own time
  std::istringstream pids(dir.read("left.pid"));
  for (pid_t pid = 0; pids >> pid;) {
    std::string state = "Z";  // ended: gone, or a zombie not yet reaped
    std::ifstream("/proc/" + std::to_string(pid) + "/stat") >> state >> state >> state;
    EXPECT_EQ(state, "Z") << pid << " still runs";
  }
}

}  // namespace
