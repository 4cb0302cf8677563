#pragma once
// Numbers and times as every format writes them.
#include <charconv>
#include <string>

namespace report {

// A number as printf's %.Nf, %.Ne and %.Ng write it.
std::string formatted(double value, std::chars_format form, int precision);

// One number as a printf format of it says: printed("%.2f s", seconds).
std::string printed(const char* format, double value);

// Fixed point while it stays short (below 1e6); exponent form beyond.
std::string short_fixed(double value, int decimals, const char* suffix = "");

// A figure as every format shows it: 7 significant digits.
std::string figure_text(double figure);

// "2026-12-09 14:02" in UTC.
std::string minute_text(double seconds);
// "2026-12-09T14:02:05Z".
std::string iso_text(double seconds);

}  // namespace report
