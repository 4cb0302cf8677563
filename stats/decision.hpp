#pragma once
// The one decision every comparison of pibench makes, and its words: the
// report's verdict, --until against another machine, --versus and the
// paired verdict all call two figures faster, slower or the same from an
// interval of the logarithm of their ratio that holds at every look.
#include <string>

#include "stats/uncertainty.hpp"

namespace report {

// Two levels within this of each other are "the same" unless a band is
// asked for (--until P): 1 %, the difference the report plans to resolve.
constexpr double kSameBand = 0.01;

enum class Call : unsigned char { kFaster, kSlower, kSame, kUndecided };

// On an interval of log(this / that): faster when it lies above 0, slower
// below, the same when it lies within ±log(1 + band), else undecided.
Call decide(const Interval& log_ratio, double band);

// A stable name: "faster", "slower", "same", "undecided".
const char* call_key(Call call);
// In words, about `subject` (empty: none): "B faster", "faster", "the same
// within ±1 %", "no difference found".
std::string call_words(Call call, double band, const std::string& subject = "");

// A band as a percentage: "1 %", "0.5 %".
std::string band_words(double band);

}  // namespace report
