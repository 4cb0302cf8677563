/*
 * Renders each alternative of Cell for the wide table, the narrow table, CSV and JSON; each
 * renderer is one std::visit over the variant, with a lambda for each type merged by Rendering.
 * The text, CSV and JSON renderers name every alternative, so a new one does not compile until
 * each gives it a rendering; the narrow renderer names only the types it shows differently and
 * hands the rest to `text_cell`.
 */
#include "report/formats/cells.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "report/formats/verdict_words.hpp"
#include "stats/numbers.hpp"

namespace report {

namespace {

using Json = nlohmann::ordered_json;

// Inherits from every lambda and pulls each call operator into one overload set, so std::visit
// picks the lambda for the held type.
template <typename... Each>
struct Rendering : Each... {
  using Each::operator()...;
};
// Lets `Rendering{...}` deduce its bases from the lambdas passed.
template <typename... Each>
Rendering(Each...) -> Rendering<Each...>;

// Rounded to `decimals`, where that keeps it finite.
Json rounded(double value, int decimals = 4) {
  // Values of 1e12 or more in magnitude are kept as they are, since scaling them adds nothing;
  // 0.123456 with 4 decimals becomes 0.1235.
  const double scale = std::pow(10.0, decimals);
  return std::fabs(value) < 1e12 ? std::round(value * scale) / scale : value;
}

// A figure to 4 significant digits.
std::string four_digits(double value) {
  // NaN and values outside [0.001, 1e15) fall back to `figure_text`. For 1234.56, magnitude is 3
  // and step 1, giving "1235"; for 0.0123456, magnitude is -2 and step 1e-5, giving 0.01235 with 5
  // decimals.
  if (!(value >= 1e-3 && value < 1e15)) return figure_text(value);
  const int magnitude = static_cast<int>(std::floor(std::log10(value)));
  const double step = std::pow(10.0, magnitude - 3);
  const double rounded = std::round(value / step) * step;
  return formatted(rounded, std::chars_format::fixed, std::max(0, 3 - magnitude));
}

// An interval's ends, each on its side of 1: 3 decimals or more in text, 4
// or more in CSV and JSON.
int text_decimals(const RatioInterval& r) { return interval_decimals(r.interval, 3); }
// Both helpers return the decimals for an interval's ends from `interval_decimals`, text starting
// at 3 and data at 4.
int data_decimals(const RatioInterval& r) { return interval_decimals(r.interval, 4); }

std::string items_count(const Items& i) { return std::to_string(i.items.size()); }

}  // namespace

// A run count that is few gets a "*"; others get a space so the column stays aligned, where the
// narrow table writes nothing.
std::string text_cell(const Cell& cell) {
  return std::visit(Rendering{
                        [](const Nothing& c) { return std::string(c.reason); },
                        [](const Count& c) { return std::to_string(c.n); },
                        [](const RunCount& c) { return std::to_string(c.n) + (c.few ? "*" : " "); },
                        [](const Figure& c) { return figure_text(c.value); },
                        [](const Fraction& c) { return short_fixed(c.value * 100, 1, "%"); },
                        [](const Ratio& c) { return short_fixed(c.value, c.decimals); },
                        [](const FigureInterval& c) { return figure_text(c.low) + "-" + figure_text(c.high); },
                        [](const RatioInterval& c) {
                          // The ratio always gets 3 decimals; the interval's ends get as many as
                          // `text_decimals` gives.
                          return short_fixed(c.ratio, 3) + " (" + short_fixed(c.interval.low, text_decimals(c)) + "-" +
                                 short_fixed(c.interval.high, text_decimals(c)) + ")";
                        },
                        [](const VerdictOf& c) { return verdict_text(*c.row); },
                        [](const Text& c) { return c.text; },
                        [](const Items& c) { return items_count(c); },
                    },
                    cell);
}

// The catch-all lambda captures `cell` and renders the whole variant as the wide table would, for
// every type without its own case here.
std::string narrow_cell(const Cell& cell) {
  return std::visit(Rendering{
                        [](const RunCount& c) { return std::to_string(c.n) + (c.few ? "*" : ""); },
                        [](const Figure& c) { return four_digits(c.value); },
                        [](const Ratio& c) { return formatted(c.value, std::chars_format::fixed, c.decimals); },
                        [](const FigureInterval& c) { return four_digits(c.low) + "-" + four_digits(c.high); },
                        // The interval alone.
                        [](const RatioInterval& c) {
                          return formatted(c.interval.low, std::chars_format::fixed, text_decimals(c)) + "-" +
                                 formatted(c.interval.high, std::chars_format::fixed, text_decimals(c));
                        },
                        [](const VerdictOf& c) { return short_verdict(*c.row); },
                        [&](const auto&) { return text_cell(cell); },
                    },
                    cell);
}

// Quotes only where needed; a quote inside is doubled, so a"b becomes "a""b".
std::string csv_field(const std::string& text) {
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (std::none_of(text.begin(), text.end(), special)) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// With `ends`, an empty cell is the comma between its two empty fields, so that later columns keep
// their places; an interval with a value is always two fields.
std::string csv_cell(const Cell& cell, bool ends) {
  return std::visit(Rendering{
                        [&](const Nothing&) { return std::string(ends ? "," : ""); },
                        [](const Count& c) { return std::to_string(c.n); },
                        [](const RunCount& c) { return std::to_string(c.n); },
                        [](const Figure& c) { return figure_text(c.value); },
                        [](const Fraction& c) { return short_fixed(c.value, 4); },
                        [](const Ratio& c) { return short_fixed(c.value, 4); },
                        // An interval is its two ends, always.
                        [](const FigureInterval& c) { return figure_text(c.low) + "," + figure_text(c.high); },
                        [](const RatioInterval& c) {
                          return short_fixed(c.interval.low, data_decimals(c)) + "," +
                                 short_fixed(c.interval.high, data_decimals(c));
                        },
                        [](const VerdictOf& c) { return std::string(verdict_word(c.row->verdict)); },
                        [](const Text& c) { return csv_field(c.text); },
                        [](const Items& c) { return items_count(c); },
                    },
                    cell);
}

// Ratios and fractions are rounded to 4 decimals, and interval ends to `data_decimals`; a figure
// and its interval are written unrounded.
Json json_cell(const Cell& cell) {
  return std::visit(
      Rendering{
          [](const Nothing&) { return Json(nullptr); },
          [](const Count& c) { return Json(c.n); },
          [](const RunCount& c) { return Json(c.n); },
          [](const Figure& c) { return Json(c.value); },
          [](const Fraction& c) { return rounded(c.value); },
          [](const Ratio& c) { return rounded(c.value); },
          [](const FigureInterval& c) {
            return Json::array({c.low, c.high});
          },
          [](const RatioInterval& c) {
            return Json::array({rounded(c.interval.low, data_decimals(c)), rounded(c.interval.high, data_decimals(c))});
          },
          [](const VerdictOf& c) { return Json(verdict_word(c.row->verdict)); },
          [](const Text& c) { return Json(c.text); },
          [](const Items& c) { return c.items; },
      },
      cell);
}

}  // namespace report
