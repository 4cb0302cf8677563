/*
 * Builds the HTML and SVG pieces that every chart of the page is made of. A chart writes
 * chart_start, which opens a heading, a figure, its caption and a `div.rows`; then one chart_row a
 * machine, each a name, a plot and a note; then maybe chart_axis; and last chart_end, which closes
 * the rows and the figure that chart_start opened, so the calls must come in that order. The marks
 * inside each plot are placed in shares of its width through `percent`.
 */
#include "report/page/charts.hpp"

#include "report/page/svg_parts.hpp"

namespace report {

// `div.rows>div{display:contents}` is what lets every row's three spans become cells of the one
// grid of `div.rows`; the narrow rule turns each row's div back into a grid of its own.
const char* chart_style() {
  // Wide: name, plot and note in three columns shared by every row, so that
  // the plots line up. Narrow: each row its own grid, the plot under the name.
  // The plot's side margins hold the axis labels at its ends.
  return "figure.chart{margin:.5em 0 1.5em}figure.chart figcaption{color:#555;font-size:.9em;margin-bottom:.5em}"
         "div.rows{display:grid;grid-template-columns:fit-content(35%) minmax(12em,1fr) max-content;"
         "column-gap:1em;align-items:start;font-size:.875em;line-height:22px}"
         "div.rows>div{display:contents}"
         ".rows .name{grid-column:1;overflow-wrap:anywhere}"
         ".rows .note{grid-column:3;white-space:nowrap}"
         ".rows svg{grid-column:2;display:block;width:100%;box-sizing:border-box;padding:0 2.5em;overflow:visible;"
         "font:12px sans-serif}"
         "@media (max-width:800px){body{margin:1em}div.rows{display:block}"
         "div.rows>div{display:grid;grid-template-columns:minmax(0,1fr) "
         "auto;column-gap:1em;margin-top:.3em;line-height:1.3}"
         ".rows .note{grid-column:2;white-space:normal;text-align:right}.rows svg{grid-column:1/-1;grid-row:2}}";
}

// A share of 0.25 becomes 25 in `fixed`'s format followed by "%".
std::string percent(double share) { return fixed(share * 100) + "%"; }

std::string chart_start(const char* id, const std::string& heading, const std::string& legend) {
  return "<h2>" + xml_text(heading) + "</h2>\n<figure class=\"chart\" id=\"" + id + "\">\n<figcaption>" +
         xml_text(legend) + "</figcaption>\n<div class=\"rows\">\n";
}

// Only the height is set here; the width comes from the style sheet's `.rows svg` rule, 100 % of
// its column.
std::string plot(double height, const std::string& marks) {
  return "<svg height=\"" + fixed0(height) + "\">" + marks + "</svg>";
}

// With no `note_class`, the note's class is just "note".
std::string chart_row(const MachineRow& m, const std::string& plot, const std::string& note, const char* note_class) {
  return "<div><span class=\"name\">" + xml_text(row_name(m)) + "</span>" + plot + "<span class=\"note" +
         (note_class != nullptr ? std::string(" ") + note_class : "") + "\">" + note + "</span></div>\n";
}

std::string chart_axis(const std::vector<std::pair<double, std::string>>& ticks) {
  // The baseline at 0.5 keeps a one-pixel line on a pixel row; each tick is 5 high, its label
  // centred under it at 18, inside a plot 24 high.
  std::string marks = "<line x1=\"0%\" y1=\"0.5\" x2=\"100%\" y2=\"0.5\" stroke=\"black\"/>";
  for (const auto& [share, label] : ticks) {
    marks += "<line x1=\"" + percent(share) + "\" y1=\"0\" x2=\"" + percent(share) +
             "\" y2=\"5\" stroke=\"black\"/><text x=\"" + percent(share) + "\" y=\"18\" text-anchor=\"middle\">" +
             xml_text(label) + "</text>";
  }
  return "<div class=\"axis\">" + plot(24, marks) + "</div>\n";
}

std::string chart_end() { return "</div>\n</figure>\n"; }

}  // namespace report
