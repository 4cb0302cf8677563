// pibench --versus: the same pibench on both sides, a command that is not
// one, and another side that fails mid-way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "tests/driver/program.hpp"

namespace {

#define SKIP_WITHOUT_CHILDREN() SKIP_UNDER_EMULATOR("--versus runs the program again as a child")

Outcome versus(const ScratchDir& dir, const std::string& command, std::vector<std::string> more) {
  RunOptions options;
  // Disturbed pairs count here, so that a busy machine gives the same pairs.
  options.arguments = {"--versus", command, "--digits", "1000", "--warmup", "0", "--log", "v.jsonl", "--all-runs"};
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  return run_program(dir, "", options);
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
           {"no-such-pibench-anywhere", "cannot be run: No such file or directory"}}) {
    const ScratchDir dir;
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
  std::filesystem::copy_file(target().program, dir / "old-pibench");
  const Outcome r = versus(dir, "./old-pibench", {"--runs", "1", "--design", "alternate"});
  EXPECT_NE(r.out.find("1 pair counted, 0 skipped\nB/A: no verdict: it needs 4 pairs"), std::string::npos) << r.err;
}

}  // namespace
