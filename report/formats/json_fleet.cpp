#include "report/formats/json_fleet.hpp"

#include "report/verdict/fleet.hpp"

namespace report {

nlohmann::ordered_json fleet_json(const Report& r) {
  using Json = nlohmann::ordered_json;
  const Fleet fleet = fleet_of(r);
  const auto interval = [](const std::optional<Interval>& i) {
    return i ? Json::array({i->low, i->high}) : Json(nullptr);
  };
  Json groups = Json::array(), off = Json::array();
  for (const GroupLevel& g : fleet.groups) {
    groups.push_back({{"group", g.group},
                      {"digits", g.digits > 0 ? Json(g.digits) : Json(nullptr)},
                      {"copies", g.copies},
                      {"machines", g.machines},
                      {"level", g.level},
                      {"level_ci", interval(g.level_ci)},
                      {"spread", g.spread ? Json(*g.spread) : Json(nullptr)},
                      {"middle", g.middle->machine}});
  }
  for (const OffGroup& o : fleet.off) {
    off.push_back({{"machine", o.row->machine},
                   {"group", o.row->group},
                   {"digits", o.row->digits > 0 ? Json(o.row->digits) : Json(nullptr)},
                   {"copies", o.row->copies},
                   {"ratio", o.ratio},
                   {"ratio_ci", interval(o.interval)}});
  }
  return {{"group_by", r.group_by.name},
          {"groups", std::move(groups)},
          {"compared", fleet.compared},
          {"alpha", fleet.compared > 0 ? Json(fleet.alpha) : Json(nullptr)},
          {"off_group", std::move(off)}};
}

}  // namespace report
