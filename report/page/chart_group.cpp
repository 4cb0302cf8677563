// A group of like machines as one picture, for a fleet's page: each
// machine's level over its group's middle, slowest to fastest, a line
// through them, the machines off their group marked with their interval.
// One SVG a group however many machines it has, as wide as the page.
#include <algorithm>
#include <cmath>
#include <vector>

#include "report/formats/columns.hpp"
#include "report/page/charts.hpp"
#include "report/page/svg_parts.hpp"

namespace report {

void write_group_chart(const Report& r, const GroupLevel& g, const Fleet& fleet, bool qualified, const Sink& out) {
  constexpr double kWidth = 400, kHeight = 170, kLeft = 52, kRight = 392, kTop = 36, kBottom = 140;
  const auto key = std::make_tuple(g.group, g.digits, g.copies);
  std::vector<double> ratios;
  for (const MachineRow& m : r.machines) {
    if (m.runs > 0 && group_key(m) == key && m.centre > 0 && g.level > 0) ratios.push_back(m.centre / g.level);
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  std::vector<const OffGroup*> off;
  for (const OffGroup& o : fleet.off) {
    if (group_key(*o.row) == key) off.push_back(&o);
  }
  // At least 2 % either side of the middle, so that a small spread looks small.
  double low = std::min(ratios.front(), 1 / kLeastSpan), high = std::max(ratios.back(), kLeastSpan);
  for (const OffGroup* o : off) {
    low = std::min(low, o->interval.low);
    high = std::max(high, o->interval.high);
  }
  const auto y = [&](double ratio) {
    return kBottom - std::log(ratio / low) / std::log(high / low) * (kBottom - kTop);
  };
  const std::size_t n = ratios.size();
  const auto x = [&](std::size_t i) {
    return n > 1 ? kLeft + static_cast<double>(i) / static_cast<double>(n - 1) * (kRight - kLeft)
                 : (kLeft + kRight) / 2;
  };
  // Where one heading holds several charts: the digits and copies of each.
  const std::string where = !qualified ? std::string()
                                       : (g.digits > 0 ? " at " + std::to_string(g.digits) + " digits" : "") +
                                             (g.copies > 1 ? ", " + std::to_string(g.copies) + " copies" : "");
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"group\" width=\"100%\" viewBox=\"0 0 " +
                    fixed0(kWidth) + " " + fixed0(kHeight) + "\" font-family=\"sans-serif\" font-size=\"14\">\n" +
                    "<text x=\"4\" y=\"20\">" +
                    xml_text(std::to_string(n) + (n == 1 ? " machine" : " machines") + where +
                             (n == 1 ? ", the group's middle" : " over the group's middle, slowest to fastest")) +
                    "</text>\n";
  // The ends of the scale and 1, each where it does not crowd 1.
  for (const double ratio : {high, 1.0, low}) {
    if (ratio != 1.0 && std::fabs(y(ratio) - y(1)) < 20) continue;
    svg += "<text x=\"4\" y=\"" + fixed(y(ratio) + 5) + "\">" +
           xml_text(formatted(ratio, std::chars_format::fixed, 3)) + "</text>\n";
  }
  svg += "<line x1=\"" + fixed(kLeft) + "\" y1=\"" + fixed(y(1)) + "\" x2=\"" + fixed(kRight) + "\" y2=\"" +
         fixed(y(1)) + "\" stroke=\"#888\" stroke-dasharray=\"4 3\"/>\n<path class=\"machines\" d=\"";
  for (std::size_t i = 0; i < n; ++i) svg += (i == 0 ? "M" : "L") + fixed(x(i)) + " " + fixed(y(ratios[i]));
  svg += "\" fill=\"none\" stroke=\"" + std::string(colour::kBar) + "\" stroke-width=\"2\"/>\n";
  // A machine alone draws no line: a dot.
  if (n == 1) {
    svg += "<circle cx=\"" + fixed(x(0)) + "\" cy=\"" + fixed(y(ratios[0])) + "\" r=\"4\" fill=\"" +
           std::string(colour::kBar) + "\"/>\n";
  }
  // A machine off its group where its level falls among the others', its
  // interval as a bar.
  for (const OffGroup* o : off) {
    const std::size_t i = static_cast<std::size_t>(
        std::lower_bound(ratios.begin(), ratios.end(), o->row->centre / g.level) - ratios.begin());
    const double cx = x(std::min(i, n - 1));
    svg += "<g class=\"off\"><title>" +
           xml_text(row_name(*o->row) + ": " + formatted(o->ratio, std::chars_format::fixed, 3) + " (" +
                    formatted(o->interval.low, std::chars_format::fixed, 3) + "-" +
                    formatted(o->interval.high, std::chars_format::fixed, 3) + ") of its group's middle") +
           "</title><line x1=\"" + fixed(cx) + "\" y1=\"" + fixed(y(o->interval.low)) + "\" x2=\"" + fixed(cx) +
           "\" y2=\"" + fixed(y(o->interval.high)) + "\" stroke=\"" + colour::kSlower +
           "\" stroke-width=\"4\"/><circle cx=\"" + fixed(cx) + "\" cy=\"" + fixed(y(o->ratio)) + "\" r=\"5\" fill=\"" +
           colour::kSlower + "\"/></g>\n";
  }
  svg += "<text x=\"" + fixed(kLeft) + "\" y=\"" + fixed(kHeight - 6) + "\">slowest</text><text x=\"" + fixed(kRight) +
         "\" y=\"" + fixed(kHeight - 6) + "\" text-anchor=\"end\">fastest</text>\n";
  out("<figure class=\"group\">\n" + svg + "</svg>\n</figure>\n");
}

}  // namespace report
