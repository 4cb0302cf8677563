// The rows the reader gathers, and the summaries' order: a row found again
// by its key, batches told apart by their names, equal medians in the
// order first seen however many rows there are.
#include "runlog/runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/verdict/summary.hpp"
#include "runlog/machine_names.hpp"
#include "runlog/read.hpp"
#include "stats/uncertainty.hpp"

namespace {

report::Run logged(const std::string& machine, double figure, const std::string& batch, int digits = 1000) {
  report::Run run{machine, digits, figure, true, {}};
  run.batch = batch;
  return run;
}

TEST(Runs, RowsAndBatchesByKeyAndName) {
  report::Runs runs;
  // Interleaved as the lines of two machines' logs appended to one file.
  runs.add(logged("a", 10, "b1"));
  runs.add(logged("b", 20, "b1"));  // the same batch name on another machine: its own row
  runs.add(logged("a", 11, "b2"));
  runs.add(logged("a", 12, "b1"));  // back to a's first batch
  runs.add(logged("a", 13, "b1", 2000));
  report::Run copies = logged("a", 14, "b1");
  copies.copies = 2;
  runs.add(copies);
  runs.add(report::Run{"a", 0, 15, false, {}});  // a record line
  runs.add(report::Run{"a", 0, 16, false, {}});
  const report::Runs::Rows& rows = runs.rows();
  ASSERT_EQ(rows.size(), 5u);
  const auto figures_of = [&](std::size_t row) {
    std::vector<std::vector<double>> batches;
    for (const report::Batch& b : rows[row].figures.batches) batches.push_back(b.figures.to_vector());
    return batches;
  };
  using Batches = std::vector<std::vector<double>>;
  EXPECT_EQ(rows[0].key.machine, "a");
  EXPECT_EQ(figures_of(0), (Batches{{10, 12}, {11}}));
  EXPECT_EQ(figures_of(1), (Batches{{20}}));
  EXPECT_EQ(rows[2].key.digits, 2000);
  EXPECT_EQ(rows[3].key.copies, 2);
  EXPECT_EQ(figures_of(4), (Batches{{15, 16}}));
  // A copy finds its rows by their keys as the original does.
  report::Runs copy = runs;
  copy.add(logged("b", 21, "b1"));
  EXPECT_EQ(copy.rows().size(), 5u);
  EXPECT_EQ(copy.rows()[1].figures.batches.front().figures.to_vector(), (std::vector<double>{20, 21}));
  EXPECT_EQ(runs.rows()[1].figures.batches.front().figures.to_vector(), (std::vector<double>{20}));
}

// Many rows with few distinct medians: the fastest first, equal medians in
// the order the files had them, each row whole with its own figures.
TEST(Runs, SummariesFastestFirstAndEqualOnesAsRead) {
  std::mt19937 rng(5);
  report::Runs runs;
  std::vector<std::pair<double, std::string>> expected;
  for (int i = 0; i < 3000; ++i) {
    const double figure = 100.0 * static_cast<double>(1 + rng() % 7);
    const std::string name = "m" + std::to_string(i);
    runs.add(report::Run{name, 0, figure, false, {}});
    expected.emplace_back(figure, name);
  }
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const report::Report r = report::summarise(runs, std::nullopt).value();
  ASSERT_EQ(r.machines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(r.machines[i].machine, expected[i].second) << i;
    ASSERT_EQ(r.machines[i].median, expected[i].first) << i;
    ASSERT_EQ(r.machines[i].batches, (report::Batches{{expected[i].first}})) << i;
  }
}

// A logged run read again (a second copy of its log) counts once, by its
// row, batch and place, disturbed or not; record lines have no identity.
TEST(Runs, ARunReadTwiceCountsOnce) {
  report::Runs runs;
  for (int copy = 0; copy < 2; ++copy) {
    for (int place = 1; place <= 4; ++place) {
      report::Run run = logged("a", 10 + place, "b1");
      run.place = place;
      run.source = copy;
      if (place == 4) run.disturbances = {"cpu share"};
      runs.add(run);
    }
    report::Run record{"r", 0, 5, false, {}};
    record.source = copy;
    runs.add(record);
  }
  report::Run other = logged("b", 1, "b1");  // another machine's batch of that name
  other.place = 1;
  runs.add(other);
  EXPECT_EQ(runs.repeated_lines, 4);
  EXPECT_EQ(runs.left_out_runs, 1);
  ASSERT_EQ(runs.rows().size(), 3u);
  EXPECT_EQ(runs.rows()[0].figures.batches.front().figures.to_vector(), (std::vector<double>{11, 12, 13}));
  EXPECT_EQ(runs.rows()[1].figures.batches.size(), 2u);
  EXPECT_EQ(runs.rows()[2].figures.batches.front().figures.to_vector(), (std::vector<double>{1}));
}

// An older log's run read twice (the log and a copy, or `cat log log`)
// counts once, by its start, interval and figure; a line without a start
// has no identity.
TEST(Runs, AnOlderLogsRunReadTwiceCountsOnce) {
  struct Line {
    std::optional<double> start;
    double elapsed, figure;
    bool local;
  };
  const std::optional<double> none;
  const Line lines[] = {{0, 5, 1, false}, {10, 5, 1, false}, {0, 5.000001, 1, false},
                        {0, 5, 1, true},  {0, 5, 2, false},  {none, 5, 1, false}};
  report::Runs runs;
  for (int copy = 0; copy < 2; ++copy) {
    for (const Line& line : lines) {
      report::Run run = logged("a", line.figure, "");
      run.start = line.start;
      run.elapsed = line.elapsed;
      run.local_start = line.local;
      run.source = copy;
      runs.add(run);
    }
  }
  EXPECT_EQ(runs.repeated_lines, 5);
  std::size_t counted = 0;
  for (const report::Batch& batch : runs.rows()[0].figures.batches) counted += batch.figures.size();
  EXPECT_EQ(counted, 7u);
}

// An older log's batches: runs less than a minute apart in one file, a start
// without an offset measured only against another such; the lines of a row
// in one file with no start, one batch.
TEST(Runs, AnOlderLogsBatches) {
  struct Line {
    std::optional<double> start;
    bool local;
    int source;
  };
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::size_t> sizes;
  };
  const std::optional<double> none;
  const Case cases[] = {
      {"no start", {{none, false, 0}, {none, false, 0}, {none, false, 0}}, {3}},
      {"no start, two files", {{none, false, 0}, {none, false, 0}, {none, false, 1}}, {2, 1}},
      {"no offset", {{0, true, 0}, {10, true, 0}, {200, true, 0}}, {2, 1}},
      {"an offset, then none", {{0, false, 0}, {10, true, 0}}, {1, 1}},
      {"starts among none", {{0, false, 0}, {none, false, 0}, {10, false, 0}, {none, false, 0}}, {2, 2}},
  };
  for (const Case& c : cases) {
    report::Runs runs;
    for (const Line& line : c.lines) {
      report::Run run = logged("a", 1, "");
      run.start = line.start;
      run.local_start = line.local;
      run.source = line.source;
      run.elapsed = 5;
      runs.add(run);
    }
    std::vector<std::size_t> sizes;
    for (const report::Batch& b : runs.rows().front().figures.batches) sizes.push_back(b.figures.size());
    EXPECT_EQ(sizes, c.sizes) << c.what;
  }
}

