// The paired verdict of a --versus session, from crafted log lines.
#include "stats/paired.hpp"

#include <gtest/gtest.h>

#include <string>

#include "report/registry.hpp"
#include "report/verdict/summary.hpp"
#include "runlog/read.hpp"

namespace {

std::string line(const std::string& side, int pair, double figure) {
  return R"({"pibench":"1.1.0","batch":")" + side + std::to_string(pair) + R"(","run":1,"identifier":"box [)" + side +
         R"(]","digits":1000,"precise_figure":)" + std::to_string(figure) +
         R"(,"copies":1,"result":"correct","versus":{"session":"s1","pair":)" + std::to_string(pair) + R"(,"side":")" +
         side + R"(","design":"duet","command":"x"}})";
}

TEST(Paired, SessionRowsGetTheirVerdictFromWholePairsOnly) {
  report::Runs runs;
  const double noise[] = {1.004, 0.997, 1.002, 0.999, 1.003, 0.996};
  for (int pair = 1; pair <= 6; ++pair) {
    const double a = 1000 + 300 * (pair % 3);                 // the host drifts; the ratio does not
    for (int copy = 0; copy < (pair == 2 ? 2 : 1); ++copy) {  // a line read twice counts once
      runs.add(*report::log_run(line("A", pair, a)));
      runs.add(*report::log_run(line("B", pair, a * 0.9 * noise[pair - 1])));
    }
  }
  runs.add(*report::log_run(line("A", 7, 5000)));  // a half-pair
  const std::optional<report::Report> r = report::summarise(std::move(runs), std::nullopt);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->paired.size(), 1U);
  const report::PairedRows& p = r->paired.front();
  EXPECT_EQ(p.a.machine, "box [A]");
  EXPECT_EQ(p.b.machine, "box [B]");
  ASSERT_EQ(p.log_ratios.size(), 6U);
  ASSERT_TRUE(p.verdict);
  EXPECT_EQ(p.verdict->call, report::PairedCall::kSlower);
  EXPECT_NEAR(p.verdict->ratio, 0.9, 0.002);
  EXPECT_LT(p.verdict->interval.low, 0.9);
  EXPECT_GT(p.verdict->interval.high, 0.9);
  for (const auto& [format, says] :
       {std::pair{std::string_view("text"), "Paired: box [B] against box [A], 1000 digits: B/A 0.90"},
        std::pair{std::string_view("json"), R"("verdict":"slower")"},
        std::pair{std::string_view("csv"), ",box [A],0.90"},
        std::pair{std::string_view("markdown"), "B slower (paired, 6 duet pairs)"}}) {
    EXPECT_NE(report::render(*r, format).find(says), std::string::npos) << report::render(*r, format);
  }
}

}  // namespace
