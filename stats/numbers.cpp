/*
 * Writes numbers and UTC times as text: formatted uses to_chars in printf's forms, printed runs
 * one snprintf format, short_fixed and figure_text pick a form and precision, and iso_text builds
 * on minute_text, which does its own floored calendar arithmetic.
 */
#include "stats/numbers.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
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
  // From 1e6 in magnitude, three decimals of exponent form keep it short: 1234567 gives
  // "1.235e+06".
  return std::fabs(value) < 1e6 ? formatted(value, std::chars_format::fixed, decimals) + suffix
                                : formatted(value, std::chars_format::scientific, 3) + suffix;
}

std::string figure_text(double figure) { return formatted(figure, std::chars_format::general, 7); }

std::string iso_text(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::floor(seconds));
  const std::string minute = minute_text(static_cast<double>(whole));
  char text[40];
  std::snprintf(text, sizeof text, "%sT%s:%02dZ", minute.substr(0, 10).c_str(), minute.substr(11).c_str(),
                static_cast<int>(((whole % 60) + 60) % 60));
  return text;
}

std::string minute_text(double seconds) {
  const auto minutes = static_cast<std::int64_t>(std::floor(seconds / 60));
  // Division toward minus infinity: minutes = -1 gives day -1 and minute of day 1439, that is
  // 23:59 of the day before the epoch.
  const std::chrono::sys_days day{std::chrono::days(minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440)};
  const std::chrono::year_month_day date{day};
  const std::int64_t minute_of_day = minutes - static_cast<std::int64_t>(day.time_since_epoch().count()) * 1440;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(minute_of_day / 60), static_cast<int>(minute_of_day % 60));
  return text;
}

}  // namespace report
