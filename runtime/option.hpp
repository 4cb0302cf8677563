#pragma once
// An option of the command line: its name, and whether a value follows it
// ("--runs 5" or "--runs=5") or it stands alone ("--wide").
#include <string_view>

namespace runtime {

struct Option {
  std::string_view name;
  bool takes_value;
};

}  // namespace runtime
