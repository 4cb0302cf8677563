// The page: each verdict in a few words with the whole of it kept, its
// class from its kind, names escaped in every chart, and every mark of a
// chart inside its plot.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "report/formats/formats.hpp"
#include "report/page/svg_parts.hpp"
#include "report/verdict/summary.hpp"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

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
  const std::optional<report::Report> r =
      report::summarise(batches({{"reference", {{100, 101, 102}, {103, 104, 105}, {101, 102}}},
                                 {"faster", {{110, 111, 112}, {113, 114}, {112}}},
                                 {"same", {{100.5, 101.5, 102.5}, {103.5, 104.5}}},
                                 {"single", {{50, 60, 70, 80, 90, 100}}}}),
                        "reference");
  ASSERT_TRUE(r);
  const std::string page = report::render(*r, report::Format::kHtml);
  for (const char* cell :
       {"<td class=\"reference\" title=\"reference\">reference</td>",
        "<td class=\"faster\" title=\"faster by 9.8 %\">faster +9.8 %</td>",
        "<td class=\"no-difference\" title=\"no difference found: ",
        "<td class=\"one-batch\" title=\"one batch: measure again later for a verdict\">one batch</td>",
        "<li>same: no difference found: ", "<li>single: one batch: measure again later"}) {
    EXPECT_EQ(count(page, cell), 1u) << cell << " in\n" << page;
  }
  EXPECT_EQ(count(page, "<li>"), 2u) << "only the verdicts that say more in full";
  EXPECT_NE(page.find("td.faster,span.faster{color:#1a7f37}"), std::string::npos);
  // Every kind its own class, a CSS name as it stands.
  std::set<std::string> kinds;
  for (const report::Verdict v :
       {report::Verdict::kReference, report::Verdict::kFaster, report::Verdict::kSlower, report::Verdict::kNoDifference,
        report::Verdict::kOneBatch, report::Verdict::kNoReference, report::Verdict::kNoReferenceAtDigits,
        report::Verdict::kAllDisturbed, report::Verdict::kNoVariation, report::Verdict::kTooCoarse}) {
    const std::string kind = report::verdict_key(v);
    EXPECT_TRUE(std::regex_match(kind, std::regex("[a-z][a-z-]*"))) << kind;
    kinds.insert(kind);
  }
  EXPECT_EQ(kinds.size(), 10u);
}

// Ratios far off and a figure far from the rest: every mark still inside
// its plot, every name escaped in each chart, every picture closed.
TEST(Page, ChartsHoldTheirMarksAndEscapeNames) {
  const std::optional<report::Report> r = report::summarise(batches({{"a<b>&\"c'", {{100, 101}, {102, 103}}},
                                                                     {"far slower", {{1e-3, 1.1e-3}, {1.2e-3, 1e-3}}},
                                                                     {"one far batch", {{1e6}}},
                                                                     {"steady", {{100, 100}, {100, 100}}}}),
                                                            "a<b>&\"c'");
  ASSERT_TRUE(r);
  const std::string page = report::render(*r, report::Format::kHtml);
  EXPECT_EQ(page.find("a<b"), std::string::npos);
  EXPECT_EQ(count(page, "<span class=\"name\">a&lt;b&gt;&amp;&quot;c&apos;</span>"), 3u) << page;
  EXPECT_EQ(count(page, "<svg"), count(page, "</svg>"));
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
  const std::regex share("=\"(-?[0-9.]+)%\"");
  std::size_t shares = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), share); it != std::sregex_iterator(); ++it, ++shares) {
    const double at = std::stod((*it)[1]);
    EXPECT_TRUE(at >= 0 && at <= 100) << it->str();
  }
  EXPECT_GT(shares, 40u);
}

// A long history stays a page: a row's latest batches drawn, its change
// labels apart or left to the list, and a change of 0.24 % drawn small.
TEST(Page, ALongHistoryStaysAPageWithItsLabelsApart) {
  std::vector<std::vector<double>> stepped, small;
  for (int b = 0; b < 600; ++b) stepped.push_back({(b / 20 % 2 == 0 ? 450000.0 : 470000.0) + b % 7 * 30});
  for (int b = 0; b < 24; ++b) small.push_back({(b < 12 ? 450000.0 : 451080.0) + b % 3 * 20});
  const auto r = report::summarise(batches({{"stepped", stepped}, {"small", small}}), std::string("stepped"));
  ASSERT_TRUE(r);
  const std::string page = report::render(*r, report::Format::kHtml);
  EXPECT_LT(page.size(), 200000u);
  EXPECT_EQ(count(page, "r=\"3\""), 300u + 24u) << "the latest 300 batches of a row drawn";
  EXPECT_NE(page.find("the latest 300 of 600 batches"), std::string::npos);
  const std::regex label(R"re(<text x="([0-9.]+)" y="([0-9.]+)" fill="#b42318">([^<]*)</text>)re");
  std::vector<std::tuple<double, double, double>> drawn;  // y, from, to
  const std::size_t from = page.find("<h3>stepped");
  ASSERT_NE(from, std::string::npos);
  const std::string steps = page.substr(from, page.find("</svg>", from) - from);
  for (std::sregex_iterator i(steps.begin(), steps.end(), label), end; i != end; ++i) {
    const double x = std::stod((*i)[1]), y = std::stod((*i)[2]);
    for (const auto& [other_y, from, to] : drawn) {
      EXPECT_FALSE(other_y == y && x < to && from < x + 8.5 * (*i)[3].length()) << (*i)[3] << " on another label";
    }
    drawn.emplace_back(y, x, x + 8.5 * (*i)[3].length());
  }
  EXPECT_GE(drawn.size(), 5u);
  const std::size_t at = page.find("<h3>small");
  ASSERT_NE(at, std::string::npos);
  const std::string path = page.substr(at, page.find("</svg>", at) - at);
  const std::regex level(R"re([ML][0-9.]+ ([0-9.]+)H)re");
  double low = 1e9, high = 0;
  for (std::sregex_iterator i(path.begin(), path.end(), level), end; i != end; ++i) {
    low = std::min(low, std::stod((*i)[1]));
    high = std::max(high, std::stod((*i)[1]));
  }
  EXPECT_LT(high - low, 20) << "0.24 % fills no plot";
  EXPECT_NE(path.find("top to bottom 4.0 %"), std::string::npos) << "the plot's height in %";
}

// One batch dated 1970 leaves the others spread over the timeline.
TEST(Page, AStrayStartSquashesNoTimeline) {
  report::Runs runs;
  for (int b = 0; b < 12; ++b) {
    runs.add(report::Run{
        "m", 64000, 450000.0 + b % 4 * 900, true, {}, {}, 1, std::to_string(b), 1, 0, b == 0 ? 0.0 : 1.8e9 + b * 3600});
  }
  const std::string page = report::render(*report::summarise(runs, std::nullopt), report::Format::kHtml);
  const std::regex point(R"re(<circle cx="([0-9.]+)" cy="[0-9.]+" r="2.5")re");
  std::vector<double> xs;
  for (std::sregex_iterator i(page.begin(), page.end(), point), end; i != end; ++i) xs.push_back(std::stod((*i)[1]));
  ASSERT_EQ(xs.size(), 12u);
  EXPECT_LT(xs[1], 200) << "the batches after the stray squashed at the right";
  EXPECT_NE(page.find(">1970-01-01 00:00<"), std::string::npos) << "the stray's date on the axis";
}

}  // namespace
