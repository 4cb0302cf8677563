#pragma once
// An interval, and the fewest values that bound one holding at every look.
namespace report {

// The fewest values (batches a side, or pairs) that bound an interval that
// holds at every look: below them no verdict is given.
constexpr int kLeastAnytimeValues = 4;

struct Interval {
  double low, high;
};

}  // namespace report
