// The page: each verdict in a few words with the whole of it kept, its
// class from its kind, names escaped in every chart, and every mark of a
// chart inside its plot.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "report/page/svg_parts.hpp"
#include "report/registry.hpp"
#include "report/verdict/summary.hpp"

namespace {

// Counts overlapping occurrences, because each search restarts one byte after the last match: "aa"
// occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each inner vector is one batch, named by its index as a string, so a machine has as many batches
// as it has vectors. Every run gets 64000 digits.
report::Runs batches(const std::vector<std::pair<std::string, std::vector<std::vector<double>>>>& machines) {
  report::Runs runs;
  for (const auto& [machine, figures] : machines) {
    for (std::size_t b = 0; b < figures.size(); ++b) {
      for (const double f : figures[b]) runs.add(report::Run{machine, 64000, f, true, {}, {}, 1, std::to_string(b)});
    }
  }
  return runs;
}

TEST(Page, EachVerdictInAFewWordsAndWhole) {
  // The faster row's figures are about half again the reference's, and the same row's sit half a
  // unit above them. The single row has all six of its runs in one batch.
  const std::optional<report::Report> r =
      report::summarise(batches({{"reference", {{100, 101, 102}, {103, 104, 105}, {101, 102}, {102, 103}}},
                                 {"faster", {{150, 151, 152}, {153, 154}, {152}, {151}}},
                                 {"same", {{100.5, 101.5, 102.5}, {103.5, 104.5}, {101.5}, {102}}},
                                 {"single", {{50, 60, 70, 80, 90, 100}}}}),
                        "reference");
  ASSERT_TRUE(r);
  const std::string page = report::render(*r, std::string_view("html"));
  for (const char* cell :
       {"<td class=\"reference\" title=\"reference\">reference</td>",
        "<td class=\"faster\" title=\"faster by 48.5 %\">faster +48.5 %</td>",
        "<td class=\"no-difference\" title=\"no difference found: ",
        "<td class=\"one-batch\" title=\"too few batches: measure again later for a verdict\">few batches</td>",
        "<li>same: no difference found: ", "<li>single: too few batches: measure again later"}) {
    EXPECT_EQ(count(page, cell), 1u) << cell << " in\n" << page;
  }
  // Only same and single get a list item, the verdicts whose cell text is shortened; faster and
  // reference say everything in the cell.
  EXPECT_EQ(count(page, "<li>"), 2u) << "only the verdicts that say more in full";
  EXPECT_NE(page.find("td.faster,span.faster{color:#1a7f37}"), std::string::npos);
  // Every kind its own class, a CSS name as it stands.
  std::set<std::string> kinds;
  for (const report::Verdict v :
       {report::Verdict::kReference, report::Verdict::kFaster, report::Verdict::kSlower, report::Verdict::kNoDifference,
        report::Verdict::kOneBatch, report::Verdict::kNoReference, report::Verdict::kNoReferenceAtDigits,
        report::Verdict::kAllDisturbed, report::Verdict::kNoVariation, report::Verdict::kTooCoarse}) {
    // Each key must be a lowercase letter followed by lowercase letters or hyphens, so it serves
    // unchanged as a CSS class. The set's size of 10 then proves that no two verdicts share a key.
    const std::string kind = report::verdict_key(v);
    EXPECT_TRUE(std::regex_match(kind, std::regex("[a-z][a-z-]*"))) << kind;
    kinds.insert(kind);
  }
  EXPECT_EQ(kinds.size(), 10u);
}

// Ratios far off and a figure far from the rest: every mark still inside
// its plot, every name escaped in each chart, every picture closed.
TEST(Page, ChartsHoldTheirMarksAndEscapeNames) {
  // The reference's name holds all five characters that HTML escapes. far slower sits about 1e5
  // times below the reference, and one far batch is a single 1e6 figure; both push marks toward
  // the plot edges.
  const std::optional<report::Report> r = report::summarise(batches({{"a<b>&\"c'", {{100, 101}, {102, 103}}},
                                                                     {"far slower", {{1e-3, 1.1e-3}, {1.2e-3, 1e-3}}},
                                                                     {"one far batch", {{1e6}}},
                                                                     {"steady", {{100, 100}, {100, 100}}}}),
                                                            "a<b>&\"c'");
  ASSERT_TRUE(r);
  const std::string page = report::render(*r, std::string_view("html"));
  EXPECT_EQ(page.find("a<b"), std::string::npos);
  // The escaped name is expected exactly three times in its span, once for each chart that names
  // it.
  EXPECT_EQ(count(page, "<span class=\"name\">a&lt;b&gt;&amp;&quot;c&apos;</span>"), 3u) << page;
  EXPECT_EQ(count(page, "<svg"), count(page, "</svg>"));
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
  // Matches every attribute given as a percentage, and each must lie within 0-100. More than 40
  // matches are required, so the check cannot pass on a page with no marks.
  const std::regex share("=\"(-?[0-9.]+)%\"");
  std::size_t shares = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), share); it != std::sregex_iterator(); ++it, ++shares) {
    const double at = std::stod((*it)[1]);
    EXPECT_TRUE(at >= 0 && at <= 100) << it->str();
  }
  EXPECT_GT(shares, 40u);
}

