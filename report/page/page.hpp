#pragma once
// The report as a picture: the SVG chart alone, and the HTML page with its
// charts and each row's timeline.
#include "report/formats/formats.hpp"

namespace report {

void write_svg(const Report& report, const Sink& out);
void write_html(const Report& report, const Sink& out);

// One row's batch medians against time, its levels and its changes, for
// the page; nothing for a row without a history.
void write_timeline_svg(const MachineRow& m, const Sink& out);

}  // namespace report
