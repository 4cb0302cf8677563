#pragma once
// What the command line asks for: no argument, the benchmark as it always
// was; anything else one of the options beside it, or an error that
// starts nothing.
#include <string>
#include <vector>

#include "driver/run.hpp"

namespace driver {

// The arguments as the parsers take them: "--name=value" of an option
// that takes a value as "--name" "value", -h as --help and -V as
// --version; a value given apart and everything from "--" on as they
// stand. "--name=value" of an option without value ends with status 2.
std::vector<std::string> gnu_arguments(const std::vector<std::string>& given);

// Never returns: every command ends in a stop or an exit. `fault` is a
// test's faulty machine, as run_benchmark takes it.
[[noreturn]] void run_command_line(const std::vector<std::string>& given, PiFault fault = nullptr);

}  // namespace driver
