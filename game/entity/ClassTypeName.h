#pragma once
// Annotation of an authored list of state class names: it names the base class whose registered
// subclasses the list may hold. Play ignores it; the loader uses it to report a name that no such
// class has, with the file and JSON path, ahead of the run-time error of the state manager.
//
//   static void Describe(engine::Schema<PlayerStateManager>& s) {
//       s.Base<EntityStateManager<>>();
//       StateNamesField(s, "states", &PlayerStateManager::states, ClassTypeName(StateType::Of<PlayerState>()));
//   }

#include "game/entity/StateClassRegistry.h"

#include "engine/assets/Schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace KESTRELBAY::StrideKit {

struct ClassTypeName {
    explicit ClassTypeName(StateType t) : type(t) {}
    StateType type;
};

// True when `qualifiedName` is a registered state class of the entity type of the annotated base.
inline bool OffersStateClass(const ClassTypeName& annotation, std::string_view qualifiedName) {
    const StateClassInfo* found = StateClasses::Find(qualifiedName);
    return found && found->registered && annotation.type && found->entity == annotation.type.info()->entity;
}

template <class Owner, class C>
void StateNamesField(engine::Schema<Owner>& s, std::string name, std::vector<std::string> C::*member,
                     ClassTypeName annotation) {
    s.Field(std::move(name), member);
    engine::FieldInfo& field = s.info().fields.back();
    field.read = [read = std::move(field.read), annotation](void* self, const nlohmann::json& value,
                                                            engine::LoadContext& ctx) {
        read(self, value, ctx);
        if (!value.is_array()) return;
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string() || OffersStateClass(annotation, value[i].get_ref<const std::string&>())) continue;
            engine::LoadContext::Key key(ctx, i);
            ctx.Error("unknown state class \"" + value[i].get<std::string>() + "\" (expected \"" +
                      std::string(k_stateNamespace) + ".<ClassName>\" of a registered " +
                      std::string(annotation.type.name()) + ")");
        }
    };
}

}  // namespace KESTRELBAY::StrideKit
