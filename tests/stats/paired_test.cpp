// The paired verdict of a --versus session, from crafted log lines.
#include "stats/paired.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "report/formats/paired_row.hpp"
#include "report/registry.hpp"
#include "report/verdict/summary.hpp"
#include "runlog/read.hpp"

namespace {

// A side's line; `row` is the side its identifier names, `extra` more keys.
std::string line(const std::string& side, int pair, double figure, const std::string& extra = "",
                 const std::string& session = "s1", const std::string& row = "") {
  // The batch name joins session, side, pair and the length of `extra`, so a repeated line shares
  // its batch while a line with other keys gets a batch of its own; `row` alone sets the bracketed
  // identifier, so a side can be logged under the other side's name.
  return R"({"pibench":"1.1.0","batch":")" + session + side + std::to_string(pair) + "-" +
         std::to_string(extra.size()) + R"(","run":1,"identifier":"box [)" + (row.empty() ? side : row) +
         R"(]","digits":1000,"precise_figure":)" + std::to_string(figure) + R"(,"copies":1,"result":"correct",)" +
         extra + R"("versus":{"session":")" + session + R"(","pair":)" + std::to_string(pair) + R"(,"side":")" + side +
         R"(","design":"duet","command":"x"}})";
}

TEST(Paired, SessionRowsGetTheirVerdictFromWholePairsOnly) {
  report::Runs runs;
  // Each B is spread about 0.9 of its A by under half a percent, so the pairs' log ratios differ
  // and the interval has width.
  const double noise[] = {1.004, 0.997, 1.002, 0.999, 1.003, 0.996};
  for (int pair = 1; pair <= 6; ++pair) {
    // Pair 1 gives 1300, pair 2 gives 1600 and pair 3 gives 1000, so A's figure moves between
    // pairs while B stays near 0.9 of it.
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
  // Six pairs are counted: the second copy of pair 2 and the lone A of pair 7 add none.
  ASSERT_EQ(p.log_ratios.size(), 6U);
  ASSERT_TRUE(p.verdict);
  EXPECT_EQ(p.verdict->call, report::PairedCall::kSlower);
  EXPECT_NEAR(p.verdict->ratio, 0.9, 0.002);
  EXPECT_LT(p.verdict->interval.low, 0.9);
  EXPECT_GT(p.verdict->interval.high, 0.9);
  // Each format is searched for its own wording of the one verdict; csv, json and text are each
  // checked for two different strings.
  for (const auto& [format, says] :
       {std::pair{std::string_view("text"), "Paired: box [B] against box [A], 1000 digits: B/A 0.90"},
        std::pair{std::string_view("json"), R"("verdict":"slower")"},
        std::pair{std::string_view("csv"), ",box [A],0.90"}, std::pair{std::string_view("csv"), ",6,s1,\n"},
        std::pair{std::string_view("json"), R"("verdict": "paired: as its --versus session's paired verdict says")"},
        std::pair{std::string_view("text"), "  paired\n"},
        std::pair{std::string_view("markdown"),
                  "B slower (paired, 6 duet pairs counted, session s1; 1 pair left out: 1 with a side missing)"}}) {
    // The whole rendering is printed on failure, so a missing string can be found in context.
    EXPECT_NE(report::render(*r, format).find(says), std::string::npos) << report::render(*r, format);
  }
}

// Pairs with a side disturbed, logs merged or sides relabelled are left out
// and said: B is 0.9 of A in every good pair, 0.5 in a disturbed one.
TEST(Paired, PairsThatCannotBeTrustedAreLeftOutAndSaid) {
  // Marks a line as disturbed by CPU share; only side B gets it, and only in case 0.
  const std::string held = R"("disturbed":["cpu share 0.50"],"disturbed_kinds":["cpu_share"],)";
  const std::tuple<bool, int, std::size_t, std::string> cases[] = {
      // --all-runs, case, pairs counted, said
      {false, 0, 0, "6 pairs left out: 6 with a side disturbed (cpu share); most pairs had a side disturbed"},
      {true, 0, 6, "B/A 0.90"},
      {false, 1, 4, "2 pairs left out: 2 with a side logged more than once"},  // a second B line
      {false, 2, 0, "6 pairs left out: 6 with a side logged more than once"},  // a session's name reused
      {false, 3, 3, "3 pairs left out: 3 with sides not the session's"},       // half relabelled
      {false, 4, 6, "B/A 0.90"}};                                              // side A named ""
  for (const auto& [all_runs, kind, counted, says] : cases) {
    // Built with true, the runs keep disturbed lines, as --all-runs does.
    report::Runs runs(all_runs);
    for (int pair = 1; pair <= 6; ++pair) {
      // In case 0 without --all-runs the disturbed pairs have ratio 0.5, so counting any would
      // pull the verdict off 0.90; even pairs are 1 % higher so the ratios are not all equal.
      const double a = 1000 + 100 * pair, b = a * (kind == 0 && !all_runs ? 0.5 : 0.9) * (pair % 2 ? 1 : 1.01);
      const bool swapped = kind == 3 && pair > 3;
      std::string side_a = line("A", pair, a, "", "s1", swapped ? "B" : "A");
      // Removes the seven characters of `box [A]`, leaving side A's identifier empty.
      if (kind == 4) side_a.replace(side_a.find("box [A]"), 7, "");
      runs.add(*report::log_run(side_a));
      runs.add(*report::log_run(line("B", pair, b, kind == 0 ? held : "", "s1", swapped ? "A" : "B")));
      // The extra lines carry `"x":1,`, so their batch names differ from the first line's: in case
      // 1 pairs 1 and 2 get a second B, and in case 2 every pair gets a second B and a second A.
      if ((kind == 1 && pair <= 2) || kind == 2) runs.add(*report::log_run(line("B", pair, a * 0.3, R"("x":1,)")));
      if (kind == 2) runs.add(*report::log_run(line("A", pair, a, R"("x":1,)")));
    }
    const std::optional<report::Report> r = report::summarise(std::move(runs), std::nullopt);
    ASSERT_TRUE(r && r->paired.size() == 1U) << kind;
    EXPECT_EQ(r->paired.front().log_ratios.size(), counted) << kind;
    std::string text = report::render(*r, std::string_view("text"));
    // Newlines become spaces so that phrases the text format wraps across lines still match.
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find(says), std::string::npos) << kind << text;
    // Here three or fewer counted pairs give no verdict, while four or six give B/A 0.90.
    EXPECT_NE(text.find(counted < 4 ? "too few pairs" : "B/A 0.90"), std::string::npos) << kind << text;
    const std::string json = report::render(*r, std::string_view("json"));
    EXPECT_NE(json.find(R"("session":"s1")"), std::string::npos);
    // An empty left_out object appears exactly when all six pairs were counted.
    EXPECT_EQ(json.find(R"("left_out":{})") == std::string::npos, counted < 6) << kind << json;
  }
}

// A session is one row for every format: the same sentence in JSON, Markdown
// and the text notes, the same brief on the page, and the CSV row of side B
// names its last session.
TEST(Paired, EveryFormatReadsTheSessionsOneRow) {
  report::Runs runs;
  // Session s1 has six pairs and s2 only two, too few for a verdict.
  for (const std::string session : {"s1", "s2"}) {
    for (int pair = 1; pair <= (session == "s1" ? 6 : 2); ++pair) {
      runs.add(*report::log_run(line("A", pair, 1000 + pair, "", session)));
      runs.add(*report::log_run(line("B", pair, (1000 + pair) * 0.9, "", session)));
    }
  }
  const std::optional<report::Report> r = report::summarise(std::move(runs), std::nullopt);
  ASSERT_TRUE(r);
  const std::vector<report::PairedRow> rows = report::paired_rows(*r);
  ASSERT_EQ(rows.size(), 2U);
  // The second row, session s2, has a null key and a sentence that ends with its own count.
  EXPECT_EQ(rows[1].key, nullptr);
  EXPECT_EQ(rows[1].sentence, "B/A: too few pairs for a verdict (" + rows[1].counted + ")");
  std::string text = report::render(*r, std::string_view("text"));
  std::replace(text.begin(), text.end(), '\n', ' ');
  const std::string json = report::render(*r, std::string_view("json"));
  for (const report::PairedRow& p : rows) {
    EXPECT_NE(json.find("\"text\":\"" + p.sentence + "\""), std::string::npos) << json;
    EXPECT_NE(report::render(*r, std::string_view("markdown")).find(p.sentence), std::string::npos);
    EXPECT_NE(report::render(*r, std::string_view("html")).find(p.brief), std::string::npos);
    // The text format notes each session under "Paired:" with its sides, then B/A.
    EXPECT_NE(text.find("Paired: " + p.sides + ": B/A"), std::string::npos) << text;
  }
  EXPECT_NE(rows[0].brief.find("0.9000, B slower (paired, 6 duet pairs counted, session s1)"), std::string::npos);
  const report::MachineRow& b = *std::find_if(r->machines.begin(), r->machines.end(),
                                              [](const report::MachineRow& m) { return m.machine == "box [B]"; });
  // Side B takes part in both sessions; paired_of gives it the row of s2, the last one.
  EXPECT_EQ(report::paired_of(rows, b), &rows[1]);
  // B's CSV row names s2 and its 2 pairs, with its verdict columns left empty.
  EXPECT_NE(report::render(*r, std::string_view("csv")).find(",box [A],,,,,2,s2,"), std::string::npos);
}

}  // namespace

// One decision for every comparison: out of 1 either way, within the band
// (in logarithms) the same, else undecided; one wording of it.
TEST(Decision, EveryComparisonDecidesAlike) {
  using report::Call;
  // Bounds just inside and just outside the 1 % band in logarithms, log1p(0.01) being about
  // 0.00995.
  const double in = std::log1p(0.01) * 0.99, out = std::log1p(0.01) * 1.01;
  // The intervals are in logarithms: wholly above zero is faster, wholly below is slower, inside
  // ±band is the same, and one crossing the band's edge is undecided.
  const std::tuple<report::Interval, Call, const char*> cases[] = {
      {{0.001, 0.2}, Call::kFaster, "B faster"},
      {{-0.2, -0.001}, Call::kSlower, "B slower"},
      {{-in, in}, Call::kSame, "the same within ±1 %"},
      {{-out, in}, Call::kUndecided, "no difference found"}};
  for (const auto& [interval, call, words] : cases) {
    // decide gives the call from the interval and the band, and call_words turns that call into
    // the one wording used for side B.
    EXPECT_EQ(report::decide(interval, report::kSameBand), call) << words;
    EXPECT_EQ(report::call_words(call, report::kSameBand, "B"), words);
  }
}
