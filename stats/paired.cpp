/*
 * Builds paired verdicts from --versus sessions: paired_rows counts each pair or leaves it out by
 * its first failing check, collects the log-ratios of B's figure to A's and passes them to
 * paired_verdict, which exponentiates an anytime mean into a ratio and interval.
 */
#include "stats/paired.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stats/sequential.hpp"

namespace report {

std::optional<Paired> paired_verdict(std::span<const double> log_ratios, double band) {
  const std::optional<AnytimeMean> mean = anytime_mean(log_ratios, Dependence::kIndependent);
  if (!mean) return std::nullopt;
  const Interval interval{std::exp(mean->interval.low), std::exp(mean->interval.high)};
  const double log_band = std::log1p(band);
  const PairedCall call = decide(mean->interval, band);
  // Deciding means a half-width within the band, or one that leaves out 1.
  const double decides = std::max(log_band, std::abs(mean->mean));
  // With mean log-ratio 0.03 and band 0.01 the target half-width is 0.03; values_to_reach gives
  // about how many pairs in all bring the interval there.
  return Paired{std::exp(mean->mean), interval, mean->count, mean->deviation, call, values_to_reach(*mean, decides)};
}

std::string disturbed_pair_reason(const std::vector<std::string>& a_kinds, const std::vector<std::string>& b_kinds) {
  std::vector<std::string> kinds;
  for (const auto* side : {&a_kinds, &b_kinds}) {
    for (const std::string& kind : *side) {
      // Kinds are joined in the order first met, A's before B's, each once: A {cpu share}, B
      // {steal, cpu share} give "cpu share, steal".
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
  }
  std::string reason;
  for (const std::string& kind : kinds) reason += (reason.empty() ? "" : ", ") + kind;
  return reason.empty() ? reason : "with a side disturbed (" + reason + ")";
}

std::string left_out_words(const PairsLeftOut& left_out) {
  int pairs = 0;
  std::string why;
  // A std::map, so reasons appear in the order of their text.
  for (const auto& [reason, count] : left_out) {
    pairs += count;
    why += (why.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
  }
  if (pairs == 0) return {};
  return std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") + " left out: " + why;
}

bool mostly_disturbed(int disturbed, int tried) {
  constexpr int kEnoughToTell = 4;
  // Strictly more than half of at least 4: 2 of 4 is not mostly disturbed, 3 of 5 is.
  return tried >= kEnoughToTell && 2 * disturbed > tried;
}

const char* const kMostlyDisturbedAdvice =
    "most pairs had a side disturbed (another program took a processor): run the sessions when the machine is idle, "
    "or with --design alternate";

std::vector<PairedRows> paired_rows(const std::map<std::string, PairedSession>& sessions, bool all_runs) {
  std::vector<PairedRows> paired;
  for (const auto& [name, session] : sessions) {
    PairedRows rows{session.a, session.b, session.design, {}, std::nullopt, name, {}, 0};
    for (const auto& [pair, sides] : session.pairs) {
      std::string reason;
      // Only the first failing check names the reason, so only pairs that pass the other checks
      // can add to disturbed.
      if (sides.a.size() > 1 || sides.b.size() > 1) {
        reason = "with a side logged more than once";
      } else if (sides.a.empty() || sides.b.empty()) {
        reason = "with a side missing";
      } else if (sides.a[0].row != session.a || sides.b[0].row != session.b) {
        reason = "with sides not the session's";
      } else if (!all_runs) {
        reason = disturbed_pair_reason(sides.a[0].disturbances, sides.b[0].disturbances);
        rows.disturbed += reason.empty() ? 0 : 1;
      }
      if (!reason.empty()) {
        ++rows.left_out[reason];
        continue;
      }
      rows.log_ratios.push_back(std::log(sides.b[0].figure / sides.a[0].figure));
    }
    if (rows.a.digits == 0 || rows.b.digits == 0) continue;  // a side never read
    rows.verdict = paired_verdict(rows.log_ratios, kSameBand);
    paired.push_back(std::move(rows));
  }
  return paired;
}

}  // namespace report
