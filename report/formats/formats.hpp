#pragma once
// The report's output formats (report/registry.cpp names them). Each writes its output in pieces, a row at a
// time, so that a report of any size is never held whole.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "report/formats/verdict_words.hpp"
#include "report/verdict/summary.hpp"

namespace report {

using Sink = std::function<void(std::string_view)>;

constexpr int kTextColumns = 100;  // the text table's width off a terminal

// The JSON report's format and version: a key is never dropped nor changes
// meaning within a version, and the CSV keeps its columns.
constexpr std::string_view kJsonFormat = "pibench-report/2";

// The text table in at most `columns` columns, as far as the columns read
// first and names cut to 12 columns allow.
void write_text(const Report& report, int columns, const Sink& out);
// Every column, --wide; the notes below it in at most `terminal` columns.
void write_wide_text(const Report& report, int terminal, const Sink& out);
void write_markdown(const Report& report, const Sink& out);
void write_csv(const Report& report, const Sink& out);
void write_json(const Report& report, const Sink& out);
// Gauges for Prometheus, a family at a time, ending "# EOF".
void write_openmetrics(const Report& report, const Sink& out);

// Text for XML and HTML: names are displayable already (no character
// that XML forbids), so only markup is escaped.
std::string xml_text(const std::string& text);

// What the rows of copies run at once show, as the text and the page say it.
std::string copies_text();

// How the intervals and verdicts are made, as the text and the page say it.
std::string batches_text();

// How many disturbed runs were left out of the figures and why, as the
// text, Markdown and the page say it; empty when none was.
std::string left_out_text(const Report& report);

// A row's machine, and what tells the row from the machine's others: its
// digits where they differ, its copies where they do ("M (32000 digits, 2
// copies)").
std::string row_label(const Report& report, const MachineRow& m);

// The changes found in the rows' levels, a line each, as the text says them.
std::string changes_text(const Report& report);

// "N other lines skipped", as the text says it.
std::string skipped_text(std::int64_t lines);
// " (N longer than 16 MiB)" after it; nothing for none.
std::string long_lines_text(std::int64_t lines);
// The line saying that N runs read before were dropped.
std::string repeated_text(std::int64_t lines, std::int64_t conflicting);
// The note on runs whose start was not used; empty for none.
std::string misdated_text(std::int64_t lines);

}  // namespace report
