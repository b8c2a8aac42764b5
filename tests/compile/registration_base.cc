// Built by tests/compile/check_registration.cmake (not part of the test executable): the right
// base must build, the wrong one must not, and registry.h must not bring in the JSON library.
#include "platform/data/registry.h"

#ifdef NLOHMANN_JSON_VERSION_MAJOR
#error "registry.h must not include the JSON library"
#endif

namespace {
class Action : public engine::Component {
 public:
  float speed = 1.0f;
  void Activate() {}
};
class Door : public Action {
 public:
  float travel = 2.0f;
  void Open(float time, int steps) {}
};
}  // namespace

SB_REGISTER_COMPONENT(Action, engine::Component) {
  SB_FIELD(speed);
  SB_METHOD(Activate);
}

#ifdef SB_WRONG_BASE
// Door derives from Action: naming Component would drop Action's fields and methods from Door.
SB_REGISTER_COMPONENT(Door, engine::Component) {
#else
SB_REGISTER_COMPONENT(Door, Action) {
#endif
  SB_FIELD(travel);
  SB_METHOD(Open);
  t.Field("distance", &Door::travel);  // the explicit form, for a data name that differs
}
