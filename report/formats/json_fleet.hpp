#pragma once
// The JSON report's "fleet": each group's level and spread, and the
// machines off their group.
#include <nlohmann/json.hpp>

#include "report/verdict/summary.hpp"

namespace report {

nlohmann::ordered_json fleet_json(const Report& r);

}  // namespace report
