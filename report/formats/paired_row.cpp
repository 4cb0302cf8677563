/*
 * Turns each paired session of the report into a PairedRow whose display strings are already
 * built. paired_rows fills the row from the session first, then makes its long sentence and its
 * brief call from that row, because both read its counted text and its verdict. paired_of finds
 * the row whose B side is a given machine row.
 */
#include "report/formats/paired_row.hpp"

#include <charconv>
#include <cstdio>

#include "stats/numbers.hpp"

namespace report {

namespace {

std::string counted(const PairedRows& p) {
  const std::size_t pairs = p.log_ratios.size();
  // Three log ratios of design d in session s read "paired, 3 d pairs counted, session s".
  std::string text = "paired, " + std::to_string(pairs) + " " + p.design + (pairs == 1 ? " pair" : " pairs") +
                     " counted, session " + p.session;
  if (const std::string left_out = left_out_words(p.left_out); !left_out.empty()) text += "; " + left_out;
  // The disturbed pairs are weighed against all pairs, the counted ones plus the disturbed.
  if (mostly_disturbed(p.disturbed, static_cast<int>(pairs) + p.disturbed))
    text += std::string("; ") + kMostlyDisturbedAdvice;
  return text;
}

std::string sentence(const PairedRow& row) {
  // Without a verdict the sentence still gives the counts behind it.
  if (!row.verdict) return "B/A: too few pairs for a verdict (" + row.counted + ")";
  const Paired& v = *row.verdict;
  // 160 bytes hold the prefix with three numbers at 4 decimals; snprintf never writes past sizeof
  // text.
  char text[160];
  std::snprintf(text, sizeof text, "B/A %.4f, 95 %% interval %.4f to %.4f at every look: ", v.ratio, v.interval.low,
                v.interval.high);
  return text + paired_words(v, kSameBand) + " (" + row.counted + ")";
}

std::string brief(const PairedRow& row) {
  const std::string call = row.verdict ? formatted(row.verdict->ratio, std::chars_format::fixed, 4) + ", " +
                                             paired_words(*row.verdict, kSameBand)
                                       : std::string("too few pairs");
  return call + " (" + row.counted + ")";
}

}  // namespace

std::vector<PairedRow> paired_rows(const Report& r) {
  std::vector<PairedRow> rows;
  rows.reserve(r.paired.size());
  for (const PairedRows& p : r.paired) {
    // sentence and brief start empty and are set just below, from the finished row.
    PairedRow row{&p,
                  p.b.machine,
                  p.a.machine,
                  p.a.digits,
                  p.session,
                  p.design,
                  p.log_ratios.size(),
                  p.verdict,
                  p.verdict ? paired_key(p.verdict->call) : nullptr,
                  p.b.machine + " against " + p.a.machine + ", " + std::to_string(p.a.digits) + " digits",
                  counted(p),
                  "",
                  ""};
    row.sentence = sentence(row);
    row.brief = brief(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

const PairedRow* paired_of(const std::vector<PairedRow>& paired, const MachineRow& m) {
  const PairedRow* found = nullptr;
  for (const PairedRow& p : paired) {
    const RowKey& b = p.session->b;
    // The loop does not stop at a match, so when several sessions share the machine, digits and
    // copies the last one wins; the result is nullptr for none.
    if (b.machine == m.machine && b.digits == m.digits && b.copies == m.copies) found = &p;
  }
  return found;
}

}  // namespace report
