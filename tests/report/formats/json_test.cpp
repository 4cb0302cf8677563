// The JSON report writes each value as the library's own dump() writes it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "report/registry.hpp"

namespace {

// A double of any magnitude and digits, from random bits; finite.
double any_double(std::mt19937_64& bits) {
  // Random bits cover every sign and exponent. NaN and infinity have an all-ones exponent, so they
  // are drawn about once in 2048 tries and are redrawn.
  for (;;) {
    const std::uint64_t b = bits();
    double value = 0;
    std::memcpy(&value, &b, sizeof value);
    if (std::isfinite(value)) return value;
  }
}

TEST(Json, EveryValueAsTheLibraryDumpsIt) {
  // A fixed seed makes every run build the same 3000 rows.
  std::mt19937_64 bits(36);
  report::Report r{"", 0, {}, 0, {}};
  std::string every_ascii;
  // This covers every byte from 1 to 127, control characters and quote included, so the writer's
  // escaping is exercised.
  for (int c = 1; c < 128; ++c) every_ascii += static_cast<char>(c);
  // The names are escapes, multibyte UTF-8, invalid UTF-8 and plain text, taken in turn by i % 4.
  const std::string names[] = {every_ascii, "漢字 \"q\" \\", "bad \xFF\xFE utf-8 \xC3", "plain"};
  for (int i = 0; i < 3000; ++i) {
    // Short decimals as record files give them, and doubles of every kind.
    const double figure = i % 2 == 0 ? std::round(any_double(bits)) / 10 : any_double(bits);
    report::MachineRow& m =
        r.machines.emplace_back(report::MachineRow{.machine = names[i % std::size(names)] + std::to_string(i),
                                                   .digits = i % 3 == 0 ? 0 : 64000,
                                                   .copies = 1 + i % 2,
                                                   .runs = 6,
                                                   .disturbed = 0,
                                                   .left_out = 0,
                                                   .first_seen = i,
                                                   .verdict = report::Verdict::kSlower,
                                                   .precise = true,
                                                   .median = figure,
                                                   .best = any_double(bits),
                                                   .worst = std::ldexp(any_double(bits), -900),
                                                   .spread = 1.0 / (i + 1),
                                                   .centre = figure});
    m.relative = any_double(bits);
    // scaling is left unset when i is a multiple of 4, so rows show both cases.
    if (i % 4 != 0) m.scaling = static_cast<double>(i);
    m.median_ci = report::Interval{any_double(bits), any_double(bits)};
    m.ratio = std::make_unique<const report::BatchRatio>(report::BatchRatio{0.5, {0.25, 0.75}, 4});
  }
  const std::string text = report::render(r, std::string_view("json"));
  const auto parsed = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(parsed["machines"].size(), r.machines.size());
  // Each member's line holds its value as dump() writes the value read back.
  std::istringstream lines(text);
  std::size_t row = 0, members = 0;
  for (std::string line; std::getline(lines, line);) {
    // The test takes lines of six blanks and a quote to be members of a machine object.
    if (!line.starts_with("      \"")) continue;
    const std::size_t colon = line.find("\": ");
    const std::string key = line.substr(7, colon - 7);
    // "machine" must come first in each row: row counts the rows seen, so row - 1 is the current
    // one.
    if (key == "machine") ++row;
    const auto& value = parsed["machines"][row - 1][key];
    std::string shown = line.substr(colon + 3);
    if (shown.ends_with(',')) shown.pop_back();
    // The expected form is compact, not ASCII-escaped, and replaces invalid UTF-8 with U+FFFD
    // instead of throwing.
    ASSERT_EQ(shown, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) << line;
    ++members;
  }
  // Each row has 25 members, so 3000 rows give 75000 checked lines.
  EXPECT_EQ(members,
            3000u * 25);  // with "history", "changes", "disturbance", "relative_history", "rule", "reference", "group"
}

}  // namespace
