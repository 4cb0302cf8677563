#include "stats/numbers.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace report {

std::string formatted(double value, std::chars_format form, int precision) {
  char text[512];
  const auto end = std::to_chars(std::begin(text), std::end(text), value, form, precision).ptr;
  return {text, end};
}

std::string printed(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string short_fixed(double value, int decimals, const char* suffix) {
  return std::fabs(value) < 1e6 ? formatted(value, std::chars_format::fixed, decimals) + suffix
                                : formatted(value, std::chars_format::scientific, 3) + suffix;
}

std::string figure_text(double figure) { return formatted(figure, std::chars_format::general, 7); }

}  // namespace report
