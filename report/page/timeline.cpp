// SVG: one machine through time, for the page: each batch's median at its
// start, each level drawn as a step, each change marked with its ratio.
// As wide as the page, its text scaled with it: readable on a phone.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "report/formats/columns.hpp"
#include "report/page/page.hpp"
#include "report/page/svg_parts.hpp"
#include "report/verdict/summary.hpp"
#include "stats/history.hpp"

namespace report {

namespace {

constexpr double kWidth = 460, kHeight = 204, kLeft = 80, kRight = 448, kTop = 50, kBottom = 162;
constexpr double kCharWidth = 8.5;  // of the 14-pixel monospace
constexpr std::size_t kMaxPoints = 1000;

// Where a history's batches go: along the time axis and up the figures'.
struct Scale {
  const History& h;
  bool timed;                   // every batch tells its start
  bool by_time;                 // the axis goes by start time, else one step a batch
  std::optional<double> began;  // where a lasting disturbance began on the axis
  double first, last, low, high;

  explicit Scale(const History& history) : h(history) {
    const std::size_t n = h.batches.size();
    // By start time when every batch tells it, else one step a batch.
    timed = std::all_of(h.batches.begin(), h.batches.end(), [](const HistoryBatch& b) { return b.start; });
    // A batch far from the rest in time (a clock at 1970) would squash them
    // into a line: where one gap between batches is ten times all the others,
    // the axis goes one step a batch, its ends still dated.
    by_time = timed && n > 2;
    if (by_time) {
      double widest = 0;
      for (std::size_t b = 1; b < n; ++b) widest = std::max(widest, *h.batches[b].start - *h.batches[b - 1].start);
      by_time = widest <= 10 * (*h.batches[n - 1].start - *h.batches[0].start - widest);
    }
    // A lasting disturbance's batches end the row: the axis reaches to where
    // it began, by its start or one step past the clean batches.
    const std::optional<LastingDisturbance>& disturbed = h.disturbance;
    began = !disturbed ? std::nullopt
            : by_time
                ? (disturbed->start ? std::optional<double>(std::max(*disturbed->start, at(n - 1))) : std::nullopt)
                : std::optional<double>(static_cast<double>(n));
    first = at(0);
    last = began ? std::max(*began, at(n - 1)) : at(n - 1);
    low = high = h.batches[0].median;
    for (const HistoryBatch& b : h.batches) {
      low = std::min(low, b.median);
      high = std::max(high, b.median);
    }
    // At least 2 % either side of the middle, so that a small change looks
    // small; the middle of the roots, as a product of figures of 1e300
    // would be past the largest double, and the top kept to it.
    if (const double middle = std::sqrt(low) * std::sqrt(high); high < middle * kLeastSpan) {
      low = std::min(low, middle / kLeastSpan);
      high = finite(std::max(high, middle * kLeastSpan));
    }
  }
  double at(std::size_t b) const { return by_time ? *h.batches[b].start : static_cast<double>(b); }
  double start(std::size_t b) const { return timed ? *h.batches[b].start : static_cast<double>(b); }
  double x_at(double t) const {
    return last > first ? kLeft + (t - first) / (last - first) * (kRight - kLeft) : (kLeft + kRight) / 2;
  }
  double x(std::size_t b) const { return x_at(at(b)); }
  double y(double figure) const { return kBottom - (figure - low) / (high - low) * (kBottom - kTop); }
};

// The title and the axes: the highest and lowest median, the first and
// last start.
std::string axes(const Scale& s) {
  const std::size_t n = s.h.batches.size();
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\" width=\"100%\" viewBox=\"0 0 " +
                    fixed0(kWidth) + " " + fixed0(kHeight) +
                    "\" font-family=\"monospace\" font-size=\"14\">\n<rect width=\"100%\" height=\"100%\" "
                    "fill=\"white\"/>\n<text x=\"8\" y=\"18\">medians, levels; top to bottom " +
                    formatted((s.high / s.low - 1) * 100, std::chars_format::fixed, 1) + " %</text>\n";
  out += "<text x=\"8\" y=\"" + fixed(kTop + 4) + "\">" + xml_text(figure_text(s.high)) +
         "</text>\n<text x=\"8\" y=\"" + fixed(kBottom + 4) + "\">" + xml_text(figure_text(s.low)) + "</text>\n";
  out += "<line x1=\"" + fixed(kLeft) + "\" y1=\"" + fixed(kBottom + 8) + "\" x2=\"" + fixed(kRight) + "\" y2=\"" +
         fixed(kBottom + 8) + "\" stroke=\"#888\"/>\n";
  const std::string from = s.timed ? minute_text(s.start(0)) : "batch 1";
  const std::string to = s.timed ? minute_text(s.start(n - 1)) : "batch " + std::to_string(n);
  out += "<text x=\"8\" y=\"" + fixed(kBottom + 26) + "\">" + xml_text(from) + "</text>\n";
  out += "<text x=\"" + fixed(kRight) + "\" y=\"" + fixed(kBottom + 26) + "\" text-anchor=\"end\">" +
         xml_text(s.timed && from.substr(0, 10) == to.substr(0, 10) ? to.substr(11) : to) + "</text>\n";
  return out;
}

// A point a batch, or one every so many in a long history, and each level,
// the geometric mean of its batches' medians, as a step.
std::string points_and_levels(const Scale& s) {
  const History& h = s.h;
  const std::size_t n = h.batches.size();
  std::string out;
  const std::size_t every = n / kMaxPoints + 1;
  for (std::size_t b = 0; b < n; b += every) {
    out += "<circle cx=\"" + fixed(s.x(b)) + "\" cy=\"" + fixed(s.y(h.batches[b].median)) +
           "\" r=\"2.5\" fill=\"#4a78b5\"/>\n";
  }
  std::vector<std::size_t> bounds = {0};
  for (const RowChange& c : h.changes) bounds.push_back(c.after);
  bounds.push_back(n);
  std::string path;
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    double sum = 0;
    for (std::size_t b = bounds[i]; b < bounds[i + 1]; ++b) sum += std::log(h.batches[b].median);
    const double level = s.y(std::exp(sum / static_cast<double>(bounds[i + 1] - bounds[i])));
    const double start = i == 0 ? s.x(0) : (s.x(bounds[i] - 1) + s.x(bounds[i])) / 2;
    const double end = i + 2 == bounds.size() ? s.x(n - 1) : (s.x(bounds[i + 1] - 1) + s.x(bounds[i + 1])) / 2;
    path += (i == 0 ? "M" : "L") + fixed(start) + " " + fixed(level) + "H" + fixed(end);
  }
  return out + "<path class=\"level\" d=\"" + path + "\" fill=\"none\" stroke=\"#d9822b\" stroke-width=\"2\"/>\n";
}

// Each change: a dashed line between its batches, its number and ratio
// above, a row lower where it would overlap a label; no label where both
// rows are taken (the list below the timeline says it).
std::string changes(const Scale& s) {
  std::string out;
  double ends[2] = {0, 0};
  for (std::size_t c = 0; c < s.h.changes.size(); ++c) {
    const RowChange& change = s.h.changes[c];
    const double cx = (s.x(change.after - 1) + s.x(change.after)) / 2;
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
  return out;
}

// A lasting disturbance: shaded from where it began, its cause and ratio
// at the foot.
std::string disturbance(const Scale& s) {
  const std::optional<LastingDisturbance>& disturbed = s.h.disturbance;
  if (!disturbed) return {};
  const double dx = s.began ? s.x_at(*s.began) : kRight;
  const double percent = (disturbed->ratio - 1) * 100;
  return "<g class=\"disturbance\"><title>" + xml_text(lasting_disturbance_words(*disturbed)) + "</title><rect x=\"" +
         fixed(dx) + "\" y=\"" + fixed(kTop - 6) + "\" width=\"" + fixed(std::max(kRight - dx, 2.0)) + "\" height=\"" +
         fixed(kBottom - kTop + 14) + "\" fill=\"#b42318\" fill-opacity=\"0.12\"/><text x=\"" + fixed(kRight) +
         "\" y=\"" + fixed(kBottom - 4) + "\" text-anchor=\"end\" fill=\"#b42318\">" +
         xml_text(disturbance_kinds_words(*disturbed) + ": " + (percent < 0 ? "-" : "+") +
                  formatted(std::fabs(percent), std::chars_format::fixed, 1) + "%") +
         "</text></g>\n";
}

}  // namespace

void write_timeline_svg(const MachineRow& m, const Sink& out) {
  if (!m.history) return;
  const Scale scale(*m.history);
  out(axes(scale) + points_and_levels(scale) + changes(scale) + disturbance(scale) + "</svg>\n");
}

}  // namespace report