// A row's batch is found in time that does not grow with its batches:
// 32000 batches in one row take about as long as in 3200 rows of 10, not
// the hundred times a search through them takes.
TEST(Runs, TimeLinearInARowsBatches) {
  const auto seconds = [](int rows) {
    constexpr int kBatches = 32000;
    std::vector<report::Run> lines;
    lines.reserve(kBatches + 1);
    for (int b = 0; b < kBatches; ++b) lines.push_back(logged("m" + std::to_string(b % rows), 1, std::to_string(b)));
    lines.push_back(lines.front());  // the first batch, found again
    double best = 1e9;
    for (int repeat = 0; repeat < 3; ++repeat) {
      report::Runs runs;
      // Processor time, which other processes on the machine do not add to.
      const std::clock_t start = std::clock();
      for (const report::Run& line : lines) runs.add(line);
      best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
      EXPECT_EQ(runs.rows().front().figures.batches.front().figures.size(), 2u);
    }
    return best;
  };
  EXPECT_LT(seconds(1) / seconds(3200), 8);
}

TEST(Runs, MedianOfFiguresInAnyOrder) {
  struct Case {
    std::vector<double> figures;
    double median;
  };
  const Case cases[] = {
      {{7}, 7},
      {{9, 3}, 6},
      {{3, 9}, 6},
      {{5, 1, 3}, 3},
      {{4, 1, 3, 2}, 2.5},
      {{1e308, 1.7e308}, 1.35e308},
      {{5e-324, 5e-324}, 5e-324},  // halves below the smallest normal double lose a bit
  };
  for (const Case& c : cases) EXPECT_EQ(report::median_of(c.figures), c.median) << c.figures.size();
}

