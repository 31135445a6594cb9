/*
 * Takes a light's direction from the forward axis of its object's transform.
 */
#include "platform/render/Light.h"

#include "platform/runtime/GameObject.h"

namespace engine {

glm::vec3 Light::Direction() const { return transform().Forward(); }

}  // namespace engine
