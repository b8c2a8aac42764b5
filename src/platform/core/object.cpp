/*
 * Gives each object a growing instance number and its own life token.
 */
#include "platform/core/object.h"

namespace engine {
namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : instanceId_(nextInstanceId++), token_(std::make_shared<LifeToken>()) {}
Object::~Object() = default;

}  // namespace engine
