/*
 * Turns the fleet from fleet_of and the events from fleet_events into the JSON report's "fleet"
 * object. It holds one entry for each group level, one for each machine off its group and one for
 * each shared event, with the grouping name, the count compared and alpha around them. Missing
 * values become JSON null rather than dropped keys, so every entry keeps the same keys.
 */
#include "report/formats/json_fleet.hpp"

#include "report/verdict/events.hpp"
#include "report/verdict/fleet.hpp"
#include "stats/history.hpp"

namespace report {

nlohmann::ordered_json fleet_json(const Report& r) {
  using Json = nlohmann::ordered_json;
  const Fleet fleet = fleet_of(r);
  // A missing interval becomes null and a present one a two-element [low, high] array, so readers
  // check for null before indexing.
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
                   {"group", o.row->group()},
                   {"digits", o.row->digits > 0 ? Json(o.row->digits) : Json(nullptr)},
                   {"copies", o.row->copies},
                   {"ratio", o.ratio},
                   {"ratio_ci", interval(o.interval)}});
  }
  Json events = Json::array();
  for (const FleetEvent& e : fleet_events(r)) {
    events.push_back({{"group", e.group},
                      {"digits", e.digits > 0 ? Json(e.digits) : Json(nullptr)},
                      {"copies", e.copies},
                      {"machines", e.machines},
                      {"group_machines", e.group_machines},
                      {"ratio", e.ratio},
                      {"ratio_ci", interval(e.interval)},
                      {"from", iso_text(e.from)},
                      {"to", iso_text(e.to)},
                      {"facts", e.facts_machines > 0 ? Json(e.facts) : Json(nullptr)},
                      {"facts_machines", e.facts_machines}});
  }
  return {{"group_by", r.group_by.name}, {"groups", std::move(groups)},
          {"compared", fleet.compared},  {"alpha", fleet.compared > 0 ? Json(fleet.alpha) : Json(nullptr)},
          {"off_group", std::move(off)}, {"events", std::move(events)}};
}

}  // namespace report
