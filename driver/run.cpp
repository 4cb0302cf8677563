/*
 * Computes pi as 4*(4*arctan(1/5) - arctan(1/239)) in fixed-size digit vectors. set_up writes the
 * radix into mp::common, and sizes_of derives the vector sizes. timed_computation runs both
 * arctangent series, writes each one to PI.OUT as a block, and combines them in place in arctan5.
 * RunConsole is the mp::Console that the series report through: it filters progress lines and
 * keeps each series' clock marks in a fixed array.
 */
#include "driver/run.hpp"

#include <cmath>

#include "mp/arctg.hpp"
#include "mp/common.hpp"
#include "runtime/format.hpp"
#include "runtime/list_input.hpp"

namespace driver {

using runtime::ListRecord;

std::int32_t set_up() {
  mp::common.radix = 10000;
  const float radix_real = static_cast<float>(mp::common.radix);
  // The root goes through a float sqrt and truncation: 10000 gives 100.
  mp::common.radix_root = static_cast<std::int32_t>(std::sqrt(radix_real));
  return mp::digits_per_element(mp::common.radix);
}

Sizes sizes_of(std::int32_t digit_count, std::int32_t digits_per_element) {
  Sizes sizes{};
  // Ceiling division: 10 digits at 4 per element give (10-1)/4+1 = 3 groups, 12 accepted digits
  // and a vector of 4 elements.
  sizes.group_count = (digit_count - 1) / digits_per_element + 1;
  sizes.accepted_digits = digits_per_element * sizes.group_count;
  sizes.vector_length = sizes.group_count + 1;
  return sizes;
}

std::span<const std::int32_t> groups_of(const mp::DigitStorage& v, const Sizes& sizes) {
  return std::span<const std::int32_t>(v.data(), static_cast<std::size_t>(sizes.group_count));
}

Workspace::Workspace() : arctan5{}, arctan239{}, scratch1{}, scratch2{} {
  // The bound is taken for the largest vector, so group_records does not need to grow the string
  // for any smaller size.
  block.reserve(runtime::group_records_bound(mp::kMaxVectorLength - 1, 26));
}

void RunConsole::progress(std::string_view records) {
  if (shows_ == Shows::every_line) runtime::console_write(records);
}

void RunConsole::message(std::string_view records) { runtime::console_write(records); }

void RunConsole::write_text_int(std::string_view text, std::int32_t value) {
  progress(ListRecord().text(text).integer(value).str());
}

void RunConsole::write_empty() { progress(ListRecord().str()); }

void RunConsole::passed_mark(std::int32_t steps_done) {
  // Marks beyond the array's capacity are dropped without notice.
  if (mark_count < marks.size()) marks[mark_count++] = {runtime::os::mark_seconds(), steps_done};
}

TimedInterval timed_computation(Workspace& work, const Sizes& sizes, runtime::FileUnit& out_file, RunConsole& console) {
  const std::int32_t n = sizes.vector_length;
  auto& [arctan5, arctan239, scratch1, scratch2, block] = work;
  // mark_count restarts at 0 for each computation, and passed_mark(0) opens each series, so the
  // stored marks divide into the two series.
  console.mark_count = 0;
  TimedInterval interval;
  interval.start = runtime::read_clocks();  // the timed interval begins
  console.passed_mark(0);
  mp::arctg(arctan5, scratch1, scratch2, n, 5, console);
  // A write that fails ends the computation there, cut short.
  const auto cut_short = [&] {
    interval.end = runtime::read_clocks();
    interval.cut_short = true;
    return interval;
  };
  runtime::group_records(block, " ArcTangent( 1 / 5 ) = 0.", 26, groups_of(arctan5, sizes));
  if (!out_file.write(block)) return cut_short();
  console.progress(ListRecord().text("Calculating arctg(1/239).").str());
  console.passed_mark(0);
  mp::arctg(arctan239, scratch1, scratch2, n, 239, console);
  runtime::group_records(block, " ArcTangent( 1/239 ) = 0.", 26, groups_of(arctan239, sizes));
  if (!out_file.write(block)) return cut_short();
  console.progress(ListRecord().text("Calculating arctg(1/5)*4.").str());
  mp::vec_mul_small(arctan5, n, 4);
  console.progress(ListRecord().text("Calculating arctg(1/5)*4-arctg(1/239).").str());
  mp::vec_sub(arctan5, arctan239, n);
  console.progress(ListRecord().text("Calculating pi=(arctg(1/5)*4-arctg(1/239))*4.").str());
  mp::vec_mul_small(arctan5, n, 4);       // the integer part 3 is dropped
  interval.end = runtime::read_clocks();  // the timed interval ends
  return interval;
}

}  // namespace driver
