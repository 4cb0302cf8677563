// Rows grouped by a fact, a label or nothing: each compared within its group.
#include "report/verdict/groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "report/registry.hpp"
#include "report/verdict/events.hpp"
#include "report/verdict/fleet.hpp"
#include "report/verdict/shared_steps.hpp"
#include "report/verdict/summary.hpp"
#include "runlog/read.hpp"

namespace {

using Json = nlohmann::json;

std::string log_line(const std::string& machine, const std::string& cpu, const std::string& site, double figure) {
  static int batch = 0;
  Json line{{"pibench", "1.1.0"},
            {"identifier", machine},
            {"digits", 64000},
            {"result", "correct"},
            {"precise_figure", figure},
            {"batch", std::to_string(++batch)},
            {"system", {{"cpu", cpu}, {"logical_cpus", 4}, {"kernel", "6.1.0"}}}};
  if (!site.empty()) line["labels"] = {{"site", site}};
  return line.dump();
}

TEST(ReportGroups, EachRowInItsGroupComparedWithItsMiddle) {
  // Three slow machines of one processor, three twice as fast of another;
  // one fast machine has no label.
  std::vector<std::string> lines;
  for (int b = 0; b < 4; ++b) {
    for (const char* m : {"s1", "s2", "s3"}) lines.push_back(log_line(m, "Slow", "lab", 100 + b % 2 + m[1] - '0'));
    for (const char* m : {"f1", "f2", "f3"})
      lines.push_back(log_line(m, "Fast", m[1] == '3' ? "" : "lab", 200 + b % 2 + m[1] - '0'));
  }
  const struct Case {
    const char* by;
    std::vector<std::string> groups;  // of s1, f1, f3
    double slow_relative;             // s1's level over its reference's
  } cases[] = {
      {"cpu", {"Slow x4", "Fast x4", "Fast x4"}, 1.0},
      {"kernel", {"6.1.0", "6.1.0", "6.1.0"}, 0.5},
      {"label:site", {"lab", "lab", report::kUnknownGroup}, 1.0},  // lab's middle is slow
      {"none", {"", "", ""}, 0.5},
  };
  for (const Case& c : cases) {
    report::Runs runs;
    for (const std::string& line : lines) runs.add(*report::log_run(line));
    const report::Report r = report::summarise(std::move(runs), std::nullopt, *report::group_by_named(c.by)).value();
    std::vector<std::string> groups;
    for (const char* name : {"s1", "f1", "f3"}) {
      const auto row = std::find_if(r.machines.begin(), r.machines.end(),
                                    [&](const report::MachineRow& m) { return m.machine == name; });
      groups.push_back(row->group());
      // Its reference is a row of its own group.
      const std::string* reference = report::reference_of(r, *row);
      ASSERT_NE(reference, nullptr) << c.by;
      EXPECT_EQ(std::find_if(r.machines.begin(), r.machines.end(),
                             [&](const report::MachineRow& m) { return m.machine == *reference; })
                    ->group(),
                row->group())
          << c.by;
      if (name == std::string("s1")) EXPECT_NEAR(*row->relative, c.slow_relative, 0.05) << c.by;
    }
    EXPECT_EQ(groups, c.groups) << c.by;
  }
  // A record file's rows have no facts: unknown, one group as before.
  EXPECT_EQ(report::group_of(nullptr, report::GroupBy{}), report::kUnknownGroup);
  EXPECT_FALSE(report::group_by_named("label:"));
  EXPECT_FALSE(report::group_by_named("disk"));
}

}  // namespace

namespace {

// A fleet of `machines` like machines of `batches` batches each, every
// batch's figure 1 % noisy; the first machine `off` of the others.
report::Report fleet(int machines, int batches, double off, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 0.01);
  report::Runs runs;
  for (int b = 0; b < batches; ++b) {
    for (int m = 0; m < machines; ++m) {
      const double figure = 1000 * (m == 0 ? off : 1.0) * std::exp(noise(random));
      runs.add(*report::log_run(log_line("m" + std::to_string(m), "Like", "", figure)));
    }
  }
  return report::summarise(std::move(runs), std::nullopt, report::GroupBy{}).value();
}

