// The pairs of each --versus session in the order measured: each pair's
// ratio B/A as a dot, and the ratio's interval as it stood after that pair
// (anytime-95 over the pairs so far) as a band that narrows to the verdict.
#include <algorithm>
#include <cmath>
#include <optional>

#include "report/formats/paired_row.hpp"
#include "report/page/charts.hpp"
#include "report/page/svg_parts.hpp"
#include "stats/sequential.hpp"

namespace report {

namespace {

constexpr double kHeight = 120;  // the plot's pixels, the ratio's scale
constexpr double kMargin = 6;    // above and below, for the dots' edges

// The ratio's interval after each pair, nullopt until there is one.
std::vector<std::optional<Interval>> running_intervals(const std::vector<double>& logs) {
  std::vector<std::optional<Interval>> running;
  for (std::size_t n = 1; n <= logs.size(); ++n) {
    const std::optional<AnytimeMean> mean = anytime_mean(std::span(logs).first(n), Dependence::kIndependent);
    running.push_back(mean ? std::optional<Interval>({mean->interval.low, mean->interval.high}) : std::nullopt);
  }
  return running;
}

std::string session_plot(const PairedRows& p) {
  const std::vector<std::optional<Interval>> running = running_intervals(p.log_ratios);
  // The scale: every pair, and the intervals from the fourth pair's on (the
  // first are wide), at least ±2 % around 1.
  double half = std::log(kLeastSpan);
  for (const double l : p.log_ratios) half = std::max(half, std::fabs(l) * 1.1);
  for (const std::optional<Interval>& i : running) {
    if (i && std::isfinite(i->low) && std::isfinite(i->high)) {
      half = std::max(half, std::min(std::max(std::fabs(i->low), std::fabs(i->high)), 4 * half));
    }
  }
  const auto y = [&](double log_ratio) {
    const double share = std::clamp(0.5 - log_ratio / half / 2, 0.0, 1.0);
    return kMargin + share * kHeight;
  };
  const double n = static_cast<double>(p.log_ratios.size());
  const auto x = [&](std::size_t pair) { return (static_cast<double>(pair) + 0.5) / n; };
  std::string marks = "<rect class=\"band\" x=\"0\" y=\"" + fixed(y(std::log(1.01))) + "\" width=\"100%\" height=\"" +
                      fixed(y(std::log(0.99)) - y(std::log(1.01))) + "\" fill=\"" + colour::kBand +
                      "\"/><line x1=\"0\" y1=\"" + fixed(y(0)) + "\" x2=\"100%\" y2=\"" + fixed(y(0)) +
                      "\" stroke=\"black\"/>";
  marks += "<g class=\"interval\" fill=\"" + std::string(colour::kInterval) + "\" fill-opacity=\"0.45\">";
  for (std::size_t i = 0; i < running.size(); ++i) {
    if (!running[i]) continue;
    const double top = y(running[i]->high), bottom = y(running[i]->low);
    marks += "<rect x=\"" + percent(static_cast<double>(i) / n) + "\" y=\"" + fixed(top) + "\" width=\"" +
             percent(1 / n) + "\" height=\"" + fixed(std::max(bottom - top, 1.0)) + "\"/>";
  }
  marks += "</g><g class=\"pairs\" fill=\"" + std::string(colour::kBar) + "\">";
  for (std::size_t i = 0; i < p.log_ratios.size(); ++i) {
    const double ratio = std::exp(p.log_ratios[i]);
    marks += "<circle cx=\"" + percent(x(i)) + "\" cy=\"" + fixed(y(p.log_ratios[i])) + "\" r=\"3\"><title>" +
             xml_text("pair " + std::to_string(i + 1) + ": B/A " + formatted(ratio, std::chars_format::fixed, 4)) +
             "</title></circle>";
  }
  marks += "</g>";
  // The scale's ends, inside the plot at its left.
  marks += "<text x=\"0\" dx=\"3\" y=\"" + fixed(kMargin + 11) + "\">" +
           formatted(std::exp(half), std::chars_format::fixed, 3) + "</text><text x=\"0\" dx=\"3\" y=\"" +
           fixed(kMargin + kHeight - 2) + "\">" + formatted(std::exp(-half), std::chars_format::fixed, 3) + "</text>";
  return plot(kHeight + 2 * kMargin, marks);
}

}  // namespace

void write_pairs_chart(const Report& r, const Sink& out) {
  if (r.paired.empty()) return;
  out(chart_start("pairs", "The pairs, in the order measured",
                  "Each --versus session: a dot, one pair's ratio B/A; orange, the ratio's 95 % interval after "
                  "that pair, which holds at every look (none before 4 pairs); grey band: within 1 %."));
  for (const PairedRow& p : paired_rows(r)) {
    out("<div><span class=\"name\">" + xml_text(p.sides) + "</span>" + session_plot(*p.session) +
        "<span class=\"note " + (p.key != nullptr ? p.key : "undecided") + "\">" + xml_text(p.brief) +
        "</span></div>\n");
  }
  out(chart_end());
}

}  // namespace report
