#pragma once
// pibench --report: record files and run logs compared per machine.
#include <string>
#include <vector>

#include "runtime/option.hpp"

namespace report {

// Every option of --report, as its parser takes them.
inline constexpr runtime::Option kReportOptions[] = {
    {"--format", true}, {"--reference", true},      {"--group-by", true}, {"--all-runs", false},
    {"--wide", false},  {"--fail-on-change", true}, {"--machines", false}};

// "--report [--format F] [--reference NAME] [FILE...]", the arguments after
// "--report", every one after "--" a file: prints the report and ends normally; says what is wrong on
// standard error and ends with status 2 for arguments or files that cannot
// be used, with status 1 when the report cannot be written.
[[noreturn]] void run_report(const std::vector<std::string>& arguments);

// --report's lines of pibench --help: its usage, and the paragraph that
// says what it shows (up to the example command that follows it).
std::string usage_lines();
std::string help_paragraph();

}  // namespace report
