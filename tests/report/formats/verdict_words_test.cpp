// A verdict in words, and intervals shown with the decimals that keep them
// on their side of 1.
#include "report/formats/verdict_words.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "report/registry.hpp"

namespace {

// Each case asks how many decimals, starting from at_least, keep value from rounding onto side.
// For 0.99992, 3 decimals would show 1.000, which lands on 1, so 4 are needed (0.9999). For
// 1.00004, 1.0000 would also read as 1, so it needs 5. A value equal to its side keeps at_least,
// and -0.06 already shows -0.1 at 1 decimal.
TEST(Verdicts, DecimalsKeepAValueOnItsSide) {
  struct Case {
    double value, side;
    int at_least, decimals;
  };
  const Case cases[] = {
      {0.99992, 1, 3, 4}, {0.982, 1, 3, 3},      {1.00004, 1, 3, 5},  {1.0004, 1, 3, 4},
      {0.9995, 1, 3, 4},  {1, 1, 3, 3},          {0.04, 0, 1, 2},     {-0.04, 0, 1, 2},
      {-0.06, 0, 1, 1},   {1 - 1e-15, 1, 3, 15}, {0.999996, 1, 4, 6}, {1e-300, 0, 1, 17},
  };
  for (const Case& c : cases) {
    // Streaming the value names the failing case, since the array gives the cases no other label.
    EXPECT_EQ(report::decimals_apart(c.value, c.side, c.at_least), c.decimals) << c.value;
  }
}

// A row slower than the reference whose interval ends just below 1: no
// format shows that end as 1.
TEST(Verdicts, AnIntervalThatLeavesOut1NeverShows1) {
  report::Report r{"ref", 0, {}, 0, {}};
  // Adds a row with fixed figures, so only the verdict, ratio and interval differ between rows;
  // the reference row is given no BatchRatio.
  const auto row = [&](const char* name, report::Verdict verdict, double ratio, report::Interval interval) {
    report::MachineRow& m = r.machines.emplace_back(report::MachineRow{.machine = name,
                                                                       .digits = 64000,
                                                                       .copies = 1,
                                                                       .runs = 6,
                                                                       .disturbed = 0,
                                                                       .left_out = 0,
                                                                       .first_seen = 0,
                                                                       .verdict = verdict,
                                                                       .precise = true,
                                                                       .median = 100,
                                                                       .best = 101,
                                                                       .worst = 99,
                                                                       .spread = 0.02,
                                                                       .centre = 100});
    m.relative = ratio;
    if (verdict != report::Verdict::kReference) {
      m.ratio = std::make_unique<const report::BatchRatio>(report::BatchRatio{ratio, interval, 4});
    }
  };
  row("ref", report::Verdict::kReference, 1, {1, 1});
  // At 3 decimals the interval's high end 0.999996 would show as 1.000. The expected texts show
  // both ends to 6 decimals, which is what decimals_apart gives for this value at 4 in the cases
  // above. In the wide format the ratio 0.99996 itself still reads 1.000.
  row("slow", report::Verdict::kSlower, 0.99996, {0.982, 0.999996});
  const std::string text = report::render(r, std::string_view("text"));
  EXPECT_NE(text.find("  0.982000-0.999996  slower -0.004 %\n"), std::string::npos) << text;
  EXPECT_NE(report::render(r, std::string_view("wide")).find("1.000 (0.982000-0.999996)  slower by 0.004 %"),
            std::string::npos);
  EXPECT_NE(report::render(r, std::string_view("csv")).find(",0.982000,0.999996,slower,"), std::string::npos);
  EXPECT_NE(report::render(r, std::string_view("html")).find(">1.000 (0.982000-0.999996) slower<"), std::string::npos);
  const auto json = nlohmann::json::parse(report::render(r, std::string_view("json")));
  // JSON carries the number rather than text, so the high end is checked to stay below 1 as a
  // double.
  EXPECT_LT(json["machines"][1]["relative_ci"][1].get<double>(), 1.0);
}

}  // namespace
