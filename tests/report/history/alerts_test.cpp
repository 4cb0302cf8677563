/*
 * Checks the history alerts. A level change is reported on exactly one of the mornings that look
 * at it, a disturbance counts as a change only once it lasts, and a row too short to search
 * renders without a list of changes. Histories come from daily(), which spaces batches a day apart
 * with a small wobble and scales them from a chosen day. The disturbance cases instead use
 * hand-built MarkedBatch lists given newest first.
 */
#include "report/history/alerts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "report/registry.hpp"

namespace {

constexpr double kDay = 86400;

// One batch a day from day 1, 1 % apart, its level times `step` from `from`.
report::History daily(std::size_t days, std::size_t from, double step, bool dated = true) {
  std::vector<report::HistoryBatch> batches;
  for (std::size_t d = 1; d <= days; ++d) {
    // The wobble stays within 1 % either way; day 1 gives 1 + 0.01 sin 2.1, about 1.0086.
    const double wobble = 1 + 0.01 * std::sin(static_cast<double>(d) * 2.1);
    batches.push_back(report::HistoryBatch{dated ? std::optional(d * kDay) : std::nullopt, 3,
                                           static_cast<std::uint32_t>(d - 1), 1e5 * wobble * (d >= from ? step : 1),
                                           nullptr});
  }
  return report::make_history(std::move(batches));
}

TEST(Alerts, OnceAChangeOnTheFirstLookThatShowsIt) {
  // Each morning: a change on day 21 alerts on one morning, a steady machine on none.
  for (const double step : {0.9, 1.0}) {
    int alerts = 0;
    for (std::size_t n = 12; n <= 40; ++n) {
      // Each morning sees the history up to day n and asks for alerts since one second before that
      // day's batch, so only the newest batch is new.
      const report::Alerts a = report::alerts_since(daily(n, 21, step), n * kDay - 1);
      alerts += static_cast<int>(a.changes.size());
      EXPECT_FALSE(a.undated);
    }
    EXPECT_EQ(alerts, step < 1 ? 1 : 0) << step;
  }
  // With batches that have no dates, the result is flagged undated and still holds exactly one
  // change.
  const report::Alerts undated = report::alerts_since(daily(30, 21, 0.9, false), 25 * kDay);
  EXPECT_TRUE(undated.undated);
  EXPECT_EQ(undated.changes.size(), 1u);
}

TEST(Alerts, ALastingDisturbanceIsAChangeAndAPassingOneIsNot) {
  struct Case {
    std::vector<bool> disturbed;
    bool lasting;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, true},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}, false},  // passed
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, false},     // too few yet
      {{1, 1, 1, 1, 1, 1, 1, 1}, false},                          // no clean level to compare
  };
  for (const Case& c : cases) {
    std::vector<report::MarkedBatch> batches;
    for (std::size_t b = 0; b < c.disturbed.size(); ++b) {
      // Batches are given newest first, so b = 0 takes the last index. Times are at * 60 s, clean
      // levels alternate between 100 and 101, and disturbed ones sit at 90.
      const std::size_t at = c.disturbed.size() - 1 - b;
      batches.push_back(report::MarkedBatch{
          at * 60.0, c.disturbed[at], c.disturbed[at] ? 90.0 : 100.0 + at % 2, {c.disturbed[at] ? "cpu share" : ""}});
    }
    const std::optional<report::LastingDisturbance> d = report::lasting_disturbance(batches);
    ASSERT_EQ(d.has_value(), c.lasting);
    if (!d) continue;
    EXPECT_EQ(d->batches, 8u);
    // The ratio is the disturbed level over the geometric mean of the two clean levels: 90 /
    // sqrt(100 * 101), about 0.8955.
    EXPECT_NEAR(d->ratio, 90 / std::sqrt(100.0 * 101), 1e-9);
    EXPECT_EQ(d->kinds, std::vector<std::string>{"cpu share"});
    // The disturbance starts at index 8 (480 s), yet the expected time shown is index 10's, 600 s.
    EXPECT_EQ(*d->shown, 10 * 60.0);
  }
}

TEST(Alerts, ARowTooShortToSearchHasNoListOfChanges) {
  report::Report r{};
  r.reference = "box";
  for (const std::size_t batches : {3, 8}) {
    report::MachineRow& m = r.machines.emplace_back();
    m.machine = "box";
    m.runs = 3;
    // A step of 1 from day 99 leaves both rows flat: one row of 3 batches and one of 8.
    m.history = std::make_unique<const report::History>(daily(batches, 99, 1));
  }
  const std::string json = report::render(r, std::string_view("json")),
                    csv = report::render(r, std::string_view("csv"));
  // The 3-batch row renders its changes as null, and the 8-batch row renders them as an empty
  // list.
  EXPECT_NE(json.find("\"changes\": null"), std::string::npos);
  EXPECT_NE(json.find("\"changes\": []"), std::string::npos);
  EXPECT_NE(csv.find(",,\nbox,"), std::string::npos) << csv;  // empty changes and newest_change
}

}  // namespace
