// GNU forms of the command line, and every option the program takes
// named in --help, the manual page and the reference.
#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.hpp"
#include "program.hpp"
#include "report/report.hpp"

namespace {

// The source root comes from the macro PIBENCH_SOURCE_DIR, so the docs and the manual are read
// from the source tree, not from the scratch directory.
const std::string kSource = PIBENCH_SOURCE_DIR;
const std::string kRuns = kSource + "/docs/example-runs.jsonl";

// Each call runs the program in a fresh scratch directory with empty standard input, so no run
// sees another's files.
Outcome run_with(const std::vector<std::string>& arguments) {
  const ScratchDir dir;
  RunOptions o;
  o.arguments = arguments;
  return run_program(dir, "", o);
}

// Takes the bytes as they are. A missing file gives an empty string, so the checks below fail
// instead of crashing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

TEST(CommandLine, GnuFormsMeanWhatTheLongFormsMean) {
  const std::string machine = "EPYC VM, 2 cores, x86-64 build";
  // Each pair holds two spellings that must give the same output, error text and exit status. The
  // last pair checks that a value taken by --reference is never read as an option, even when it is
  // "-h".
  const std::vector<std::vector<std::string>> same[] = {
      {{"-h"}, {"--help"}},
      {{"-V"}, {"--version"}},
      {{"--report", "--format=csv", "--all-runs", kRuns}, {"--report", "--format", "csv", "--all-runs", kRuns}},
      {{"--report", "--reference=" + machine, "--", kRuns}, {"--report", "--reference", machine, kRuns}},
      {{"--report", "--reference", "-h", kRuns}, {"--report", "--reference=-h", kRuns}},
  };
  for (const auto& forms : same) {
    const Outcome a = run_with(forms[0]), b = run_with(forms[1]);
    EXPECT_EQ(a.out, b.out) << forms[0][0];
    EXPECT_EQ(a.err, b.err) << forms[0][0];
    EXPECT_EQ(a.exit_status, b.exit_status) << forms[0][0];
  }
  struct Wrong {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Outside --report, "--wide=1" is an unknown option. After "--", "--wide" is a file name.
  const Wrong wrong[] = {
      {{"--digits="}, "--digits needs a whole number from 4 to 64000, not ''"},
      {{"--runs=0"}, "--runs needs a whole number from 1 to 1000, not '0'"},
      {{"--report", "--wide=1"}, "--wide takes no value"},
      {{"--version=1"}, "--version takes no value"},
      {{"--wide=1"}, "unknown option '--wide=1'"},
      {{"--", "64000"}, "unexpected argument '64000'"},
      {{"--report", "--", "--wide"}, "cannot read '--wide'"},
  };
  for (const Wrong& w : wrong) {
    const Outcome r = run_with(w.arguments);
    EXPECT_EQ(r.exit_status, 2) << w.error;
    EXPECT_EQ(r.out, "") << w.error;
    // Each message must match exactly, prefix and help hint included.
    EXPECT_EQ(r.err, "pibench: " + w.error + " (see pibench --help)\n");
  }
}

// Where `name` stands as a word of its own, not inside a longer option.
bool names(const std::string& text, const std::string& name) {
  // Each search restarts one character past the last match, so matches that overlap are also
  // tried.
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const char before = at == 0 ? ' ' : text[at - 1];
    const char after = at + name.size() < text.size() ? text[at + name.size()] : ' ';
    // The ends of the text count as spaces. A match fails when a dash or backslash touches it or a
    // letter or digit follows it; for example, "-h" inside "--help" fails on the dash before it.
    if (before != '-' && after != '-' && after != '\\' && std::isalnum(static_cast<unsigned char>(after)) == 0)
      return true;
  }
  return false;
}

// Options added to the parsers' lists must be documented in all three.
TEST(CommandLine, EveryOptionIsInTheHelpTheManualAndTheReference) {
  const std::string help = run_with({"--help"}).out;
  const std::string reference = read_file(kSource + "/docs/reference.md");
  std::istringstream manual(read_file(kSource + "/man/pibench.1"));
  std::string entries, line;  // the manual's lines that head an entry
  // The loop sets entry after reading each line. So a line is kept only when the line before it
  // was ".TP", which makes it the tag line of a manual entry.
  for (bool entry = false; std::getline(manual, line); entry = line == ".TP") {
    if (entry) entries += line + "\n";
  }
  // These three forms are not in the parsers' lists, so they are added here by hand.
  std::vector<std::string> options = {"-h", "-V", "--"};
  for (const std::span<const runtime::Option> list :
       {std::span<const runtime::Option>(driver::kCommands), std::span<const runtime::Option>(driver::kRunOptions),
        std::span<const runtime::Option>(report::kReportOptions)}) {
    for (const runtime::Option& o : list) options.emplace_back(o.name);
  }
  for (const std::string& option : options) {
    std::string roff;
    // Roff writes a dash as "\-", so "--log" is looked for as "\-\-log".
    for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(names(help, option)) << option << " is not in --help";
    EXPECT_TRUE(names(entries, roff)) << option << " has no entry in man/pibench.1";
    // In the reference, an option counts only where it comes right after a backtick, as inline
    // code.
    EXPECT_TRUE(names(reference, "`" + option)) << option << " is not in docs/reference.md";
  }
}
