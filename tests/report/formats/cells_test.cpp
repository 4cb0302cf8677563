// Each type of cell as each format renders it, and the columns' cells as
// their formats' headers lay them out.
#include "report/formats/cells.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "report/formats/columns.hpp"

namespace {

TEST(Cells, EachTypeAsEachFormatRendersIt) {
  report::MachineRow reference{};
  reference.verdict = report::Verdict::kReference;
  struct Case {
    report::Cell cell;
    const char *text, *narrow, *csv, *json;
  };
  const Case cases[] = {
      {report::Nothing{}, "", "", "", "null"},
      {report::Nothing{"needs 6 runs"}, "needs 6 runs", "needs 6 runs", "", "null"},
      {report::Count{12}, "12", "12", "12", "12"},
      {report::RunCount{2, true}, "2*", "2*", "2", "2"},
      {report::RunCount{5, false}, "5 ", "5", "5", "5"},
      {report::Figure{1234.5678}, "1234.568", "1235", "1234.568", "1234.5678"},
      {report::Fraction{0.12345}, "12.3%", "12.3%", "0.1235", "0.1235"},
      {report::Ratio{1.23456, 3}, "1.235", "1.235", "1.2346", "1.2346"},
      {report::Ratio{1.23456, 2}, "1.23", "1.23", "1.2346", "1.2346"},
      {report::FigureInterval{1, 2.5}, "1-2.5", "1.000-2.500", "1,2.5", "[1.0,2.5]"},
      // Each end on its side of 1, both to as many decimals: 0.99995 is
      // 1.000 to 3 decimals.
      {report::RatioInterval{0.9993, {0.9985, 0.99995}}, "0.999 (0.99850-0.99995)", "0.99850-0.99995",
       "0.99850,0.99995", "[0.9985,0.99995]"},
      {report::VerdictOf{&reference}, "reference", "reference", "reference", "\"reference\""},
      {report::Text{"a,\"b\""}, "a,\"b\"", "a,\"b\"", "\"a,\"\"b\"\"\"", "\"a,\\\"b\\\"\""},
      {report::Items{nlohmann::ordered_json::array({1, 2, 3})}, "3", "3", "3", "[1,2,3]"},
  };
  for (const Case& c : cases) {
    const std::string json = report::json_cell(c.cell).dump();
    EXPECT_EQ(report::text_cell(c.cell), c.text) << json;
    EXPECT_EQ(report::narrow_cell(c.cell), c.narrow) << json;
    EXPECT_EQ(report::csv_cell(c.cell, false), c.csv) << json;
    EXPECT_EQ(json, c.json);
  }
}

// A CSV column's cells have as many fields as its header names, with
// figures and without.
TEST(Cells, EachCsvCellFillsItsHeader) {
  report::MachineRow bare{}, full{};
  full.runs = 8;
  full.digits = 1000;
  full.median_ci = report::Interval{1, 2};
  full.relative = 0.9;
  full.ratio = std::make_unique<report::BatchRatio>(report::BatchRatio{0.9, {0.8, 0.95}, 10});
  for (const report::MachineRow* m : {&bare, &full}) {
    for (const report::Column& c : report::columns()) {
      if (!c.in(report::kCsv)) continue;
      const std::string header = c.csv_header(), cell = report::csv_cell(c.value(*m), c.ends);
      EXPECT_EQ(std::ranges::count(cell, ','), std::ranges::count(header, ',')) << header << ": " << cell;
    }
  }
}

}  // namespace
