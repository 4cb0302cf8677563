#pragma once
// A lasting disturbance: a row whose runs were found disturbed (and left
// out) from some batch on, batch after batch up to its latest, after a
// level of clean batches. A disturbance that passes leaves no mark here.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace report {

// A batch of a row, clean or disturbed: disturbed when more of its runs
// were left out than counted; its median is then that of the left-out
// runs, with their reasons' kinds, one a reason.
struct MarkedBatch {
  std::optional<double> start;  // seconds since 1970 in UTC
  bool disturbed;
  double median;
  std::vector<std::string> kinds;
};

struct LastingDisturbance {
  std::size_t batches;             // the disturbed batches that end the row
  std::optional<double> start;     // of the first of them
  std::optional<double> shown;     // of the batch that made it lasting (the kMinSegment-th)
  double ratio;                    // their level to the clean level before them
  std::vector<std::string> kinds;  // the reasons' kinds, the most frequent first
};

// The lasting disturbance of a row's batches (put in time order here), if
// kMinSegment or more disturbed batches end it after as many clean ones.
std::optional<LastingDisturbance> lasting_disturbance(std::vector<MarkedBatch> batches);

// "slower by 10.5 %" or "faster by ...".
std::string disturbance_ratio_words(const LastingDisturbance& d);
// Its causes, "cpu share, steal"; "disturbed" when no run told.
std::string disturbance_kinds_words(const LastingDisturbance& d);
// "since 2026-12-11 02:14, the latest 8 batches".
std::string disturbance_when_words(const LastingDisturbance& d);

// "disturbed since 2026-12-11 02:14 (8 batches, cpu share): slower by 10.5 %".
std::string disturbance_words(const LastingDisturbance& d);
// As the page says it: "lasting disturbance, since 2026-12-11 02:14, the
// latest 8 batches: slower by 10.5 %, those runs left out".
std::string lasting_disturbance_words(const LastingDisturbance& d);

}  // namespace report
