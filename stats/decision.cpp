/*
 * Turns an interval of a log ratio into faster, slower, same or undecided, and gives each call a
 * stable key and words.
 */
#include "stats/decision.hpp"

#include <cmath>
#include <cstdio>

namespace report {

Call decide(const Interval& log_ratio, double band) {
  if (log_ratio.low > 0) return Call::kFaster;
  if (log_ratio.high < 0) return Call::kSlower;
  // Checked after the sign tests, so an interval wholly above 0 is faster even inside the band.
  // Band 0.01 gives about ±0.00995: [-0.005, 0.008] is the same and [-0.02, 0.008] is undecided.
  const double log_band = std::log1p(band);
  if (log_ratio.low >= -log_band && log_ratio.high <= log_band) return Call::kSame;
  return Call::kUndecided;
}

const char* call_key(Call call) {
  switch (call) {
    case Call::kFaster:
      return "faster";
    case Call::kSlower:
      return "slower";
    case Call::kSame:
      return "same";
    case Call::kUndecided:
      break;
  }
  return "undecided";
}

std::string band_words(double band) {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%g %%", band * 100);
  return percent;
}

std::string call_words(Call call, double band, const std::string& subject) {
  const std::string who = subject.empty() ? "" : subject + " ";
  switch (call) {
    case Call::kFaster:
      return who + "faster";
    case Call::kSlower:
      return who + "slower";
    case Call::kSame:
      return "the same within ±" + band_words(band);
    case Call::kUndecided:
      break;
  }
  return "no difference found";
}

}  // namespace report
