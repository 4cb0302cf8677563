// SVG: one machine through time, for the page: each batch's median at its
// start, each level drawn as a step, each change marked with its ratio.
// As wide as the page, its text scaled with it: readable on a phone.
#include <algorithm>
#include <cmath>

#include "report/formats/columns.hpp"
#include "report/page/page.hpp"
#include "report/page/svg_parts.hpp"
#include "stats/history.hpp"

namespace report {

void write_timeline_svg(const MachineRow& m, const Sink& out_) {
  if (!m.history) return;
  const History& h = *m.history;
  constexpr double kWidth = 460, kHeight = 204, kLeft = 80, kRight = 448, kTop = 50, kBottom = 162;
  constexpr double kCharWidth = 8.5;  // of the 14-pixel monospace
  constexpr std::size_t kMaxPoints = 1000;
  const std::size_t n = h.batches.size();
  // By start time when every batch tells it, else one step a batch.
  const bool timed = std::all_of(h.batches.begin(), h.batches.end(), [](const HistoryBatch& b) { return b.start; });
  // A batch far from the rest in time (a clock at 1970) would squash them
  // into a line: where one gap between batches is ten times all the others,
  // the axis goes one step a batch, its ends still dated.
  bool by_time = timed && n > 2;
  if (by_time) {
    double widest = 0;
    for (std::size_t b = 1; b < n; ++b) widest = std::max(widest, *h.batches[b].start - *h.batches[b - 1].start);
    by_time = widest <= 10 * (*h.batches[n - 1].start - *h.batches[0].start - widest);
  }
  const auto at = [&](std::size_t b) { return by_time ? *h.batches[b].start : static_cast<double>(b); };
  // A lasting disturbance's batches end the row: the axis reaches to where
  // it began, by its start or one step past the clean batches.
  const std::optional<LastingDisturbance>& disturbed = h.disturbance;
  const std::optional<double> began =
      !disturbed ? std::nullopt
      : by_time  ? (disturbed->start ? std::optional<double>(std::max(*disturbed->start, at(n - 1))) : std::nullopt)
                 : std::optional<double>(static_cast<double>(n));
  const double first = at(0), last = began ? std::max(*began, at(n - 1)) : at(n - 1);
  const auto start = [&](std::size_t b) { return timed ? *h.batches[b].start : static_cast<double>(b); };
  double low = h.batches[0].median, high = low;
  for (const HistoryBatch& b : h.batches) {
    low = std::min(low, b.median);
    high = std::max(high, b.median);
  }
  // At least 2 % either side of the middle, so that a small change looks
  // small.
  if (const double middle = std::sqrt(low * high); high < middle * 1.02) {
    low = std::min(low, middle / 1.02);
    high = std::max(high, middle * 1.02);
  }
  const auto x_at = [&](double t) {
    return last > first ? kLeft + (t - first) / (last - first) * (kRight - kLeft) : (kLeft + kRight) / 2;
  };
  const auto x = [&](std::size_t b) { return x_at(at(b)); };
  const auto y = [&](double figure) { return kBottom - (figure - low) / (high - low) * (kBottom - kTop); };
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\" width=\"100%\" viewBox=\"0 0 " +
                    fixed0(kWidth) + " " + fixed0(kHeight) +
                    "\" font-family=\"monospace\" font-size=\"14\">\n<rect width=\"100%\" height=\"100%\" "
                    "fill=\"white\"/>\n<text x=\"8\" y=\"18\">medians, levels; top to bottom " +
                    formatted((high / low - 1) * 100, std::chars_format::fixed, 1) + " %</text>\n";
  // The axis: the highest and lowest median, the first and last start.
  out += "<text x=\"8\" y=\"" + fixed(kTop + 4) + "\">" + xml_text(figure_text(high)) + "</text>\n<text x=\"8\" y=\"" +
         fixed(kBottom + 4) + "\">" + xml_text(figure_text(low)) + "</text>\n";
  out += "<line x1=\"" + fixed(kLeft) + "\" y1=\"" + fixed(kBottom + 8) + "\" x2=\"" + fixed(kRight) + "\" y2=\"" +
         fixed(kBottom + 8) + "\" stroke=\"#888\"/>\n";
  const std::string from = timed ? minute_text(start(0)) : "batch 1";
  const std::string to = timed ? minute_text(start(n - 1)) : "batch " + std::to_string(n);
  out += "<text x=\"8\" y=\"" + fixed(kBottom + 26) + "\">" + xml_text(from) + "</text>\n";
  out += "<text x=\"" + fixed(kRight) + "\" y=\"" + fixed(kBottom + 26) + "\" text-anchor=\"end\">" +
         xml_text(timed && from.substr(0, 10) == to.substr(0, 10) ? to.substr(11) : to) + "</text>\n";
  // A point a batch, or one every so many in a long history.
  const std::size_t every = n / kMaxPoints + 1;
  for (std::size_t b = 0; b < n; b += every) {
    out += "<circle cx=\"" + fixed(x(b)) + "\" cy=\"" + fixed(y(h.batches[b].median)) +
           "\" r=\"2.5\" fill=\"#4a78b5\"/>\n";
  }
  // Each level, the geometric mean of its batches' medians, as a step.
  std::vector<std::size_t> bounds = {0};
  for (const RowChange& c : h.changes) bounds.push_back(c.after);
  bounds.push_back(n);
  std::string path;
  for (std::size_t s = 0; s + 1 < bounds.size(); ++s) {
    double sum = 0;
    for (std::size_t b = bounds[s]; b < bounds[s + 1]; ++b) sum += std::log(h.batches[b].median);
    const double level = y(std::exp(sum / static_cast<double>(bounds[s + 1] - bounds[s])));
    const double start = s == 0 ? x(0) : (x(bounds[s] - 1) + x(bounds[s])) / 2;
    const double end = s + 2 == bounds.size() ? x(n - 1) : (x(bounds[s + 1] - 1) + x(bounds[s + 1])) / 2;
    path += (s == 0 ? "M" : "L") + fixed(start) + " " + fixed(level) + "H" + fixed(end);
  }
  out += "<path class=\"level\" d=\"" + path + "\" fill=\"none\" stroke=\"#d9822b\" stroke-width=\"2\"/>\n";
  // Each change: a dashed line between its batches, its number and ratio
  // above, a row lower where it would overlap a label; no label where both
  // rows are taken (the list below the timeline says it).
  double ends[2] = {0, 0};
  for (std::size_t c = 0; c < h.changes.size(); ++c) {
    const RowChange& change = h.changes[c];
    const double cx = (x(change.after - 1) + x(change.after)) / 2;
    out += "<line class=\"change\" x1=\"" + fixed(cx) + "\" y1=\"" + fixed(kTop - 6) + "\" x2=\"" + fixed(cx) +
           "\" y2=\"" + fixed(kBottom + 8) + "\" stroke=\"#b42318\" stroke-dasharray=\"4 3\"/>\n";
    const double percent = (change.ratio - 1) * 100;
    const std::string label = std::to_string(c + 1) + ": " + (percent < 0 ? "-" : "+") +
                              formatted(std::fabs(percent), std::chars_format::fixed, 1) + "%";
    const double width = static_cast<double>(label.size()) * kCharWidth;
    const double lx = std::clamp(cx - width / 2, kLeft, kWidth - 8 - width);
    const int row = lx >= ends[0] + 6 ? 0 : lx >= ends[1] + 6 ? 1 : -1;
    if (row < 0) continue;
    const double ly = row == 0 ? kTop - 12 : kTop + 12;
    out += "<text x=\"" + fixed(lx) + "\" y=\"" + fixed(ly) + "\" fill=\"#b42318\">" + xml_text(label) + "</text>\n";
    ends[row] = lx + width;
  }
  // A lasting disturbance: shaded from where it began, its cause and ratio
  // at the foot.
  if (disturbed) {
    const double dx = began ? x_at(*began) : kRight;
    const double percent = (disturbed->ratio - 1) * 100;
    out += "<g class=\"disturbance\"><title>" +
           xml_text("lasting disturbance, " + disturbance_when_words(*disturbed) + ": " +
                    disturbance_ratio_words(*disturbed) + ", those runs left out") +
           "</title><rect x=\"" + fixed(dx) + "\" y=\"" + fixed(kTop - 6) + "\" width=\"" +
           fixed(std::max(kRight - dx, 2.0)) + "\" height=\"" + fixed(kBottom - kTop + 14) +
           "\" fill=\"#b42318\" fill-opacity=\"0.12\"/><text x=\"" + fixed(kRight) + "\" y=\"" + fixed(kBottom - 4) +
           "\" text-anchor=\"end\" fill=\"#b42318\">" +
           xml_text(disturbance_kinds_words(*disturbed) + ": " + (percent < 0 ? "-" : "+") +
                    formatted(std::fabs(percent), std::chars_format::fixed, 1) + "%") +
           "</text></g>\n";
  }
  out_(out + "</svg>\n");
}

}  // namespace report
