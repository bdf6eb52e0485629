#pragma once
// Level objects that react when an entity's capsule touches their solid collider.

namespace KESTRELBAY::StrideKit {

template <class T>
class Entity;

class IEntityContact {
public:
    virtual ~IEntityContact() = default;
    virtual void OnEntityContact(Entity<void>& entity) = 0;
};

}  // namespace KESTRELBAY::StrideKit
