// Built only by the compile checks in tests/CMakeLists.txt: with
// WRONG_BASE defined it must fail, at the declared-base check, and without
// it it must build, so that the failure can only come from that check.
#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"

namespace {

class Unrelated : public Engine::Behaviour {
    ENGINE_COMPONENT(Unrelated, Engine::Behaviour)
};

class Checked : public Engine::Behaviour {
#ifdef WRONG_BASE
    ENGINE_COMPONENT(Checked, Unrelated)
#else
    ENGINE_COMPONENT(Checked, Engine::Behaviour)
#endif
};

}  // namespace

const Engine::TypeInfo& CheckedTypeInfo() { return Checked::StaticTypeInfo(); }
