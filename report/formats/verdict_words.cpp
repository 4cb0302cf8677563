/*
 * Each Verdict is mapped to its fixed texts through one table indexed by the verdict's value, and
 * the row-level phrases are built from those texts and the row's ratio or plan. A compile-time
 * check holds each entry at its verdict's index, which lets words() index without searching.
 * verdict_text, short_verdict and ratio_note each pick a form by the row's verdict. The decimal
 * helpers choose how many digits keep a figure on its side of a bound, so a ratio just under 1
 * never prints as 1.
 */
#include "report/formats/verdict_words.hpp"

#include <charconv>
#include <cmath>
#include <iterator>

#include "stats/numbers.hpp"

namespace report {

namespace {

// A null note means the few words need no sentence; short_verdict_note turns it into an empty
// string.
struct Words {
  Verdict verdict;
  const char* key;
  const char* word;  // in full
  const char* few;   // in the text table, where the figures say no more
  const char* note;  // below the text table
};

// In the order of Verdict.
constexpr Words kWords[] = {
    {Verdict::kReference, "reference", "reference", "reference", nullptr},
    {Verdict::kFaster, "faster", "faster", "faster", nullptr},
    {Verdict::kSlower, "slower", "slower", "slower", nullptr},
    {Verdict::kNoDifference, "no-difference", "no difference found", "no difference", nullptr},
    // Its note names kLeastAnytimeValues: see short_verdict_note.
    {Verdict::kOneBatch, "one-batch", "too few batches: measure again later for a verdict", "few batches", nullptr},
    {Verdict::kNoReference, "no-reference", "no reference at these copies", "no reference",
     "No reference: the reference has no row at these copies."},
    {Verdict::kNoReferenceAtDigits, "other-digits", "no reference at these digits", "other digits",
     "Other digits: the reference has no row at these digits."},
    {Verdict::kAllDisturbed, "all-disturbed", "all runs disturbed (--all-runs keeps them)", "all disturbed",
     "All disturbed: every run of the row was left out."},
    {Verdict::kNoVariation, "no-variation", "no variation between batches: their drift cannot be measured",
     "no variation", "No variation: a side's batch medians are all equal, so how its pace drifts cannot be measured."},
    {Verdict::kTooCoarse, "too-coarse",
     "no difference found: whole seconds cannot resolve 1 % (--log times runs precisely)", "no difference",
     "No difference: whole seconds cannot resolve 1 % (--log times runs precisely)."},
    {Verdict::kPaired, "paired", "paired: as its --versus session's paired verdict says", "paired",
     "Paired: the row is side B of a --versus session against its reference; its verdict is the paired one."},
};

// This checks that each entry's verdict equals its position, so an entry moved or inserted out of
// place fails the static_assert and the build.
constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(kWords); ++i) {
    if (static_cast<std::size_t>(kWords[i].verdict) != i) return false;
  }
  return true;
}
static_assert(in_order(), "kWords lists every verdict in the order of Verdict");

const Words& words(Verdict verdict) { return kWords[static_cast<std::size_t>(verdict)]; }

// The difference from the reference in per cent, and the decimals that
// show it off 0.
double percent(const MachineRow& m) { return finite((m.ratio->ratio - 1) * 100); }
// At least 1 decimal, more where rounding would show zero. A ratio of 1.0004 gives 0.04 %, which
// reads 0.0 at 1 decimal, so 2 are used. Both functions read m.ratio, so they serve only faster
// and slower rows.
int percent_decimals(const MachineRow& m) { return decimals_apart(percent(m), 0, 1); }

}  // namespace

const char* verdict_key(Verdict verdict) { return words(verdict).key; }
const char* verdict_word(Verdict verdict) { return words(verdict).word; }
// The one-batch note is built at run time because it states kLeastAnytimeValues, which the table's
// fixed strings cannot.
std::string short_verdict_note(Verdict verdict) {
  if (verdict == Verdict::kOneBatch) {
    return "Few batches: a verdict needs " + std::to_string(kLeastAnytimeValues) +
           " batches a side; measure again later.";
  }
  return words(verdict).note == nullptr ? "" : words(verdict).note;
}

std::string plan_text(const Plan& plan) {
  return std::to_string(plan.batches) + " batches of " + std::to_string(plan.runs) +
         (plan.runs == 1 ? " run" : " runs") + " a side resolve 1 %";
}

// Faster and slower give the absolute percentage, since the word carries the sign. No difference
// appends the plan, so such a row must carry one.
std::string verdict_text(const MachineRow& m) {
  switch (m.verdict) {
    case Verdict::kFaster:
    case Verdict::kSlower:
      return std::string(verdict_word(m.verdict)) + " by " +
             short_fixed(std::fabs(percent(m)), percent_decimals(m), " %");
    case Verdict::kNoDifference:
      return std::string(verdict_word(m.verdict)) + ": " + plan_text(*m.plan);
    default:
      return verdict_word(m.verdict);
  }
}

// The sign is written out, since the few words are read beside other rows: a ratio of 0.899 gives
// -10.1 %, shown as "slower -10.1 %".
std::string short_verdict(const MachineRow& m) {
  const char* few = words(m.verdict).few;
  if (m.verdict != Verdict::kFaster && m.verdict != Verdict::kSlower) return few;
  return std::string(few) + (percent(m) >= 0 ? " +" : " -") +
         short_fixed(std::fabs(percent(m)), percent_decimals(m), " %");
}

// There are four forms, chosen in order. The reference gets its word alone. A ratio gets its
// figure and interval: ratio 0.998 with ends 0.9981 and 1.0004 gives "0.998 (0.9981-1.0004)", the
// ends at 4 decimals so the high one does not read 1.000. A bare relative figure notes that one
// batch gives no interval. Anything else gets the verdict word.
std::string ratio_note(const MachineRow& m) {
  if (m.verdict == Verdict::kReference) return verdict_word(m.verdict);
  if (m.ratio) {
    const int decimals = interval_decimals(m.ratio->interval, 3);
    return formatted(m.ratio->ratio, std::chars_format::fixed, 3) + " (" +
           formatted(m.ratio->interval.low, std::chars_format::fixed, decimals) + "-" +
           formatted(m.ratio->interval.high, std::chars_format::fixed, decimals) + ") " + verdict_word(m.verdict);
  }
  if (m.relative) return formatted(*m.relative, std::chars_format::fixed, 3) + ", one batch: no interval";
  return verdict_word(m.verdict);
}

// A value that is not finite, or exactly at side, returns at_least, since no count of decimals can
// part it from side. Otherwise the decimals rise until the printed figure, read back, differs from
// side on the value's side. If 16 decimals still do not part them, the result is 17.
int decimals_apart(double value, double side, int at_least) {
  if (!std::isfinite(value) || value == side) return at_least;
  int decimals = at_least;
  for (; decimals < 17; ++decimals) {
    const std::string text = formatted(value, std::chars_format::fixed, decimals);
    double shown = 0;
    // The text is read back as a number rather than compared as a string, so "1.000" equals a side
    // of 1.
    std::from_chars(text.data(), text.data() + text.size(), shown);
    if (shown != side && (shown > side) == (value > side)) break;
  }
  return decimals;
}

// The larger of the two counts serves both ends, so they print with the same decimals.
int interval_decimals(const Interval& interval, int at_least) {
  return std::max(decimals_apart(interval.low, 1, at_least), decimals_apart(interval.high, 1, at_least));
}

}  // namespace report
