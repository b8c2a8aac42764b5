/*
 * Puts the given string on the linked text widget, or does nothing when none is linked.
 */
#include "flow/tutorial.h"

#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

void Tutorial::AddText(const std::string& value) {
  if (engine::Text* t = text.get()) t->SetText(value);
}

SB_REGISTER_COMPONENT(Tutorial, engine::Component) {
  SB_FIELD(text);
  SB_METHOD(AddText);
}

}  // namespace game
