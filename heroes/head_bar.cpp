/*
 * Reads a head bar's fill image and its list of team colours from the configuration, then paints
 * the fill on request. SetTeam() picks a colour by team number from that list.
 */
#include "heroes/head_bar.h"

#include <algorithm>

namespace skirmish {

void HeadBar::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("fillHealth", fillHealth);
  const Json& raw = config.raw();
  if (!raw.contains("fillColor")) return;
  const Json& colours = raw["fillColor"];
  if (!colours.is_array()) {
    config.fail("fillColor", "must be a list of colours, one per team");
    return;
  }
  // Emptied only once the new value is known to be a list, so a missing or wrong key leaves the
  // earlier colours in place.
  fillColor.clear();
  for (const Json& c : colours) {
    const bool rgba =
        c.is_array() && c.size() == 4 && std::all_of(c.begin(), c.end(), [](const Json& v) { return v.is_number(); });
    if (!rgba) {
      config.fail("fillColor", "each entry must be [r, g, b, a]");
      return;
    }
    fillColor.emplace_back(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>());
  }
}

void HeadBar::SetTeam(int team) {
  ui::Image* fill = fillHealth.get();
  // With two colours, team 2 or team -1 changes nothing.
  if (fill == nullptr || team < 0 || static_cast<std::size_t>(team) >= fillColor.size()) return;
  fill->setColour(fillColor[static_cast<std::size_t>(team)]);
}

}  // namespace skirmish
