// SVG: one bar a machine at its median, a line from its worst to its best
// run, the names on the left, the figures on the right, an axis below.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "report/formats/columns.hpp"
#include "report/page/page.hpp"
#include "report/page/svg_parts.hpp"
#include "runtime/text.hpp"

namespace report {

// Escapes the five characters that XML text and attribute values give meaning to; a string holding
// none of them is returned as it is, without building a copy.
std::string xml_text(const std::string& text) {
  if (text.find_first_of("&<>\"'") == std::string::npos) return text;
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A first pass fixes the geometry: the longest name sets where the bars start, the longest figures
// text sets the width, and the best run sets how far the axis reaches. The rows are then written
// in order, each handed to the sink as soon as it is done, with the axis and the closing tag last.
void write_svg(const Report& r, const Sink& out_) {
  constexpr double kRow = 26, kTop = 58, kBarsWidth = 420, kCharWidth = 7.2;
  // Names get room for at least seven characters even when every name is shorter.
  std::size_t longest = 7, longest_figures = 0;
  double best = 0;
  for (const MachineRow& m : r.machines) {
    longest = std::max(longest, runtime::display_width(row_name(m)));
    if (m.runs > 0) longest_figures = std::max(longest_figures, median_figures(m).size());
    best = std::max(best, m.best);
  }
  // A best run of 1730 gives an axis end of 2000, so 2000 fills the 420-pixel bar width and 1000
  // reaches 210 pixels past the left edge.
  const double scale_end = axis_end(best);
  // Seven-character names give 16 + 7 × 7.2 + 12 = 78.4 pixels before the bars start.
  const double left = 16 + static_cast<double>(longest) * kCharWidth + 12;
  const double width =
      std::max(left + kBarsWidth + 8 + static_cast<double>(longest_figures) * kCharWidth + 16, 520.0);  // and the title
  // Three machines put the axis at 58 + 3 × 26 + 6 = 142 and make the picture 186 high.
  const double axis_y = kTop + kRow * static_cast<double>(r.machines.size()) + 6;
  const double height = axis_y + 44;
  const auto x = [&](double figure) { return left + figure / scale_end * kBarsWidth; };
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    fixed0(width) + "\" height=\"" + fixed0(height) + "\" viewBox=\"0 0 " + fixed0(width) + " " +
                    fixed0(height) +
                    "\" font-family=\"monospace\" font-size=\"12\">\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
                    "<text x=\"16\" y=\"22\" font-size=\"14\">pibench: median figure per machine, higher is "
                    "faster</text>\n<text x=\"16\" y=\"40\">line: worst to best run; orange: the median's 95 % "
                    "interval</text>\n";
  double y = kTop;
  for (const MachineRow& m : r.machines) {
    // The bar's tooltip adds the digits to the name; the visible label is the name alone.
    const std::string label = row_name(m) + (m.digits > 0 ? " (" + std::to_string(m.digits) + " digits)" : "");
    out += "<text x=\"" + fixed(left - 8) + "\" y=\"" + fixed(y + 15) + "\" text-anchor=\"end\">" +
           xml_text(row_name(m)) + "</text>\n";
    // A row without runs gets no bar or range: its verdict word takes their place, in the
    // verdict's colour.
    if (m.runs == 0) {
      out += "<text x=\"" + fixed(left) + "\" y=\"" + fixed(y + 15) + "\" fill=\"" + verdict_colour(m.verdict) + "\">" +
             xml_text(verdict_word(m.verdict)) + "</text>\n";
      y += kRow;
      out_(out);
      out.clear();
      continue;
    }
    out += "<rect x=\"" + fixed(left) + "\" y=\"" + fixed(y + 4) + "\" width=\"" + fixed(x(m.median) - left) +
           "\" height=\"16\" fill=\"" + colour::kBar + "\"><title>" + xml_text(label) + "</title></rect>\n";
    out += "<line x1=\"" + fixed(x(m.worst)) + "\" y1=\"" + fixed(y + 12) + "\" x2=\"" + fixed(x(m.best)) + "\" y2=\"" +
           fixed(y + 12) + "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    // The interval is drawn only when the row has one, and it is at least one pixel wide so that a
    // very narrow interval stays visible.
    if (m.median_ci) {
      out += "<rect class=\"median-ci\" x=\"" + fixed(x(m.median_ci->low)) + "\" y=\"" + fixed(y + 7) + "\" width=\"" +
             fixed(std::max(x(m.median_ci->high) - x(m.median_ci->low), 1.0)) + "\" height=\"10\" fill=\"" +
             colour::kInterval + "\" fill-opacity=\"0.7\"/>\n";
    }
    // Every row's figures start at the same place, eight pixels past the axis end, whatever the
    // bar's length.
    out += "<text x=\"" + fixed(x(scale_end) + 8) + "\" y=\"" + fixed(y + 15) + "\">" + xml_text(median_figures(m)) +
           "</text>\n";
    y += kRow;
    out_(out);
    out.clear();
  }
  out += "<line x1=\"" + fixed(left) + "\" y1=\"" + fixed(axis_y) + "\" x2=\"" + fixed(left + kBarsWidth) + "\" y2=\"" +
         fixed(axis_y) + "\" stroke=\"black\"/>\n";
  // Five ticks at quarters of the axis: an end of 2000 gives 0, 500, 1000, 1500 and 2000.
  for (int tick = 0; tick <= 4; ++tick) {
    const double figure = scale_end / 4 * tick;
    out += "<line x1=\"" + fixed(x(figure)) + "\" y1=\"" + fixed(axis_y) + "\" x2=\"" + fixed(x(figure)) + "\" y2=\"" +
           fixed(axis_y + 5) + "\" stroke=\"black\"/>\n";
    out += "<text x=\"" + fixed(x(figure)) + "\" y=\"" + fixed(axis_y + 18) + "\" text-anchor=\"middle\">" +
           figure_text(figure) + "</text>\n";
  }
  out_(out + "</svg>\n");
}

}  // namespace report
