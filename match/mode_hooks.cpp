/*
 * Supplies default answers; the empty template list is static because callers receive a reference.
 */
#include "match/mode_hooks.h"

#include <nlohmann/json.hpp>

namespace skirmish {

const std::vector<TemplateRef>& ModeHooks::robotTemplates() const {
  static const std::vector<TemplateRef> none;
  return none;
}

nlohmann::json ModeHooks::reportState() const { return nullptr; }

}  // namespace skirmish
