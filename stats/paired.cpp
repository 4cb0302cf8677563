#include "stats/paired.hpp"

#include <cmath>
#include <cstdio>

#include "stats/sequential.hpp"

namespace report {

std::optional<Paired> paired_verdict(std::span<const double> log_ratios, double band) {
  const std::optional<AnytimeMean> mean = anytime_mean(log_ratios, Dependence::kIndependent);
  if (!mean) return std::nullopt;
  const Interval interval{std::exp(mean->interval.low), std::exp(mean->interval.high)};
  const double log_band = std::log1p(band);
  PairedCall call = PairedCall::kUndecided;
  if (interval.low > 1) call = PairedCall::kFaster;
  if (interval.high < 1) call = PairedCall::kSlower;
  if (mean->interval.low >= -log_band && mean->interval.high <= log_band) call = PairedCall::kSame;
  // Deciding means a half-width within the band, or one that leaves out 1.
  const double decides = std::max(log_band, std::abs(mean->mean));
  return Paired{std::exp(mean->mean), interval, mean->count, mean->deviation, call, values_to_reach(*mean, decides)};
}

std::vector<PairedRows> paired_rows(const std::map<std::string, PairedSession>& sessions) {
  constexpr double kBand = 0.01;
  std::vector<PairedRows> paired;
  for (const auto& [name, session] : sessions) {
    PairedRows rows{session.a, session.b, session.design, {}, std::nullopt};
    for (const auto& [pair, figures] : session.pairs) {
      if (figures.first && figures.second) rows.log_ratios.push_back(std::log(*figures.second / *figures.first));
    }
    if (rows.log_ratios.empty() || rows.a.machine.empty() || rows.b.machine.empty()) continue;
    rows.verdict = paired_verdict(rows.log_ratios, kBand);
    paired.push_back(std::move(rows));
  }
  return paired;
}

const char* paired_key(PairedCall call) {
  switch (call) {
    case PairedCall::kFaster:
      return "faster";
    case PairedCall::kSlower:
      return "slower";
    case PairedCall::kSame:
      return "same";
    case PairedCall::kUndecided:
      break;
  }
  return "undecided";
}

std::string paired_words(const Paired& paired, double band) {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%g %%", band * 100);
  switch (paired.call) {
    case PairedCall::kFaster:
      return "B faster";
    case PairedCall::kSlower:
      return "B slower";
    case PairedCall::kSame:
      return std::string("the same within ±") + percent;
    case PairedCall::kUndecided:
      break;
  }
  return "no difference found";
}

}  // namespace report
