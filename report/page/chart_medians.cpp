// The medians for the page: a bar a row at its median, a line from its
// worst to its best run, the median's interval in orange, an axis below.
#include <algorithm>

#include "report/page/charts.hpp"
#include "report/page/svg_parts.hpp"

namespace report {

// The axis runs from 0 to `axis_end` of the best figure over every row, so each bar's length is
// its median's share of one shared end.
void write_medians_chart(const Report& r, const Sink& out) {
  double best = 0;
  for (const MachineRow& m : r.machines) best = std::max(best, m.best);
  const double end = axis_end(best);
  const auto x = [&](double figure) { return figure / end; };
  out(chart_start("medians", "The medians",
                  "Each machine's median figure, higher is faster. Line: worst to best run; orange: the median's 95 % "
                  "interval."));
  for (const MachineRow& m : r.machines) {
    // A row without runs keeps its place with an empty plot of the same height, its note the short
    // verdict.
    if (m.runs == 0) {
      out(chart_row(m, plot(22, ""), xml_text(short_verdict(m)), verdict_key(m.verdict)));
      continue;
    }
    const std::string label = row_name(m) + (m.digits > 0 ? " (" + std::to_string(m.digits) + " digits)" : "");
    // The bar runs from 0 to the median; the black line runs from the worst run to the best across
    // the bar's middle.
    std::string marks = "<rect class=\"bar\" x=\"0\" y=\"3\" width=\"" + percent(x(m.median)) +
                        "\" height=\"16\" fill=\"" + colour::kBar + "\"><title>" + xml_text(label) +
                        "</title></rect><line x1=\"" + percent(x(m.worst)) + "\" y1=\"11\" x2=\"" + percent(x(m.best)) +
                        "\" y2=\"11\" stroke=\"black\" stroke-width=\"2\"/>";
    if (m.median_ci) {
      // Never too thin to see.
      const double width = std::max(x(m.median_ci->high) - x(m.median_ci->low), 0.003);
      marks += "<rect class=\"median-ci\" x=\"" + percent(x(m.median_ci->low)) + "\" y=\"6\" width=\"" +
               percent(width) + "\" height=\"10\" fill=\"" + colour::kInterval + "\" fill-opacity=\"0.7\"/>";
    }
    out(chart_row(m, plot(22, marks), xml_text(median_figures(m))));
  }
  std::vector<std::pair<double, std::string>> ticks;
  // Five ticks, at 0, a quarter, a half, three quarters and the whole of `end`.
  for (int tick = 0; tick <= 4; ++tick) ticks.emplace_back(tick / 4.0, figure_text(end / 4 * tick));
  out(chart_axis(ticks) + chart_end());
}

}  // namespace report
