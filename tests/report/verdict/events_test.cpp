// Changes shared by many machines of a group: one event, naming the fact
// that changed on them; a machine's own change is no event.
#include "report/verdict/events.hpp"

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "report/registry.hpp"
#include "report/verdict/summary.hpp"
#include "runlog/read.hpp"

namespace {

// `machines` like machines, 12 hourly batches each; the first `stepped`
// of them 10 % slower from batch 6 on, with kernel 6.6.0 for 6.1.0.
// With `others` machines of another processor, twice as fast and steady.
report::Report report_of(int machines, int stepped, int others = 0) {
  constexpr std::array kNoise = {3, -2, 5, 0, -4, 1, -1, 4, -3, 2, 0, -5};
  report::Runs runs;
  for (int m = 0; m < machines + others; ++m) {
    for (int b = 0; b < 12; ++b) {
      const bool after = m < stepped && b >= 6, other = m >= machines;
      const nlohmann::json line{{"pibench", "1.1.0"},
                                {"identifier", "m" + std::to_string(m)},
                                {"digits", 1000},
                                {"batch", std::to_string(m) + "-" + std::to_string(b)},
                                {"start", "2026-12-01T" + std::string(b < 10 ? "0" : "") + std::to_string(b) + ":" +
                                              std::to_string(10 + m) + ":00Z"},
                                {"precise_figure", (after   ? 900.0
                                                    : other ? 2000.0
                                                            : 1000.0) *
                                                       (1 + 0.002 * kNoise[(b + m) % 12])},
                                {"result", "correct"},
                                {"system", {{"cpu", other ? "Other" : "Like"}, {"kernel", after ? "6.6.0" : "6.1.0"}}}};
      runs.add(*report::log_run(line.dump()));
    }
  }
  return report::summarise(std::move(runs), std::nullopt, report::GroupBy{}).value();
}

TEST(ReportEvents, ChangesOfManyMachinesTogetherAreOneEvent) {
  const struct Case {
    int machines, stepped;
    std::size_t events;
  } cases[] = {{16, 16, 1}, {16, 3, 1}, {16, 1, 0}, {20, 2, 0}};
  for (const Case& c : cases) {
    const report::Report r = report_of(c.machines, c.stepped);
    const std::vector<report::FleetEvent> events = report::fleet_events(r);
    // OpenMetrics gives each group's newest event.
    const std::string metrics = report::render(r, std::string_view("openmetrics"));
    const std::string machines = "pibench_group_event_machines{group=\"Like\",digits=\"1000\",copies=\"1\"} ";
    EXPECT_EQ(metrics.find(machines + std::to_string(c.stepped) + "\n") != std::string::npos, c.events == 1) << metrics;
    ASSERT_EQ(events.size(), c.events) << c.machines << " " << c.stepped;
    if (c.events == 0) continue;
    EXPECT_EQ(events[0].machines, c.stepped);
    EXPECT_EQ(events[0].group_machines, c.machines);
    EXPECT_NEAR(events[0].ratio, 0.9, 0.01);
    ASSERT_TRUE(events[0].interval);
    EXPECT_LT(events[0].interval->high, 1);
    EXPECT_EQ(events[0].facts, "kernel 6.1.0 -> 6.6.0");
    EXPECT_EQ(events[0].facts_machines, c.stepped);
  }
}

// On the page the machines off their group and the shared changes are each
// a list under their own heading.
TEST(ReportEvents, OnThePageUnderTheirOwnHeading) {
  const std::string page = report::render(report_of(16, 3, 4), std::string_view("html"));
  const std::size_t off = page.find("<p>Off their group"), shared = page.find("<p>Changes shared");
  ASSERT_NE(off, std::string::npos) << page;
  ASSERT_NE(shared, std::string::npos) << page;
  EXPECT_NE(page.find("<ul>\n<li>m", off), std::string::npos);
  EXPECT_LT(page.find("</ul>", off), shared);
  EXPECT_NE(page.find("<ul>\n<li>", shared), std::string::npos);
}

}  // namespace
