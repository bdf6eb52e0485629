#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t g_nextId = 0;
}

Object::Object() : m_id(++g_nextId), m_life(new LifeCell{this, 0}) {}

// References read as empty from here on; the cell stays while references hold it.
Object::~Object() { m_life.KillTarget(); }

}  // namespace engine