TEST(ReportGroups, MachinesOffTheirGroupNamedAtTheFleetsRate) {
  const struct Case {
    int machines, batches;
    double off;
    std::size_t named;
  } cases[] = {{200, 8, 1.0, 0}, {20, 20, 0.92, 1}, {20, 20, 1.0, 0}, {2, 20, 0.5, 0}};
  for (const Case& c : cases) {
    for (const unsigned seed : {1u, 2u}) {
      const report::Report r = fleet(c.machines, c.batches, c.off, seed);
      const report::Fleet f = report::fleet_of(r);
      ASSERT_EQ(f.off.size(), c.named) << c.machines << " " << c.off;
      // All but the middle, or a few whose current level is too short after a change found by chance.
      if (c.machines < report::kLeastGroupForOff)
        EXPECT_EQ(f.compared, 0);
      else
        EXPECT_GE(f.compared, (c.machines - 1) * 9 / 10);
      if (c.named == 0) continue;
      EXPECT_EQ(f.off[0].row->machine, "m0");
      EXPECT_NEAR(f.off[0].ratio, 0.92, 0.01);
      EXPECT_LT(f.off[0].interval.high, 1);
    }
  }
}

// Like machines of hourly one-run batches, 1 % noisy, all 10 % slower from
// halfway on (a kernel update: one event); the first `off` of the others
// throughout, the second 15 % faster from `own_at` on, a step of its own.
report::Report stepped_fleet(int machines, double off, unsigned seed, int batches = 12, int own_at = 99) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 0.01);
  report::Runs runs;
  for (int b = 0; b < batches; ++b) {
    for (int m = 0; m < machines; ++m) {
      Json line = Json::parse(log_line("m" + std::to_string(m), "Like", "",
                                       1000 * (m == 0 ? off : 1.0) * (b >= batches / 2 ? 0.9 : 1.0) *
                                           (m == 1 && b >= own_at ? 1.15 : 1.0) * std::exp(noise(random))));
      line["start"] = "2026-12-" + std::to_string(10 + b / 24) + "T" + std::string(b % 24 < 10 ? "0" : "") +
                      std::to_string(b % 24) + ":" + std::to_string(10 + m) + ":00Z";
      runs.add(*report::log_run(line.dump()));
    }
  }
  return report::summarise(std::move(runs), std::nullopt, report::GroupBy{}).value();
}

// A step the whole group took together leaves a machine as far off its
// middle as before: it is compared across it, over all 12 batches, where
// its 6 since the step alone are too few at the fleet's rate.
TEST(ReportGroups, AMachineOffItsGroupIsFoundAcrossAStepTheGroupShared) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    for (const double off : {0.92, 1.0}) {
      const report::Report r = stepped_fleet(20, off, seed);  // the rows the fleet points into
      const report::Fleet f = report::fleet_of(r);
      EXPECT_EQ(f.compared, 19);
      ASSERT_EQ(f.off.size(), off < 1 ? 1u : 0u) << seed;
      if (off == 1.0) continue;
      EXPECT_EQ(f.off[0].row->machine, "m0");
      EXPECT_NEAR(f.off[0].ratio, 0.92, 0.015);
      EXPECT_TRUE(f.off[0].interval.low < 0.92 && f.off[0].interval.high > 0.92);
    }
  }
}

// The batches a machine and its middle are compared over: across the
// shared step, as many a side between steps, from the later of their own
// last changes; none where its own change is the last.
TEST(ReportGroups, ComparedAcrossSharedStepsFromTheLaterOwnChange) {
  const struct Case {
    int own_at;
    std::vector<std::pair<std::size_t, std::size_t>> stretches;  // the row's and the middle's alike
  } cases[] = {{99, {{0, 12}, {12, 24}}}, {6, {{6, 12}, {12, 24}}}, {18, {}}};
  for (const Case& c : cases) {
    const report::Report r = stepped_fleet(20, 1.0, 1, 24, c.own_at);
    const auto m1 = std::find_if(r.machines.begin(), r.machines.end(),
                                 [](const report::MachineRow& m) { return m.machine == "m1"; });
    const report::ComparedBatches b = report::compared_batches(*m1, *report::fleet_of(r).groups[0].middle,
                                                               report::ChangeEvents(report::fleet_events(r)));
    for (const auto* side : {&b.row, &b.middle}) {
      std::vector<std::pair<std::size_t, std::size_t>> stretches;
      for (const report::Stretch& s : *side) stretches.emplace_back(s.from, s.to);
      EXPECT_EQ(stretches, c.stretches) << c.own_at;
      if (side->empty()) continue;
      EXPECT_NEAR(side->front().lift, std::log(0.9), 0.01);  // lifted to the level after the step
      EXPECT_EQ(side->back().lift, 0);
    }
  }
}

