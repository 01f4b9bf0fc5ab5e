#include "match/mode_hooks.h"

namespace skirmish {

const std::vector<TemplateRef>& ModeHooks::robotTemplates() const {
  static const std::vector<TemplateRef> none;
  return none;
}

}  // namespace skirmish