// A long history stays a page: the latest 300 batches drawn, change labels
// apart, a change of 0.24 % drawn small, a batch dated 1970 squashing none.
TEST(Page, ALongHistoryStaysAPageWithItsLabelsApart) {
  report::Runs runs;
  // stepped switches between 450000 and 470000 every 20 batches, with up to 180 added by b % 7 *
  // 30. Its 600 batches are twice the 300 that get drawn.
  for (int b = 0; b < 600; ++b) {
    runs.add(report::Run{
        "stepped", 64000, (b / 20 % 2 == 0 ? 450000.0 : 470000.0) + b % 7 * 30, true, {}, {}, 1, std::to_string(b)});
    // small moves from 450000 to 451080 at batch 12, a step of 0.24 %. Its first batch starts at
    // 0, the epoch, while the rest are an hour apart from 1.8e9.
    if (b < 24) {
      runs.add(report::Run{"small",
                           64000,
                           (b < 12 ? 450000.0 : 451080.0) + b % 3 * 20,
                           true,
                           {},
                           {},
                           1,
                           "s" + std::to_string(b),
                           1,
                           0,
                           b == 0 ? 0.0 : 1.8e9 + b * 3600});
    }
  }
  const std::string page = report::render(*report::summarise(runs, std::string("stepped")), std::string_view("html"));
  EXPECT_LT(page.size(), 200000u);
  // Each drawn batch is one circle of radius 3: 300 of stepped plus all 24 of small.
  EXPECT_EQ(count(page, "r=\"3\""), 300u + 24u) << "the latest 300 batches of a row drawn";
  std::vector<std::pair<double, double>> ends(2);  // x, y of each label; each row's end
  const std::string steps = page.substr(page.find("<h3>stepped"), page.find("<h3>small") - page.find("<h3>stepped"));
  const std::regex label(R"re(<text x="([0-9.]+)" y="([0-9.]+)" fill="#b42318">([^<]*)</text>)re");
  for (std::sregex_iterator i(steps.begin(), steps.end(), label), end; i != end; ++i) {
    // A label's right edge is estimated at 8.5 units per byte of its text. Labels above y 50 and
    // below it are tracked apart, and each must begin to the right of the previous one's end.
    const double x = std::stod((*i)[1]), right = x + 8.5 * static_cast<double>((*i)[3].length());
    EXPECT_GT(x, std::stod((*i)[2]) < 50 ? ends[0].first : ends[1].first) << (*i)[3] << " on another label";
    (std::stod((*i)[2]) < 50 ? ends[0] : ends[1]).first = right;
  }
  const std::string small = page.substr(page.find("<h3>small"));
  // The small row's plot spans 4.0 % from top to bottom, rather than just its 0.24 % step.
  EXPECT_NE(small.find("top to bottom 4.0 %"), std::string::npos) << "0.24 % fills no plot";
  // Finds the first two batch points in a row of small. The second's x under 200 shows that the
  // batch at the epoch does not crowd the later ones against the right edge.
  const std::regex second(R"re(<circle cx="[0-9.]+" cy="[0-9.]+" r="2.5" fill="#4a78b5"/>\n<circle cx="([0-9.]+)")re");
  std::smatch point;
  ASSERT_TRUE(std::regex_search(small, point, second));
  EXPECT_LT(std::stod(point[1]), 200) << "the batches after one dated 1970 squashed at the right";
}

// A machine held to 90 % from its 9th batch on: a change on the page and
// in Markdown, as in the text report, with its cause, ratio and start.
TEST(Page, ALastingDisturbanceIsAChangeOnThePageAndInMarkdown) {
  report::Runs runs(false, 2e9);  // read on a clock after the runs
  for (int b = 0; b < 16; ++b) {
    for (int r = 0; r < 2; ++r) {
      // Two runs per batch. From batch 8 on, the level drops from 450000 to 405000 (90 %) and each
      // run is marked cpu share, so the last 8 of the 16 batches are disturbed.
      report::Run run{"busy", 64000, (b < 8 ? 450000.0 : 405000.0) + r * 100 + b % 3 * 50, true};
      if (b >= 8) run.disturbances = {"cpu share"};
      // Batches start an hour apart, so the start the report shows is batch 8's time.
      run.batch = std::to_string(b), run.place = r + 1, run.start = 1.8e9 + b * 3600;
      runs.add(run);
    }
  }
  const std::optional<report::Report> r = report::summarise(runs, std::string("busy"));
  ASSERT_TRUE(r);
  for (const auto& [format, said] : std::vector<std::pair<std::string_view, std::vector<std::string>>>{
           {std::string_view("markdown"),
            {"| busy | lasting disturbance | since 2027-01-15 16:00, the latest 8 batches | slower by 10.0 %"}},
           {std::string_view("html"),
            {"<li class=\"disturbance\">lasting disturbance, since 2027-01-15 16:00",
             "<g class=\"disturbance\"><title>", ">cpu share: -10.0%</text>"}}}) {
    const std::string out = report::render(*r, format);
    for (const std::string& s : said) EXPECT_NE(out.find(s), std::string::npos) << s << " in\n" << out;
  }
}

// --versus pairs: a dot each, the interval from the 4th, all inside the plot.
TEST(Page, PairsChartDrawsEachPairAndTheRunningInterval) {
  // With no paired rows, the page has no pairs chart.
  std::optional<report::Report> r = report::summarise(batches({{"a", {{100, 101}, {102, 103}}}}), "a");
  ASSERT_TRUE(r);
  EXPECT_EQ(report::render(*r, std::string_view("html")).find("id=\"pairs\""), std::string::npos);
  report::PairedRows p{{"a<1>", 32000, 1}, {"b", 32000, 1}, "duet", {}, std::nullopt};
  // Twelve log ratios near log 0.97, varying by 0.004, with the sixth 0.2 higher; this outlier
  // must still land inside the plot.
  for (int i = 0; i < 12; ++i) p.log_ratios.push_back(std::log(0.97) + (i % 3 - 1) * 0.004 + (i == 5 ? 0.2 : 0));
  p.verdict = report::paired_verdict(p.log_ratios, 0.01);
  r->paired.push_back(p);
  const std::string page = report::render(*r, std::string_view("html"));
  const std::size_t at = page.find("id=\"pairs\"");
  const std::string chart = page.substr(at, page.find("</figure>", at) - at);
  EXPECT_EQ(count(chart, "<circle"), 12u);
  EXPECT_EQ(count(chart, "<rect x="), 9u) << "an interval after each pair from the fourth";
  // Every y and cy in the chart must fall within 0 to 136, the outlier's included.
  const std::regex y("(?:cy|y)=\"(-?[0-9.]+)\"");
  for (auto it = std::sregex_iterator(chart.begin(), chart.end(), y); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(std::stod((*it)[1]) >= 0 && std::stod((*it)[1]) <= 136) << it->str();
  }
}

}  // namespace