// A batch's figures kept in place while one, in a block of their own
// after: each count read back whole, whether copied, moved or assigned.
TEST(Runs, BatchFiguresKeepEveryFigureWhereverTheyLive) {
  for (const std::size_t count : {0u, 1u, 2u, 3u, 5u, 64u}) {
    report::BatchFigures figures;
    std::vector<double> expected;
    for (std::size_t i = 0; i < count; ++i) {
      figures.push_back(1000.0 + static_cast<double>(i));
      expected.push_back(1000.0 + static_cast<double>(i));
    }
    const report::BatchFigures copied = figures;
    report::BatchFigures assigned;
    assigned.push_back(1);
    assigned = copied;
    const report::BatchFigures moved = std::move(figures);
    for (const report::BatchFigures* f : {&copied, &std::as_const(assigned), &moved}) {
      EXPECT_EQ(f->to_vector(), expected) << count;
      EXPECT_EQ(f->size(), count);
    }
    EXPECT_TRUE(figures.empty());  // NOLINT(bugprone-use-after-move): a moved-from batch holds none
  }
}

}  // namespace

// A name holding an escaped lone surrogate is read, with a replacement
// character; a run read again with another figure is counted as such.
TEST(Runs, LoneSurrogatesAndConflictingRepeats) {
  const std::string head = R"({"pibench":"1.1.0","digits":1000,"result":"correct","batch":"b","run":1,)";
  const std::pair<std::string, std::string> names[] = {
      {R"(x\ud800y)", "x\xEF\xBF\xBDy"}, {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"}, {R"(a\\ud800)", "a\\ud800"}};
  for (const auto& [escaped, read] : names) {
    const auto run = report::log_run(head + R"("identifier":")" + escaped + R"(","precise_figure":1})");
    EXPECT_EQ(run ? run->machine : "", read);
  }
  report::Runs runs;
  report::Run run = logged("a", 0, "b1");
  run.place = 1;
  for (const double figure : {10.0, 10.0, 11.0, 12.0}) runs.add((run.figure = figure, run));
  EXPECT_EQ(runs.repeated_lines, 3);
  EXPECT_EQ(runs.conflicting_lines, 2);
  EXPECT_EQ(runs.rows()[0].figures.batches.front().figures.to_vector(), (std::vector<double>{10}));
}

// A batch's place 1 is one run of one row: another row's run of that
// batch name and place, or the same row's at place 2, is a run of its own;
// each read again is a repeat, with the figure first read.
TEST(Runs, EachRowsPlaceOfABatchNameCountedOnce) {
  struct Line {
    const char* machine;
    std::int64_t place;
    double figure;
  };
  const Line lines[] = {{"a", 1, 10}, {"b", 1, 20}, {"a", 2, 11}, {"a", 1, 12},
                        {"b", 1, 20}, {"c", 1, 30}, {"a", 2, 11}, {"c", 1, 31}};
  report::Runs runs;
  for (const Line& l : lines) {
    report::Run run = logged(l.machine, l.figure, "n");
    run.place = l.place;
    runs.add(run);
  }
  EXPECT_EQ(runs.repeated_lines, 4);
  EXPECT_EQ(runs.conflicting_lines, 2);
  ASSERT_EQ(runs.rows().size(), 3u);
  EXPECT_EQ(runs.rows()[0].figures.batches.front().figures.to_vector(), (std::vector<double>{10, 11}));
  EXPECT_EQ(runs.rows()[1].figures.batches.front().figures.to_vector(), (std::vector<double>{20}));
  EXPECT_EQ(runs.rows()[2].figures.batches.front().figures.to_vector(), (std::vector<double>{30}));
}

// Labels as --label writes them are read back in key order; a key --label
// would refuse, or a value that is not text, is none of the program's.
TEST(Runs, LabelsReadAsLogged) {
  const std::string head =
      R"({"pibench":"1.3.0","digits":1000,"result":"correct","identifier":"a","precise_figure":1,)";
  const auto run = report::log_run(head + R"("labels":{"rack":"r\u0007","pool":"b","bad key":"x","n":1}})");
  ASSERT_TRUE(run && run->facts);
  EXPECT_EQ(run->facts->labels, (runlog::Labels{{"pool", "b"}, {"rack", "r\\u0007"}}));
  EXPECT_TRUE(report::log_run(head + R"("labels":"rack=1"})")->facts->labels.empty());
  const auto paired =
      report::log_run(head + R"("versus":{"session":"s\n\u202e","pair":1,"side":"B","design":"\u0007"}})");
  EXPECT_EQ(paired->versus->session + paired->versus->design, "s\\n\\u202e\\u0007");  // shown as a name is
}

// Names that differ only in a control, bidirectional or invisible character
// are machines apart that read apart; a batch whose runs carry different
// facts has those of most of them.
TEST(Runs, NamesApartAndABatchsFacts) {
  report::Runs runs;
  std::string shown, kernels;
  for (const char* name : {"tab\there", "tab\x01here", "a\u202Eb", "a\u202Db", "box\u200B", "box\uFEFF"}) {
    runs.add(report::Run{name, 0, 1.0, false});
  }
  for (const report::Row& row : runs.rows()) shown += row.key.machine + " ";
  EXPECT_EQ(shown, "tab\\there tab\\u0001here a\\u202eb a\\u202db box\\u200b box\\ufeff ");
  for (const std::string batch : {"aab", "abb", "baa"}) {
    for (const char kernel : batch) {
      report::Run run = logged("m", 100, batch);
      report::MachineFacts facts;
      facts.kernel = std::string(1, kernel);
      run.facts = std::make_shared<const report::MachineFacts>(facts);
      runs.add(run);
    }
  }
  for (const report::Batch& b : runs.rows().back().figures.batches) kernels += runs.facts()[b.facts - 1]->kernel;
  EXPECT_EQ(kernels, "aba");
}

namespace {

// An error's list of machines: whole up to ten, then cut with a count.
TEST(Runs, MachineNamesListedShortly) {
  EXPECT_EQ(report::machine_names_list({"a", "b"}), "'a', 'b'");
  std::set<std::string> names;
  for (char c = 'a'; c <= 'l'; ++c) names.insert(std::string(1, c));
  EXPECT_EQ(report::machine_names_list(names), "'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j' and 2 more");
}

}  // namespace

// A plain line (no escape, ASCII only) is read from its values' texts;
// the same line with an escape in a member the report does not read goes
// through the parser whole. Both must give the same run, or none, for
// every shape of value, the common and the odd.
TEST(Runs, APlainLineReadAsTheParsedLineIs) {
  const std::string facts =
      R"("system":{"cpu":"Xeon","logical_cpus":8,"kernel":"6.1"},"build":{"compiler":"GNU 12"},"labels":{"rack":"r1"})";
  const auto line = [&](const std::string& members) {
    return R"({"pibench":"1.5.0","result":"correct","digits":64000,"precise_figure":367896.0556,)" + members +
           (members.empty() ? "" : ",") + facts + "}";
  };
  const std::vector<std::string> cases{
      line(R"("identifier":"host","batch":"2020-01-01T00:00:00+00:00-0001","run":1,"copies":1,"disturbed":[])"),
      line(R"("start":"2020-01-01T00:00:00+00:00","elapsed":6.5,"disturbed":[ ])"),  // an older log's
      line(R"("start":"2020-01-01 00:00:00.25","elapsed":7,"identifier":null)"),     // no offset; the cpu names it
      line(R"("identifier":"","run":-3,"versus":null,"disturbed":null,"elapsed":-0)"),
      line(R"("identifier":"h","run":9223372036854775808,"batch":7)"),  // beyond 64 bits; a batch not a string
      line(R"("identifier":"h","run":2.5,"elapsed":"6","start":"yesterday")"),
      line(R"("identifier":"h","copies":1.0)"),
      line(R"("identifier":"h","copies":2,"throughput":700000)"),
      line(R"("identifier":"h","copies":null)"),
      line(R"("identifier":"h","versus":{"session":"s","pair":2,"side":"B","design":"ABBA"})"),
      line(R"("identifier":"h","disturbed":["cpu share 0.5"],"disturbed_kinds":["cpu_share"])"),
      line(R"("identifier":"h","precise_figure":12345678901234567890)"),  // more digits than a double holds
      line(R"("identifier":"h","precise_figure":1e5,"digits":1000)"),
      line(R"("identifier":"h","precise_figure":-1)"),
      line(R"("identifier":"h","precise_figure":"367896")"),
      line(R"("identifier":"h","digits":3)"),
      line(R"("identifier":"h","digits":64000.0)"),
      line(R"("identifier":"h","digits":18446744073709551616)"),
      line(R"("identifier":"h","result":"wrong")"),
      line(R"("identifier":"h","result":null)"),
      line(R"("identifier":"h","pibench":null)"),                   // a log's line still: the key is there
      R"({"result":"correct","digits":64000,"precise_figure":1})",  // no version: not a log's
      R"({"pibench":"1","result":"correct","digits":64000,"precise_figure":1})",  // no machine at all
  };
  const auto same = [](const std::optional<report::Run>& a, const std::optional<report::Run>& b) {
    if (!a || !b) return !a && !b;
    const auto facts_of = [](const report::Run& r) { return r.facts ? *r.facts : report::MachineFacts{}; };
    const auto versus_of = [](const report::Run& r) {
      return r.versus ? std::tuple(r.versus->session, r.versus->design, r.versus->pair, r.versus->side_b)
                      : std::tuple(std::string(), std::string(), 0, false);
    };
    return a->machine == b->machine && a->digits == b->digits && a->figure == b->figure && a->precise == b->precise &&
           a->disturbances == b->disturbances && facts_of(*a) == facts_of(*b) && a->copies == b->copies &&
           a->batch == b->batch && a->place == b->place && a->start == b->start && a->local_start == b->local_start &&
           a->elapsed == b->elapsed && std::signbit(a->elapsed) == std::signbit(b->elapsed) &&
           versus_of(*a) == versus_of(*b);
  };
  int runs = 0;
  for (const std::string& plain : cases) {
    const std::string parsed = R"({"note":"\u0041",)" + plain.substr(1);
    const std::optional<report::Run> a = report::log_run(plain), b = report::log_run(parsed);
    EXPECT_TRUE(same(a, b)) << plain;
    runs += a.has_value();
  }
  EXPECT_EQ(runs, 13);  // the table holds runs and lines that are none
}