// One group: the text and Markdown name the machine off it as JSON does;
// the flat report (--group-by none) does not.
TEST(ReportGroups, OneGroupsMachineOffItIsNamedInEveryFormat) {
  report::Report r = fleet(20, 20, 0.92, 1);
  for (const char* format : {"text", "markdown", "json"})
    EXPECT_NE(report::render(r, std::string_view(format)).find("m0"), std::string::npos) << format;
  EXPECT_NE(report::render(r, std::string_view("text")).find("Off their group ("), std::string::npos);
  r.group_by = report::GroupBy{"none"};
  EXPECT_EQ(report::render(r, std::string_view("text")).find("Off their group"), std::string::npos);
}

}  // namespace

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Two processor types of 25 machines, one 8 % off its type, and a machine
// of a type of its own: the text
// keeps to the fleet's lines, naming it, and --machines adds the table;
// the page draws a chart a group, and every row's timeline with --machines.
TEST(ReportGroups, AFleetsTextKeepsToAScreen) {
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0, 0.01);
  report::Runs runs;
  for (int b = 0; b < 20; ++b) {
    for (int m = 0; m < 51; ++m) {
      const double figure = (m < 25 ? 1000 : 2000) * (m == 0 ? 0.92 : 1.0) * std::exp(noise(random));
      runs.add(*report::log_run(log_line("m" + std::to_string(m),
                                         m < 25   ? "Slow"
                                         : m < 50 ? "Fast"
                                                  : "Solo",
                                         "", figure)));
    }
  }
  report::Report r = report::summarise(std::move(runs), std::nullopt, report::GroupBy{}).value();
  const std::string text = report::render(r, std::string_view("text"));
  EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 40) << text;
  EXPECT_NE(text.find("\n  m0 (cpu Slow x4): 0.9"), std::string::npos) << text;
  EXPECT_NE(text.find("51 rows: --machines lists each."), std::string::npos) << text;
  // The page: a chart a group, the machine off its group marked on its
  // group's, no timeline a machine; every row's with --machines.
  const std::string page = report::render(r, std::string_view("html"));
  EXPECT_EQ(count_of(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"group\""), 3u);
  EXPECT_NE(page.find(">1 machine, the group"), std::string::npos);  // a dot, not a line
  EXPECT_EQ(count_of(page, "class=\"timeline\""), 0u);
  EXPECT_NE(page.find("<g class=\"off\"><title>m0: 0.9"), std::string::npos) << page;
  r.every_row = true;
  EXPECT_NE(report::render(r, std::string_view("text")).find("\nmachine "), std::string::npos);
  EXPECT_EQ(count_of(report::render(r, std::string_view("html")),
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\""),
            51u);
}

// One group of like machines is a fleet too: past 40 rows its text keeps
// to its group's line and the machines off it, and its page folds the
// rows under one chart, as several groups' do; --group-by none keeps the
// table.
TEST(ReportGroups, OneGroupsFleetKeepsToAScreen) {
  report::Report r = fleet(60, 20, 0.92, 1);
  const std::string text = report::render(r, std::string_view("text"));
  EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 40) << text;
  EXPECT_NE(text.find("Fleet by cpu: 1 group, 60 rows.\ncpu Like x4: 60 machines, level "), std::string::npos) << text;
  EXPECT_NE(text.find("\n  m0 (cpu Like x4): 0.9"), std::string::npos) << text;
  EXPECT_NE(text.find("60 rows: --machines lists each."), std::string::npos) << text;
  const std::string page = report::render(r, std::string_view("html"));
  EXPECT_EQ(count_of(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"group\""), 1u);
  EXPECT_EQ(count_of(page, "class=\"timeline\""), 0u);
  EXPECT_NE(page.find("<details class=\"group\"><summary>its 60 rows</summary>"), std::string::npos);
  r.every_row = true;  // --machines: the same lines, the rows below them
  const std::string every = report::render(r, std::string_view("text"));
  EXPECT_TRUE(every.starts_with(text.substr(0, text.find("\n60 rows")) + "\nmachine ")) << every;
  r.group_by = report::GroupBy{"none"};
  const std::string flat = report::render(r, std::string_view("text"));
  EXPECT_TRUE(flat.starts_with("machine ")) << flat;
  EXPECT_GT(std::count(flat.begin(), flat.end(), '\n'), 60);
}

}  // namespace
