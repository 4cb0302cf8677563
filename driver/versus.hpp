#pragma once
// pibench --versus COMMAND: this pibench (side A) against another (side B)
// on this machine, pair after pair, each pair's log-ratio of B's precise
// figure to A's counted towards B/A with an interval that holds at every
// look. Duet runs both at once, each pinned to a processor of its own and
// swapped every pair; alternate runs them one at a time, A B B A ...
#include <string>
#include <vector>

namespace driver {

constexpr int kFailuresInARow = 3;  // pairs that fail one after another before the session ends

// Ends with status 0 after the last pair, 1 when the pairs kept failing,
// and 2, before anything is measured, when COMMAND cannot be run, is not a
// pibench or does not compute the digits right.
[[noreturn]] void run_versus(const std::vector<std::string>& arguments);

}  // namespace driver
