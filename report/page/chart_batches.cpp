// Every run of every row for the page, a line a batch in the order
// measured, each batch's median marked, the disturbed runs left out drawn
// hollow on a line of their own.
#include <algorithm>

#include "report/page/charts.hpp"
#include "report/page/svg_parts.hpp"

namespace report {

// A row's latest batches drawn, no more: a long history stays a page.
constexpr std::size_t kDrawnBatches = 300;

// The scale is shared by every row: it spans each row's worst and best figures, counted only where
// the row has runs, and every left-out figure. A `low` of 0 stands for no figure seen yet, so the
// first figure found takes its place.
void write_batches_chart(const Report& r, const Sink& out) {
  constexpr double kLine = 9;
  double low = 0, high = 0;
  for (const MachineRow& m : r.machines) {
    std::vector<double> shown = m.left_out_figures;
    if (m.runs > 0) shown.insert(shown.end(), {m.worst, m.best});
    for (const double f : shown) {
      low = low > 0 ? std::min(low, f) : f;
      high = std::max(high, f);
    }
  }
  // When every figure is equal, the span falls back to that figure, or to 1 when it is below 1;
  // with all figures at 50, span is 50 and the scale runs from 47.5 to 52.5. The 5 % either side
  // keeps dots at the ends off the plot's edge.
  const double span = high > low ? high - low : std::max(high, 1.0);
  const double from = low - span * 0.05, to = high + span * 0.05;
  const auto x = [&](double figure) { return percent((figure - from) / (to - from)); };
  out(chart_start("batches", "The runs, batch by batch",
                  "Each run, a line a batch in the order measured, from " + figure_text(from) + " to " +
                      figure_text(to) +
                      ", higher is faster. |: the batch's median; hollow red: disturbed runs left "
                      "out."));
  for (const MachineRow& m : r.machines) {
    if (m.batches.empty() && m.left_out_figures.empty()) continue;
    std::string marks;
    // The plot's height is `y + 4`, so a row gets 4 pixels above its first line and 4 below its
    // last.
    double y = 4;  // and as much below: a gap between rows
    // With 350 batches, 50 are skipped and batches 51 to 350 are drawn; titles use `b + 1`, so
    // they keep each batch's own number.
    const std::size_t skipped = m.batches.size() > kDrawnBatches ? m.batches.size() - kDrawnBatches : 0;
    for (std::size_t b = skipped; b < m.batches.size(); ++b, y += kLine) {
      const double median = m.batch_median(b);
      // Neighbouring batches alternate colour by their index, so that adjacent lines can be told
      // apart.
      marks += "<g fill=\"" + std::string(b % 2 == 0 ? colour::kBar : colour::kInterval) + "\"><title>" +
               xml_text("batch " + std::to_string(b + 1) + ": median " + figure_text(median) + ", " +
                        std::to_string(m.batches[b].size()) + (m.batches[b].size() == 1 ? " run" : " runs")) +
               "</title>";
      for (const double figure : m.batches[b]) {
        marks += "<circle cx=\"" + x(figure) + "\" cy=\"" + fixed(y + kLine / 2) + "\" r=\"3\"/>";
      }
      // The median's mark runs the full height of the batch's line, across its dots at mid-height.
      marks += "<line x1=\"" + x(median) + "\" y1=\"" + fixed(y) + "\" x2=\"" + x(median) + "\" y2=\"" +
               fixed(y + kLine) + "\" stroke=\"black\" stroke-width=\"2\"/></g>";
    }
    // The left-out runs take one line more below the batches, and `y` grows by it so that the
    // plot's height holds it.
    const std::size_t left_out = m.left_out_figures.size();
    if (left_out > 0) {
      marks += "<g class=\"left-out\" fill=\"none\" stroke=\"" + std::string(colour::kSlower) + "\"><title>" +
               std::to_string(left_out) + " disturbed " + (left_out == 1 ? "run" : "runs") + " left out</title>";
      for (const double figure : m.left_out_figures) {
        marks += "<circle cx=\"" + x(figure) + "\" cy=\"" + fixed(y + kLine / 2) + "\" r=\"3\"/>";
      }
      marks += "</g>";
      y += kLine;
    }
    const std::size_t batches = m.batches.size();
    // The note counts every batch the row has, drawn or not.
    out(chart_row(m, plot(y + 4, marks),
                  (skipped > 0 ? "the latest " + std::to_string(kDrawnBatches) + " of " : std::string()) +
                      std::to_string(batches) + (batches == 1 ? " batch" : " batches") +
                      (left_out > 0 ? ", " + std::to_string(left_out) + " left out" : "")));
  }
  out(chart_end());
}

}  // namespace report
